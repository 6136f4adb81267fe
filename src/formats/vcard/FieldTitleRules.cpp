/*
 * Sorts a field's title into a kind of field and a place by matching fixed Persian and English
 * words against the normalised title. KindOf and PlaceOf each normalise first, then try their
 * rules in a fixed order where the first match wins, so that order settles titles that name two
 * things. Persian words match anywhere in the title; English words match only as whole words made
 * of the letters a to z.
 */
#include "formats/vcard/FieldTitleRules.h"

#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>

namespace {

// Words of the normalised title (Persian Yeh U+06CC, Keheh U+06A9).
bool hasWord(const QString& title, const char16_t* word)
{
    // Splitting at single spaces is enough because Normalised has already collapsed runs of spaces
    // and trimmed the ends.
    return title.split(QLatin1Char(' ')).contains(QString::fromUtf16(word));
}

bool namesAny(const QString& title, std::initializer_list<const char16_t*> persian,
              std::initializer_list<const char*> english)
{
    for (const char16_t* word : persian)
        if (title.contains(QString::fromUtf16(word)))
            return true;
    // Anything other than a to z separates English words, so digits and dashes split too:
    // "e-mail2" gives the words "e" and "mail".
    static const QRegularExpression separators(QStringLiteral("[^a-z]+"));
    const QStringList words = title.split(separators, Qt::SkipEmptyParts);
    const QString joined = words.join(QLatin1Char(' '));
    for (const char* word : english) {
        const QString wanted = QString::fromLatin1(word);
        // A phrase such as "e mail" is matched inside the words joined by spaces and padded at
        // both ends. For "e-mail address", " e mail address " holds " e mail ", but a word that
        // only ends in "e" does not. A single word must equal one word of the title, so "cell"
        // does not match "cellphone" and needs its own entry.
        if (wanted.contains(QLatin1Char(' ')) ? (QLatin1Char(' ') + joined + QLatin1Char(' '))
                                                    .contains(QLatin1Char(' ') + wanted + QLatin1Char(' '))
                                              : words.contains(wanted))
            return true;
    }
    return false;
}

} // namespace

QString FieldTitleRules::Normalised(const QString& Title)
{
    QString text = Title.toLower();
    // The Arabic letters become the Persian ones the rules are written with, so either spelling of
    // a title matches.
    text.replace(QChar(0x064A), QChar(0x06CC)); // Arabic Yeh
    text.replace(QChar(0x0649), QChar(0x06CC)); // Alef Maksura
    text.replace(QChar(0x0643), QChar(0x06A9)); // Arabic Kaf
    text.replace(QChar(0x200C), QLatin1Char(' '));
    return text.simplified();
}

FieldTitleRules::Kind FieldTitleRules::KindOf(const QString& Title)
{
    const QString title = Normalised(Title);
    // Web before address ("آدرس وب", "web address"), e-mail before address,
    // mobile and fax before telephone ("تلفن همراه", "fax phone").
    // "وب" as a word of its own: "موبایل" holds it too.
    if (hasWord(title, u"وب")
        || namesAny(title, {u"سایت", u"تارنما", u"وبلاگ"}, {"web", "website", "site", "url", "homepage", "home page"}))
        return Kind::WebSite;
    if (namesAny(title, {u"ایمیل", u"ای میل", u"پست الکترونیک", u"رایانامه"}, {"email", "e mail", "mail"}))
        return Kind::Email;
    if (namesAny(title, {u"فکس", u"نمابر"}, {"fax"}))
        return Kind::Fax;
    if (namesAny(title, {u"موبایل", u"همراه"}, {"mobile", "cell", "cellphone"}))
        return Kind::Mobile;
    if (namesAny(title, {u"تلفن", u"شماره تماس"}, {"phone", "telephone", "tel"}))
        return Kind::Telephone;
    if (namesAny(title, {u"آدرس", u"نشانی"}, {"address"}))
        return Kind::Address;
    if (namesAny(title, {u"تاریخ تولد", u"روز تولد", u"زادروز"}, {"birthday", "bday", "birth date", "date of birth"}))
        return Kind::Birthday;
    if (namesAny(title, {u"شرکت", u"سازمان", u"موسسه"}, {"company", "organization", "organisation"}))
        return Kind::Company;
    // "سمت" as a word of its own: "قسمت" holds it too.
    if (hasWord(title, u"سمت") || namesAny(title, {u"شغل", u"عنوان شغلی"}, {"job title", "job", "position", "role"}))
        return Kind::JobTitle;
    return Kind::Other;
}

FieldTitleRules::Place FieldTitleRules::PlaceOf(const QString& Title)
{
    const QString title = Normalised(Title);
    // Work is tried before Home, so a title naming both is Work; "شرکت" makes a title Work here
    // and also Company in KindOf.
    if (namesAny(title, {u"کار", u"اداره", u"شرکت", u"دفتر"}, {"work", "office", "business"}))
        return Place::Work;
    if (namesAny(title, {u"منزل", u"خانه", u"شخصی"}, {"home", "private", "personal"}))
        return Place::Home;
    return Place::Unsaid;
}
