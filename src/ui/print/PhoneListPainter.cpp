#include "ui/print/PhoneListPainter.h"

#include "ui/common/PersianFonts.h"

#include <QPagedPaintDevice>
#include <QTextOption>

namespace {

QTextOption rightToLeft(bool wrap)
{
    QTextOption option(Qt::AlignRight | Qt::AlignTop);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

} // namespace

PhoneListPainter::PhoneListPainter(QPagedPaintDevice& Device, QString Company, QString Category, QString JalaliDate)
    : device_(Device)
    , company_(std::move(Company))
    , category_(std::move(Category))
    , date_(PersianDigits(JalaliDate))
    , nameFont_(PersianFonts::DialogFont(11, true))
    , lineFont_(PersianFonts::DialogFont(9))
    , headFont_(PersianFonts::DialogFont(14, true))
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
    return metrics.boundingRect(QRectF(0, 0, columnWidth_ > 0 ? columnWidth_ : device_.width(), 1e6),
                                Qt::AlignRight | Qt::TextWordWrap, text)
        .height();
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
    painter_.setPen(Qt::black);
    painter_.setFont(headFont_);
    painter_.drawText(QRectF(width * 2 / 3, 0, width / 3, headHeight), company_, rightToLeft(false));
    painter_.setFont(lineFont_);
    QTextOption left = rightToLeft(false);
    left.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    painter_.drawText(QRectF(0, 0, width / 3, headHeight), QStringLiteral("تاريخ : ") + date_, left);
    QTextOption middle = rightToLeft(false);
    middle.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    painter_.drawText(QRectF(width / 3, 0, width / 3, headHeight), category_, middle);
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
    QStringList lines;
    for (const auto& [title, value] : Contact.Lines)
        lines << title.trimmed() + QStringLiteral(" : ") + value.simplified();
    const qreal nameHeight = height(Contact.Name, nameFont_);
    QList<qreal> heights;
    qreal total = nameHeight + device_.logicalDpiY() / 12.0;
    for (const QString& line : lines) {
        heights << height(line, lineFont_);
        total += heights.last();
    }
    // The whole contact in one column: else the next column, else a new page.
    if (y_ + total > body_.bottom() && y_ > body_.top()) {
        if (++column_ > 1)
            startPage();
        else
            y_ = body_.top();
    }
    const qreal x = column_ == 0 ? body_.right() - columnWidth_ : body_.left();
    painter_.setFont(nameFont_);
    painter_.drawText(QRectF(x, y_, columnWidth_, nameHeight), Contact.Name, rightToLeft(true));
    y_ += nameHeight;
    painter_.setFont(lineFont_);
    for (int i = 0; i < lines.size(); ++i) {
        painter_.drawText(QRectF(x, y_, columnWidth_, heights[i]), lines[i], rightToLeft(true));
        y_ += heights[i];
    }
    y_ += device_.logicalDpiY() / 12.0;
}

void PhoneListPainter::Finish()
{
    if (painter_.isActive())
        painter_.end();
}
