#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QString>

class QPagedPaintDevice;
class QTextOption;

// One contact of the printed phone list: its name and its active fields with
// a value, as (title, value).
struct PrintedContact
{
    QString Name;
    QList<QPair<QString, QString>> Lines;
};

// Lays out and paints the phone list on A4 pages, right to left in two
// columns (the right one first): each contact's name in bold with its fields
// under it by title, never split across a column or page end. At the top of
// each page the company name, the category and the Jalali date; at the foot
// the page number in Persian digits. Texts are shown as the contact list
// shows them (DisplayText: no character can reverse a value); a contact
// taller than a column is cut at the column's foot and a head text longer
// than its place is cut short, so nothing is painted over the head or the
// foot. Add contacts one after another, then Finish.
class PhoneListPainter
{
public:
    PhoneListPainter(QPagedPaintDevice& Device, QString Company, QString Category, QString JalaliDate);

    // False when the device cannot be painted on (a file that cannot be written).
    bool Begin();
    void Add(const PrintedContact& Contact);
    // Ends the last page; the device's output is then complete.
    void Finish();
    int Pages() const { return pages_; }

    // "12" as "۱۲".
    static QString PersianDigits(const QString& Text);

private:
    void startPage();
    qreal height(const QString& text, const QFont& font) const;
    // Lays Text out in lines of Room's width and, when Draw, paints the lines
    // that fit in Room's height, the last one cut short with "…" when text is
    // left over. The height the fitting lines take.
    qreal fit(const QString& Text, const QFont& Font, const QTextOption& Option, const QRectF& Room, bool Draw);

    QPagedPaintDevice& device_;
    QPainter painter_;
    QString company_;
    QString category_;
    QString date_;
    QFont nameFont_;
    QFont lineFont_;
    QFont headFont_;
    QRectF body_;
    qreal columnWidth_ = 0;
    qreal gap_ = 0;
    int column_ = 0;
    qreal y_ = 0;
    int pages_ = 0;
};
