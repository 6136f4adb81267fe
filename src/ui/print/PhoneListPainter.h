#pragma once

#include "store/engine/Contact.h"
#include "store/engine/Schema.h"

#include <QFont>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QTextOption;

// How the contacts stand on the page: cards in two columns, or a compact
// table of one line a contact.
enum class PhoneListLayout { Cards, Table };

// What a printed phone list shows besides its contacts.
struct PhoneListSetup
{
    PhoneListLayout Layout = PhoneListLayout::Cards;
    // The printed fields, in order: their titles head the columns or the
    // lines, and a contact's values of them follow its name.
    QList<FieldDefinition> Fields;
    QString Company;
    // The head's title, such as "فهرست تلفن - دوستان".
    QString Category;
    QString JalaliDate;
};

// Lays out and paints the phone list on A4 pages, right to left.
// - Cards: two columns (the right one first), each contact's name in bold
//   with its fields under it by title, never split across a column or page
//   end.
// - Table: a line a contact, the name and then a column a field, under the
//   columns' titles, which each page repeats; a text longer than its cell
//   wraps inside it.
// At the top of each page the company name, the category and the Jalali
// date; at the foot "صفحه ۱ از ۱۴" in Persian digits. Texts are shown as the
// contact list shows them (DisplayText: no character can reverse a value),
// right-aligned, each value reading in its own direction, isolated from the
// title beside it. A contact taller than the page's body is cut at its foot
// and a head text longer than its place is cut short, so nothing is painted
// over the head or the foot.
// The pages are laid out twice, so that each foot can give the number of
// pages: Count every contact, then Add each again to paint it, then Finish.
class PhoneListPainter
{
public:
    PhoneListPainter(QPagedPaintDevice& Device, PhoneListSetup Setup);

    // False when the device cannot be painted on (a file that cannot be written).
    bool Begin();
    // Lays the next contact out without painting: where the pages end.
    void Count(const Contact& Printed);
    // Paints the next contact; the contacts counted come again in the same order.
    void Add(const Contact& Printed);
    // Ends the last page; the device's output is then complete.
    void Finish();
    // The pages laid out so far: after the count, the pages of the list.
    int Pages() const { return pages_; }

    // "12" as "۱۲".
    static QString PersianDigits(const QString& Text);

private:
    void startPainting();
    void startPage();
    void paintFrame();
    void addCard(const Contact& contact);
    void addRow(const Contact& contact);
    // One line of the table at y_, on a new page when it does not fit: the
    // cells from the right, in bold for the columns' titles and the name.
    void row(const QStringList& cells, bool titles);
    qreal height(const QString& text, const QFont& font) const;
    // Lays Text out in lines of Room's width and, when painting, paints the
    // lines that fit in Room's height, the last one cut short with "…" when
    // text is left over. The height the fitting lines take.
    qreal fit(const QString& Text, const QFont& Font, const QTextOption& Option, const QRectF& Room);
    // The height fit gives text in lines of width, at most the body's
    // height, painting nothing.
    qreal measure(const QString& text, const QFont& font, const QTextOption& option, qreal width);

    QPagedPaintDevice& device_;
    QPainter painter_;
    PhoneListSetup setup_;
    QFont nameFont_;
    QFont lineFont_;
    QFont boldLineFont_;
    QFont headFont_;
    QRectF body_;
    qreal columnWidth_ = 0;
    // The table's columns from the right: where each begins and its width.
    QList<QPair<qreal, qreal>> cells_;
    qreal padding_ = 0;
    qreal tableTop_ = 0;
    int column_ = 0;
    qreal y_ = 0;
    int rows_ = 0;
    int pages_ = 0;
    int total_ = 0;
    bool painting_ = false;
    // The titles of setup_.Fields, as they are shown.
    QStringList titles_;
};
