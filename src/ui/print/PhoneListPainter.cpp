/*
 * Lays out and paints the phone list twice over the same pages. Begin sets an A4 page with 15 mm
 * margins and works out the body, the card columns and the table's cells, then opens the first
 * page. While painting_ is false, Count only measures: fit returns heights and startPage only
 * counts pages. The first Add turns painting on. It keeps the counted pages as the total, resets
 * the counters and repeats the same layout with painting, so the page breaks match when the
 * contacts come again in the same order. Finish ends the painter.
 */
#include "ui/print/PhoneListPainter.h"

#include "ui/common/DisplayText.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"

#include <QPagedPaintDevice>
#include <QTextLayout>
#include <QTextOption>

#include <utility>

namespace {

// Right-aligned whatever the direction in which the text reads.
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignAbsolute;
// A name cell is this much wider than a field's.
constexpr qreal NameShare = 1.5;

// Head texts use this without wrapping, and card lines use it with wrapping at words or, failing
// that, anywhere.
QTextOption rightToLeft(bool wrap)
{
    QTextOption option(Right | Qt::AlignTop);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// A name or a value as the contact list shows it: reading in its own
// direction, right-aligned.
QTextOption ownDirection(const QString& text)
{
    QTextOption option(Right | Qt::AlignTop);
    option.setTextDirection(ReadingOrder::DirectionOf(text));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// A value inside a right-to-left line, in its own direction (the direction
// of its first letter) and kept apart from the title beside it: a number
// with spaces or dashes reads left to right, "0912 345 0000".
QString isolated(const QString& value)
{
    // The Unicode isolates FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE, so the value's
    // direction cannot reorder the title beside it.
    return QChar(0x2068) + value + QChar(0x2069);
}

// The contact's value of the field, on one line.
QString valueOf(const Contact& contact, const FieldDefinition& field)
{
    // Field numbers count from 1: Number 3 reads Fields[2]. simplified turns line breaks and runs
    // of spaces into single spaces.
    return contact.Fields.at(std::size_t(field.Number - 1)).simplified();
}

} // namespace

PhoneListPainter::PhoneListPainter(QPagedPaintDevice& Device, PhoneListSetup Setup)
    : device_(Device), setup_(std::move(Setup)), nameFont_(PersianFonts::DialogFont(11, true)),
      lineFont_(PersianFonts::DialogFont(9)), boldLineFont_(PersianFonts::DialogFont(9, true)),
      headFont_(PersianFonts::DialogFont(14, true))
{
    // The head's texts are made ready once here, so every page paints them as they stand.
    setup_.Company = DisplayText(setup_.Company);
    setup_.Category = DisplayText(setup_.Category);
    setup_.JalaliDate = PersianDigits(setup_.JalaliDate);
    for (const FieldDefinition& field : setup_.Fields)
        titles_ << DisplayText(field.Title.trimmed());
}

QString PhoneListPainter::PersianDigits(const QString& Text)
{
    QString text = Text;
    for (QChar& c : text)
        if (c >= u'0' && c <= u'9')
            c = QChar(0x06F0 + (c.unicode() - u'0'));
    return text;
}

bool PhoneListPainter::Begin()
{
    device_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
    // On failure nothing is laid out, and the sizes below stay zero.
    if (!painter_.begin(&device_))
        return false;
    painter_.setLayoutDirection(Qt::RightToLeft);
    const qreal dpi = device_.logicalDpiY();
    // The head takes 1.6 letters of the head font, and the foot takes two lines of the line font.
    // The body is the page less the head, a tenth of an inch of gap, and the foot.
    const qreal headHeight = height(QStringLiteral("آ"), headFont_) * 1.6;
    const qreal footHeight = height(QStringLiteral("۱"), lineFont_) * 2;
    const QRectF page(0, 0, device_.width(), device_.height());
    body_ = page.adjusted(0, headHeight + dpi / 10, 0, -footHeight);
    // Two card columns with a third of an inch between them.
    columnWidth_ = (body_.width() - dpi / 3) / 2;
    padding_ = dpi / 30;
    // The name counts 1.5 shares and each field one share. With 3 titles and a body 900 wide, a
    // share is 200, so the loop puts the name at 600 (width 300), then the fields at 400, 200 and
    // 0. That is titles_.size() + 1 cells, from the right.
    const qreal share = body_.width() / (NameShare + titles_.size());
    for (qreal right = body_.right(); cells_.size() <= titles_.size();) {
        const qreal width = cells_.isEmpty() ? share * NameShare : share;
        right -= width;
        cells_.append({right, width});
    }
    startPage();
    return true;
}

qreal PhoneListPainter::height(const QString& text, const QFont& font) const
{
    const QFontMetricsF metrics(font, &device_);
    // The room is a million units tall so that the text's whole height is counted.
    return metrics.boundingRect(QRectF(0, 0, device_.width(), 1e6), Qt::AlignRight, text).height();
}

qreal PhoneListPainter::fit(const QString& Text, const QFont& Font, const QTextOption& Option, const QRectF& Room)
{
    QTextLayout layout(Text, Font, &device_);
    layout.setTextOption(Option);
    layout.beginLayout();
    QList<QTextLine> lines;
    qreal used = 0;
    bool cut = false;
    // Lines are laid until the next one would pass Room's foot; cut records that text is left.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(Room.width());
        if (used + line.height() > Room.height()) {
            cut = true;
            break;
        }
        line.setPosition(QPointF(0, used));
        used += line.height();
        lines << line;
    }
    layout.endLayout();
    // Counting stops here with the same heights the painting will use, so both passes break pages
    // alike.
    if (!painting_)
        return used;
    painter_.setFont(Font);
    const qsizetype shown = cut && !lines.isEmpty() ? lines.size() - 1 : lines.size();
    for (qsizetype i = 0; i < shown; ++i)
        lines[i].draw(&painter_, Room.topLeft());
    if (shown < lines.size()) {
        // What is left of the text, on the last line that fits, ending in "…".
        const QTextLine& last = lines.last();
        const QString rest = QFontMetricsF(Font, &device_)
                                 .elidedText(Text.mid(last.textStart()).simplified(), Qt::ElideRight, Room.width());
        QTextOption oneLine = Option;
        oneLine.setWrapMode(QTextOption::NoWrap);
        painter_.drawText(QRectF(Room.left(), Room.top() + last.y(), Room.width(), last.height()), rest, oneLine);
    }
    return used;
}

qreal PhoneListPainter::measure(const QString& text, const QFont& font, const QTextOption& option, qreal width)
{
    // painting_ is put back afterwards, so measuring during the painting pass draws nothing.
    const bool painting = std::exchange(painting_, false);
    const qreal used = fit(text, font, option, QRectF(0, 0, width, body_.height()));
    painting_ = painting;
    return used;
}

// The count is done: the pages are laid out again from the first, painted.
void PhoneListPainter::startPainting()
{
    // total_ keeps the counted pages for each foot's "of N". The page and row counters restart so
    // that the numbering and the stripes match the count.
    total_ = pages_;
    pages_ = 0;
    rows_ = 0;
    painting_ = true;
    startPage();
}

void PhoneListPainter::startPage()
{
    // Only a page after the first calls newPage, since the painter's begin opened the first.
    if (painting_ && pages_ > 0)
        device_.newPage();
    ++pages_;
    column_ = 0;
    y_ = body_.top();
    if (painting_)
        paintFrame();
    // In the table each page starts with the titles' row. tableTop_ marks its foot, so a row at
    // the top of a page is never pushed on.
    if (setup_.Layout == PhoneListLayout::Table) {
        row(QStringList{QStringLiteral("نام")} + titles_, true);
        tableTop_ = y_;
    }
}

void PhoneListPainter::paintFrame()
{
    const qreal width = device_.width();
    // 1.4 letters, inside the 1.6 that Begin keeps for the head, leaving room for the rule drawn
    // just under it.
    const qreal headHeight = height(QStringLiteral("آ"), headFont_) * 1.4;
    // The date on the left, the category in the middle (at most a third of
    // the head), the company name on the right up to the category.
    const QFontMetricsF lineMetrics(lineFont_, &device_);
    const QString category = lineMetrics.elidedText(setup_.Category, Qt::ElideRight, width / 3);
    // The company ends two characters short of the centred category. With a width of 1000, a
    // category 200 wide and characters 10 wide, the company gets 380, from 620 to 1000, while the
    // category spans 400 to 600.
    const qreal companyWidth =
        width / 2 - lineMetrics.horizontalAdvance(category) / 2 - 2 * lineMetrics.averageCharWidth();
    painter_.setPen(Qt::black);
    painter_.setFont(headFont_);
    QTextOption right = rightToLeft(false);
    right.setAlignment(Right | Qt::AlignVCenter);
    painter_.drawText(QRectF(width - companyWidth, 0, companyWidth, headHeight),
                      QFontMetricsF(headFont_, &device_).elidedText(setup_.Company, Qt::ElideRight, companyWidth),
                      right);
    painter_.setFont(lineFont_);
    QTextOption left = rightToLeft(false);
    left.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The date's digits keep their own order beside the right-to-left label.
    painter_.drawText(QRectF(0, 0, width / 3, headHeight), QStringLiteral("تاريخ : ") + isolated(setup_.JalaliDate),
                      left);
    QTextOption middle = rightToLeft(false);
    middle.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    painter_.drawText(QRectF(width / 3, 0, width / 3, headHeight), category, middle);
    painter_.setPen(QPen(Qt::darkGray, device_.logicalDpiY() / 100.0));
    painter_.drawLine(QPointF(0, headHeight + 2), QPointF(width, headHeight + 2));
    if (setup_.Layout == PhoneListLayout::Cards)
        painter_.drawLine(QPointF(width / 2, body_.top()), QPointF(width / 2, body_.bottom()));
    painter_.setPen(Qt::black);
    QTextOption centre = rightToLeft(false);
    centre.setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The foot is painted only in the painting pass, after total_ is set.
    painter_.drawText(QRectF(0, body_.bottom(), width, device_.height() - body_.bottom()),
                      QStringLiteral("صفحه %1 از %2")
                          .arg(PersianDigits(QString::number(pages_)), PersianDigits(QString::number(total_))),
                      centre);
}

void PhoneListPainter::Count(const Contact& Printed)
{
    setup_.Layout == PhoneListLayout::Cards ? addCard(Printed) : addRow(Printed);
}

void PhoneListPainter::Add(const Contact& Printed)
{
    // The first Add comes after every Count and switches to painting; Add then lays the contact
    // out as Count did.
    if (!painting_)
        startPainting();
    Count(Printed);
}

void PhoneListPainter::addCard(const Contact& contact)
{
    const QString name = DisplayText(contact.Name);
    QStringList lines;
    // Empty values give no line. titles_[i] and setup_.Fields[i] stand for the same field.
    for (qsizetype i = 0; i < titles_.size(); ++i)
        if (const QString value = DisplayText(valueOf(contact, setup_.Fields[i])); !value.isEmpty())
            lines << titles_[i] + QStringLiteral(" : ") + isolated(value);
    const qreal spacing = device_.logicalDpiY() / 12.0;
    // The whole contact in one column: else the next column, else a new page.
    // A contact taller than a column fills one and is cut at its foot.
    qreal total = measure(name, nameFont_, ownDirection(name), columnWidth_) + spacing;
    for (const QString& line : lines)
        total += measure(line, lineFont_, rightToLeft(true), columnWidth_);
    // A contact at a column's top is never moved on, so one taller than a column is placed and cut
    // rather than moved for ever. Moving past the left column opens a page, which puts column_
    // back to 0.
    if (y_ + total > body_.bottom() && y_ > body_.top()) {
        if (++column_ > 1)
            startPage();
        else
            y_ = body_.top();
    }
    // Column 0 is the right one.
    const qreal x = column_ == 0 ? body_.right() - columnWidth_ : body_.left();
    // The room is taken again after each line, so the lines that follow get less height and are
    // cut at the body's foot.
    auto room = [&] { return QRectF(x, y_, columnWidth_, body_.bottom() - y_); };
    y_ += fit(name, nameFont_, ownDirection(name), room());
    for (const QString& line : lines)
        y_ += fit(line, lineFont_, rightToLeft(true), room());
    y_ += spacing;
}

void PhoneListPainter::addRow(const Contact& contact)
{
    QStringList cells{DisplayText(contact.Name)};
    for (qsizetype i = 0; i < titles_.size(); ++i)
        cells << DisplayText(valueOf(contact, setup_.Fields[i]));
    // rows_ counts contacts only, not the titles' row; the stripes follow it.
    ++rows_;
    row(cells, false);
}

void PhoneListPainter::row(const QStringList& cells, bool titles)
{
    auto fontOf = [&](qsizetype cell) { return titles || cell == 0 ? boldLineFont_ : lineFont_; };
    qreal tallest = 0;
    for (qsizetype i = 0; i < cells.size(); ++i)
        tallest = qMax(tallest, measure(cells[i], fontOf(i), ownDirection(cells[i]), cells_[i].second - 2 * padding_));
    const qreal height = tallest + 2 * padding_;
    // The whole line on one page; a line taller than a page is cut at its foot.
    if (!titles && y_ + height > body_.bottom() && y_ > tableTop_)
        startPage();
    // A row is cut at the body's foot.
    const qreal shown = qMin(height, body_.bottom() - y_);
    if (painting_) {
        // The titles on grey, every other contact on a lighter grey, a thin
        // line under each.
        if (titles || rows_ % 2 == 0)
            painter_.fillRect(QRectF(body_.left(), y_, body_.width(), shown),
                              titles ? QColor(220, 220, 220) : QColor(242, 242, 242));
        for (qsizetype i = 0; i < cells.size(); ++i)
            fit(cells[i], fontOf(i), ownDirection(cells[i]),
                QRectF(cells_[i].first + padding_, y_ + padding_, cells_[i].second - 2 * padding_,
                       shown - 2 * padding_));
        painter_.setPen(QPen(titles ? Qt::black : Qt::lightGray, device_.logicalDpiY() / 150.0));
        painter_.drawLine(QPointF(body_.left(), y_ + shown), QPointF(body_.right(), y_ + shown));
        painter_.setPen(Qt::black);
    }
    y_ += shown;
}

void PhoneListPainter::Finish()
{
    // Does nothing when Begin failed or Finish already ran.
    if (painter_.isActive())
        painter_.end();
}
