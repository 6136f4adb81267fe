/*
 * Builds a synthetic phone book by copying the shipped SQLite database to a side file, adding
 * categories and inserting the requested number of contacts in one transaction, then renaming the
 * side file over the target. Faker is seeded with the contact count and draws every random value
 * from one Mersenne Twister, so a given count reproduces the same rows only while the order of
 * draws stays the same. Names come from cycling the first and last name lists, field texts from
 * Faker::Field, and the word lists at the top feed both.
 */
#include "PhoneBookGenerator.h"

#include "store/engine/Schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <array>
#include <random>
#include <stdexcept>

namespace {

// Thirty first names; with the twenty-five last names below they make the 750 name pairs that
// GeneratePhoneBook cycles through before it starts numbering names.
const QStringList FirstNames = QStringLiteral(
    "علي محمد رضا حسين مهدي امير سارا مريم زهرا فاطمه نرگس ليلا حميد سعيد کامران بهرام پريسا نازنين آرش بابک "
    "شيرين مينا کاوه فرهاد سيما الهام جواد مجيد نيلوفر يگانه").split(QLatin1Char(' '));
// Indexed by contact number modulo its size for e-mail and web addresses, so the same contact
// always gets the same local part.
const QStringList LatinNames = QStringLiteral(
    "ali mohammad reza hossein mahdi amir sara maryam zahra fatemeh narges leila hamid saeed kamran bahram parisa "
    "nazanin arash babak shirin mina kaveh farhad sima elham javad majid niloofar yegane").split(QLatin1Char(' '));
const QStringList LastNames = QStringLiteral(
    "رضايي محمدي احمدي حسيني کريمي موسوي جعفري صادقي رحيمي کاظمي قاسمي ابراهيمي نوري عباسي حيدري اکبري طاهري "
    "شريفي مرادي سلطاني زماني فرهادي بهرامي يزداني کياني").split(QLatin1Char(' '));
const QStringList Cities = QStringLiteral("تهران مشهد اصفهان شيراز تبريز کرج قم اهواز رشت يزد").split(QLatin1Char(' '));
const QStringList Streets = QStringLiteral("وليعصر انقلاب آزادي شريعتي مطهري طالقاني فردوسي حافظ سعدي بهار")
                                .split(QLatin1Char(' '));
const QStringList Companies = QStringLiteral("پارس|آريا|نوين|سپهر|البرز|کيان|ايران|آسيا").split(QLatin1Char('|'));
const QStringList Titles = QStringLiteral("مدير|کارشناس|حسابدار|مهندس|پزشک|معلم|فروشنده").split(QLatin1Char('|'));
// Split on '|' rather than a space because these entries contain spaces.
const QStringList Notes = QStringLiteral("همکار قديمي|دوست دانشگاه|تماس فقط عصرها|همسايه طبقه دوم|"
                                         "پزشک خانوادگي|مشتري ثابت|از طريق علي آشنا شديم")
                              .split(QLatin1Char('|'));
const QStringList Domains = QStringLiteral("gmail.com yahoo.com chmail.ir outlook.com").split(QLatin1Char(' '));
// Appended to tblCategory next to whatever categories the shipped database already holds.
const QStringList ExtraCategories = QStringLiteral("پزشکان|مشتريان|همسايگان|دانشگاه|ورزش|اداري").split(QLatin1Char('|'));

class Faker
{
public:
    explicit Faker(unsigned seed) : random_(seed) {}

    // Uniform over 0 to n-1, so n must be at least 1; Pick therefore needs a non-empty list.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    const QString& Pick(const QStringList& list) { return list.at(Below(int(list.size()))); }

    // Each digit is drawn on its own and leading zeros are kept, so Digits(3) may give "007".
    QString Digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + Below(10));
        return text;
    }
    // Shifts each ASCII digit to U+06F0 plus its value, so 25 becomes U+06F2 U+06F5; it draws
    // nothing and so leaves the random sequence untouched.
    QString PersianNumber(int n) const
    {
        QString text = QString::number(n);
        for (QChar& c : text)
            c = QChar(0x06F0 + (c.unicode() - u'0'));
        return text;
    }
    QString Address()
    {
        return Pick(Cities) + QStringLiteral("، خيابان ") + Pick(Streets) + QStringLiteral("، کوچه ")
            + PersianNumber(1 + Below(40)) + QStringLiteral("، پلاک ") + PersianNumber(1 + Below(200));
    }
    QString Email(int person)
    {
        return LatinNames.at(person % LatinNames.size()) + QLatin1Char('.') + Digits(3) + QLatin1Char('@')
            + Pick(Domains);
    }

    // The text of field n (1 to 20), after the seeded titles.
    QString Field(int n, int person)
    {
        // Fields that share a case get the same kind of text; 20 and any number not listed fall to
        // the notes.
        switch (n) {
        // The prefix runs from "021" to "090", then a dash and eight digits.
        case 1: case 6: case 7: return QStringLiteral("0") + QString::number(21 + Below(70)) + QLatin1Char('-') + Digits(8);
        case 2: case 8: return QStringLiteral("09") + Digits(9);
        case 3: case 10: return Address();
        case 4: case 9: return Email(person);
        case 5: case 18: return QStringLiteral("021-") + Digits(8);
        case 11: return Digits(10);
        case 12: return QStringLiteral("www.") + LatinNames.at(person % LatinNames.size()) + QStringLiteral(".ir");
        case 13: return QStringLiteral("شرکت ") + Pick(Companies);
        case 14: return Pick(Titles);
        case 15: return Pick(Cities);
        case 16: return QStringLiteral("ايران");
        // Year 1330 to 1399, month 1 to 12, day 1 to 29, each in Persian digits.
        case 17: return PersianNumber(1330 + Below(70)) + QLatin1Char('/') + PersianNumber(1 + Below(12)) + QLatin1Char('/') + PersianNumber(1 + Below(29));
        case 19: return Digits(16);
        default: return Pick(Notes);
        }
    }

    // Three to six distinct fields, mostly among the five shown by default.
    QList<int> FilledFields()
    {
        QList<int> fields;
        const int count = 3 + Below(4);
        while (fields.size() < count) {
            // One draw in four picks from fields 6 to 20, the rest from 1 to 5; duplicates are
            // rejected and redrawn, which ends because twenty numbers exceed the six needed at
            // most.
            const int n = Below(4) == 0 ? 6 + Below(15) : 1 + Below(5);
            if (!fields.contains(n))
                fields << n;
        }
        return fields;
    }

private:
    std::mt19937 random_;
};

// Runs one statement and turns a failure into an exception carrying the driver's error text.
void run(QSqlQuery& query, const QString& sql)
{
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

} // namespace

void GeneratePhoneBook(const QString& ShippedDatabase, const QString& Path, int Contacts)
{
    // The book is built beside the target, so a failure part way leaves Path as it was.
    const QString building = Path + QStringLiteral(".building");
    QFile::remove(building);
    if (!QFile::copy(ShippedDatabase, building))
        throw std::runtime_error("cannot copy the shipped database");
    // Gives the owner read and write so SQLite can write into the copy.
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
    {
        // A named connection keeps the default one untouched; it is removed at the end once the
        // scope holding its handles has closed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generator"));
        db.setDatabaseName(building);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        // No journal and no syncing for speed; a crash can only spoil the side file, which is
        // never moved into place.
        run(query, QStringLiteral("PRAGMA journal_mode = OFF"));
        run(query, QStringLiteral("PRAGMA synchronous = OFF"));
        for (const QString& category : ExtraCategories)
            run(query, QStringLiteral("INSERT INTO tblCategory (CatName) VALUES ('%1')").arg(category));
        QList<qint64> categories;
        // Collects every category ID, the shipped ones included, for random assignment below.
        run(query, QStringLiteral("SELECT ID FROM tblCategory"));
        while (query.next())
            categories << query.value(0).toLongLong();

        QStringList columns{QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("CatID")};
        for (int n = 1; n <= Schema::FieldCount; ++n)
            columns << Schema::Field(n);
        // One transaction for all inserts instead of one per row.
        run(query, QStringLiteral("BEGIN"));
        QSqlQuery insert(db);
        // One placeholder per column: Name, Description, CatID, then the schema's fields in order.
        insert.prepare(QStringLiteral("INSERT INTO tblPhones (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                       + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
        Faker faker{unsigned(Contacts)};
        const int combinations = int(FirstNames.size() * LastNames.size());
        for (int i = 0; i < Contacts; ++i) {
            // For i = 1600: first name 1600 % 30 = 10, last name (1600 / 30) % 25 = 53 % 25 = 3,
            // and since 1600 >= 750 the suffix 1600 / 750 = 2.
            QString name = FirstNames.at(i % FirstNames.size()) + QLatin1Char(' ')
                + LastNames.at((i / FirstNames.size()) % LastNames.size());
            if (i >= combinations) // names are unique in a phone book
                name += QLatin1Char(' ') + faker.PersianNumber(i / combinations);
            // Unfilled slots stay as default QVariants and are bound as NULL.
            std::array<QVariant, 20> fields;
            for (int n : faker.FilledFields())
                fields[n - 1] = faker.Field(n, i);
            insert.bindValue(0, name);
            // The draws below follow FilledFields and Field in a fixed order; reordering them
            // changes the book a given count produces.
            insert.bindValue(1, faker.Below(3) == 0 ? QVariant(faker.Pick(Notes)) : QVariant(QString(u""_qs)));
            insert.bindValue(2, categories.at(faker.Below(int(categories.size()))));
            // Binds the twenty field slots at positions 3 to 22.
            for (int n = 0; n < 20; ++n)
                insert.bindValue(3 + n, fields[n]);
            if (!insert.exec())
                throw std::runtime_error(insert.lastError().text().toStdString());
        }
        run(query, QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("generator"));
    // Removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(Path);
    if (!QFile::rename(building, Path))
        throw std::runtime_error("cannot move the generated phone book into place");
}
