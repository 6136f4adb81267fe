/*
 * Builds a made-up phone book that is the same for the same seed, records which pairs were seeded
 * as duplicates, which offices share a switchboard and which contacts are near misses, then writes
 * it into a database. Make drives a Maker, which holds the random engine and the sets of name keys
 * and numbers already used, so every new name and number is unique in the book. Maker appends each
 * contact to the Book and gives it the next ID. Write inserts the finished contacts afterwards in
 * one transaction.
 */
#include "DuplicateBookGenerator.h"

#include "store/book/Connection.h"
#include "store/engine/Schema.h"
#include "store/engine/Sql.h"
#include "text/NameKey.h"

#include <QSqlDatabase>
#include <QVariant>

#include <random>
#include <set>
#include <string>

namespace {

using Reason = DuplicateGroup::Reason;

// Where the shipped book keeps them.
constexpr int Phone = 0;
constexpr int Mobile = 1;
constexpr int Email = 3;
constexpr int WorkPhone = 5;
constexpr int SecondEmail = 8;
constexpr int Birthday = 16;

// Written with Arabic Yeh and Kaf, which a variant writes the Persian way.
const QStringList Syllables = {"علي", "رضا",  "کيا", "مهر", "ناز", "پري", "ياس",  "کاظم", "سي",   "نيک",
                               "فر",  "زاده", "مي",  "کوه", "شير", "دل",  "آرا",  "گل",   "بهار", "يار",
                               "تاب", "سيم",  "بان", "جو",  "روز", "کار", "امير", "حسين", "پور",  "ني"};
const QStringList LatinSyllables = {"jo", "ann", "mar", "ko", "li", "sa", "ben", "ta", "ric", "hel", "do", "vin"};
const QStringList Domains = {"example.com", "mail.example.org", "post.example.ir"};

// Holds all generator state for one Make call. The output depends on the exact order of Below
// calls, so reordering calls changes the book a seed gives.
class Maker
{
public:
    Maker(unsigned seed, DuplicateBookGenerator::Book& book) : random_(seed), book_(book) {}

    // Uniform in 0..n-1, so n must be positive.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    qint64 Add(Contact contact)
    {
        // The ID is the position plus one, so Contacts[i].ID is always i + 1.
        contact.ID = qint64(book_.Contacts.size()) + 1;
        book_.Contacts.push_back(std::move(contact));
        return book_.Contacts.back().ID;
    }

    // A name no one has yet, once folded.
    QString NewName()
    {
        for (;;) {
            // One name in eight is Latin. Latin names are capitalized below, and Variant tells
            // them by their first letter being ASCII.
            const bool latin = Below(8) == 0;
            const QStringList& from = latin ? LatinSyllables : Syllables;
            QString first;
            QString last;
            for (int i = 0; i < 2; ++i)
                first += from.at(Below(int(from.size())));
            // The last name takes two or three syllables; the first name always takes two.
            for (int i = 2 + Below(2); i > 0; --i)
                last += from.at(Below(int(from.size())));
            if (latin) {
                first[0] = first[0].toUpper();
                last[0] = last[0].toUpper();
            }
            const QString name = first + ' ' + last;
            // Loops until the folded key is unused. Taken records the key as it checks, so the
            // returned name's key is already reserved.
            if (Taken(name))
                continue;
            return name;
        }
    }
    // Takes the name's key: false when it is new.
    bool Taken(const QString& name) { return !keys_.insert(NameKey::Of(name)).second; }

    // A number no one has yet: its national digits.
    std::string NewNumber(const char* prefix)
    {
        for (;;) {
            std::string digits = prefix;
            // Pads the prefix with random digits up to eleven, e.g. "09" plus nine digits, or
            // "021" plus eight.
            while (digits.size() < 11)
                digits.push_back(char('0' + Below(10)));
            // The set insert both checks the number and reserves it.
            if (numbers_.insert(digits).second)
                return digits;
        }
    }
    bool NumberTaken(const std::string& digits) { return !numbers_.insert(digits).second; }

    QString NewEmail()
    {
        // The running counter makes each address unique, whatever syllable and domain are drawn.
        return QStringLiteral("person%1.%2@%3")
            .arg(++emails_)
            .arg(LatinSyllables.at(Below(int(LatinSyllables.size()))), Domains.at(Below(int(Domains.size()))));
    }

    // The eleven digits in one of the ways people write them.
    QString Written(const std::string& digits, int form)
    {
        const QString d = QString::fromStdString(digits);
        // For example 09123456789 becomes "0912 345 6789" with form 1 and "+98 912-345-6789" with
        // form 2, which drops the leading 0. Form 3 shifts each ASCII digit to the Persian digit
        // at the same offset.
        switch (form % 6) {
        case 1: return d.left(4) + ' ' + d.mid(4, 3) + ' ' + d.mid(7);
        case 2: return "+98 " + d.mid(1, 3) + '-' + d.mid(4, 3) + '-' + d.mid(7);
        case 3: {
            QString persian;
            for (const QChar c : d)
                persian += QChar(char16_t(u'۰' + (c.unicode() - u'0')));
            return persian;
        }
        case 4: return "0098 " + d.mid(1, 3) + ' ' + d.mid(4, 3) + ' ' + d.mid(7);
        case 5: return '(' + d.left(4) + ") " + d.mid(4, 3) + '-' + d.mid(7);
        default: return d;
        }
    }

    // The same name written otherwise: always another text, the same key.
    QString Variant(const QString& name)
    {
        QString other = name;
        // A shared book takes a name in other letter case for the same name.
        if (name.at(0).unicode() < 0x80)
            return (Below(2) ? name.toUpper() : name.toLower()).replace(' ', QStringLiteral("  "));
        // Swaps the Yeh and Kaf letters for their other forms; this only changes names that
        // contain them.
        if (Below(2)) {
            other.replace(u'ي', u'ی');
            other.replace(u'ک', u'ك');
        }
        if (Below(2))
            other.insert(1, QChar(0x064E));
        // If no earlier change took effect, the space becomes a zero-width non-joiner, so the
        // result always differs from the name.
        if (other == name || Below(2))
            other.replace(' ', QChar(0x200C));
        return other;
    }

    std::mt19937 random_;
    DuplicateBookGenerator::Book& book_;
    // Folded keys of every name handed out or tested by Taken; numbers_ likewise holds every
    // number reserved.
    std::set<std::string> keys_;
    std::set<std::string> numbers_;
    int emails_ = 0;
};

} // namespace

DuplicateBookGenerator::Book DuplicateBookGenerator::Make(int People, unsigned Seed)
{
    Book book;
    Maker make(Seed, book);
    for (int person = 0; person < People; ++person) {
        Contact contact;
        contact.Name = make.NewName();
        const std::string mobile = make.NewNumber("09");
        // The raw digits stay in mobile, so a same-number duplicate can be written in another
        // form.
        contact.Fields[Mobile] = make.Written(mobile, make.Below(6));
        if (make.Below(4) != 0)
            contact.Fields[Email] = make.NewEmail();
        // Many share a birthday, which is no number.
        if (make.Below(2))
            contact.Fields[Birthday] =
                QStringLiteral("13%1/0%2/1%3").arg(60 + make.Below(3)).arg(1 + make.Below(3)).arg(make.Below(3));
        const qint64 id = make.Add(contact);

        Contact other;
        // Cases 0 to 3 each come up about one time in ten; in the other six in ten the person gets
        // no second contact.
        switch (make.Below(10)) {
        case 0:
            other.Name = make.Variant(contact.Name);
            // The variant gets a fresh mobile, so its name is the only thing it shares with the
            // person.
            other.Fields[Mobile] = make.Written(make.NewNumber("09"), 0);
            book.Seeded.push_back({Reason::Name, {id, make.Add(other)}});
            break;
        case 1:
            other.Name = make.NewName();
            // Same digits, possibly in another written form and possibly under Phone, with a fresh
            // unique name.
            other.Fields[make.Below(2) ? Phone : Mobile] = make.Written(mobile, make.Below(6));
            book.Seeded.push_back({Reason::Number, {id, make.Add(other)}});
            break;
        case 2:
            // A person without an e-mail gets no pair in this case.
            if (contact.Fields[Email].isEmpty())
                break;
            other.Name = make.NewName();
            other.Fields[SecondEmail] = contact.Fields[Email].toUpper();
            book.Seeded.push_back({Reason::Email, {id, make.Add(other)}});
            break;
        case 3: {
            // One letter, one digit or one address letter apart.
            other.Name = contact.Name.chopped(1) + (contact.Name.endsWith(u'ر') ? u'ن' : u'ر');
            // The near miss is skipped when the new name's key is already in use, including when
            // it folds to the same key as an existing name.
            if (make.Taken(other.Name))
                break;
            std::string near = mobile;
            // Bumps the last digit and wraps 9 to 0, e.g. ...6789 becomes ...6780.
            near.back() = near.back() == '9' ? '0' : char(near.back() + 1);
            if (make.NumberTaken(near))
                break;
            other.Fields[Mobile] = make.Written(near, make.Below(6));
            if (!contact.Fields[Email].isEmpty())
                other.Fields[Email] = 'x' + contact.Fields[Email];
            book.NearMisses.push_back(make.Add(other));
            break;
        }
        default: break;
        }
    }
    // Offices of three people or more, each with a mobile of their own and
    // the office's switchboard.
    for (int office = 0; office < std::max(1, People / 50); ++office) {
        const std::string switchboard = make.NewNumber("021");
        std::vector<qint64> staff;
        // Each office has three to six staff.
        for (int person = 3 + make.Below(4); person > 0; --person) {
            Contact contact;
            contact.Name = make.NewName();
            contact.Fields[Mobile] = make.Written(make.NewNumber("09"), make.Below(6));
            contact.Fields[WorkPhone] = make.Written(switchboard, make.Below(6));
            staff.push_back(make.Add(contact));
        }
        book.Offices.push_back(staff);
    }
    return book;
}

void DuplicateBookGenerator::Write(const Book& Made, Connection& Db)
{
    const QList<Sql> columns(Schema::SearchedColumns.begin(), Schema::SearchedColumns.end());
    // The values are bound as ID, name, each field, description, so they must line up with the
    // order of SearchedColumns.
    const Sql insert = "INSERT INTO tblPhones (ID," + Sql::Join(columns, ",") + ", CatID) VALUES (?,"
        + Sql::Join(QList<Sql>(columns.size(), "?"), ",") + ", 1)";
    // Empty text is stored as NULL rather than as an empty string.
    const auto value = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    QSqlDatabase transaction = Db.Database();
    // Everything is committed together after the last insert.
    transaction.transaction();
    for (const Contact& contact : Made.Contacts) {
        QVariantList values{contact.ID, value(contact.Name)};
        for (const QString& field : contact.Fields)
            values << value(field);
        values << value(contact.Description);
        Db.Insert(insert, values);
    }
    transaction.commit();
}
