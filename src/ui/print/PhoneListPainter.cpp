#include "ui/print/PhoneListPainter.h"

#include "ui/common/DisplayText.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"

#include <QPagedPaintDevice>
#include <QTextLayout>
#include <QTextOption>

namespace {

QTextOption rightToLeft(bool wrap)
{
    QTextOption option(Qt::AlignRight | Qt::AlignTop);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// A name as the contact list shows it: reading in its own direction,
// right-aligned.
QTextOption nameOption(const QString& name)
{
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    option.setTextDirection(ReadingOrder::DirectionOf(name));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

PhoneListPainter::PhoneListPainter(QPagedPaintDevice& Device, QString Company, QString Category, QString JalaliDate)
    : device_(Device), company_(DisplayText(Company)), category_(DisplayText(Category)),
      date_(PersianDigits(JalaliDate)), nameFont_(PersianFonts::DialogFont(11, true)),
      lineFont_(PersianFonts::DialogFont(9)), headFont_(PersianFonts::DialogFont(14, true))
{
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
    if (!painter_.begin(&device_))
        return false;
    painter_.setLayoutDirection(Qt::RightToLeft);
    const qreal dpi = device_.logicalDpiY();
    const qreal headHeight = height(QStringLiteral("آ"), headFont_) * 1.6;
    const qreal footHeight = height(QStringLiteral("۱"), lineFont_) * 2;
    const QRectF page(0, 0, device_.width(), device_.height());
    body_ = page.adjusted(0, headHeight + dpi / 10, 0, -footHeight);
    gap_ = dpi / 3;
    columnWidth_ = (body_.width() - gap_) / 2;
    startPage();
    return true;
}

qreal PhoneListPainter::height(const QString& text, const QFont& font) const
{
    const QFontMetricsF metrics(font, &device_);
    return metrics.boundingRect(QRectF(0, 0, device_.width(), 1e6), Qt::AlignRight, text).height();
}

qreal PhoneListPainter::fit(const QString& Text, const QFont& Font, const QTextOption& Option, const QRectF& Room,
                            bool Draw)
{
    QTextLayout layout(Text, Font, &device_);
    layout.setTextOption(Option);
    layout.beginLayout();
    QList<QTextLine> lines;
    qreal used = 0;
    bool cut = false;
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
    if (!Draw)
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

void PhoneListPainter::startPage()
{
    if (pages_ > 0)
        device_.newPage();
    ++pages_;
    column_ = 0;
    y_ = body_.top();
    const qreal width = device_.width();
    const qreal headHeight = height(QStringLiteral("آ"), headFont_) * 1.4;
    // The date on the left, the category in the middle (at most a third of
    // the head), the company name on the right up to the category.
    const QFontMetricsF lineMetrics(lineFont_, &device_);
    const QString category = lineMetrics.elidedText(category_, Qt::ElideRight, width / 3);
    const qreal companyWidth =
        width / 2 - lineMetrics.horizontalAdvance(category) / 2 - 2 * lineMetrics.averageCharWidth();
    painter_.setPen(Qt::black);
    painter_.setFont(headFont_);
    painter_.drawText(QRectF(width - companyWidth, 0, companyWidth, headHeight),
                      QFontMetricsF(headFont_, &device_).elidedText(company_, Qt::ElideRight, companyWidth),
                      rightToLeft(false));
    painter_.setFont(lineFont_);
    QTextOption left = rightToLeft(false);
    left.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    painter_.drawText(QRectF(0, 0, width / 3, headHeight), QStringLiteral("تاريخ : ") + date_, left);
    QTextOption middle = rightToLeft(false);
    middle.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    painter_.drawText(QRectF(width / 3, 0, width / 3, headHeight), category, middle);
    painter_.setPen(QPen(Qt::darkGray, device_.logicalDpiY() / 100.0));
    painter_.drawLine(QPointF(0, headHeight + 2), QPointF(width, headHeight + 2));
    painter_.drawLine(QPointF(width / 2, body_.top()), QPointF(width / 2, body_.bottom()));
    painter_.setPen(Qt::black);
    painter_.setFont(lineFont_);
    QTextOption centre = rightToLeft(false);
    centre.setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    painter_.drawText(QRectF(0, body_.bottom(), width, device_.height() - body_.bottom()),
                      QStringLiteral("صفحه ") + PersianDigits(QString::number(pages_)), centre);
}

void PhoneListPainter::Add(const PrintedContact& Contact)
{
    // The values are shown as the contact list and the editor show them.
    const QString name = DisplayText(Contact.Name);
    QStringList lines;
    for (const auto& [title, value] : Contact.Lines)
        lines << DisplayText(title.trimmed()) + QStringLiteral(" : ") + DisplayText(value.simplified());
    const qreal spacing = device_.logicalDpiY() / 12.0;
    // The whole contact in one column: else the next column, else a new page.
    // A contact taller than a column fills one and is cut at its foot.
    const QRectF column(0, 0, columnWidth_, body_.height());
    qreal total = fit(name, nameFont_, nameOption(name), column, false) + spacing;
    for (const QString& line : lines)
        total += fit(line, lineFont_, rightToLeft(true), column, false);
    if (y_ + total > body_.bottom() && y_ > body_.top()) {
        if (++column_ > 1)
            startPage();
        else
            y_ = body_.top();
    }
    const qreal x = column_ == 0 ? body_.right() - columnWidth_ : body_.left();
    auto room = [&] { return QRectF(x, y_, columnWidth_, body_.bottom() - y_); };
    y_ += fit(name, nameFont_, nameOption(name), room(), true);
    for (const QString& line : lines)
        y_ += fit(line, lineFont_, rightToLeft(true), room(), true);
    y_ += spacing;
}

void PhoneListPainter::Finish()
{
    if (painter_.isActive())
        painter_.end();
}
