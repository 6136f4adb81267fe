/*
 * Chooses a text's reading direction from its content and keeps editors and list items following
 * it. DirectionOf treats any strong right-to-left character (bidi class R or AL) as deciding. A
 * number such as "09121234567" therefore reads left to right, while a name holding a single
 * Persian letter reads right to left. Each Follow overload reapplies the direction on every
 * textChanged and once at once.
 */
#include "ui/common/ReadingOrder.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace ReadingOrder {

bool HasRightToLeftLetter(const QString& Text)
{
    for (const QChar c : Text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

Qt::LayoutDirection DirectionOf(const QString& Text)
{
    // Empty text counts as right to left, which is the box's state before anything is typed.
    return Text.isEmpty() || HasRightToLeftLetter(Text) ? Qt::RightToLeft : Qt::LeftToRight;
}

void Follow(QLineEdit* Box)
{
    auto follow = [Box](const QString& text) { Box->setLayoutDirection(DirectionOf(text)); };
    QObject::connect(Box, &QLineEdit::textChanged, Box, follow);
    follow(Box->text());
}

void Follow(QPlainTextEdit* Box)
{
    auto follow = [Box] {
        QTextDocument* document = Box->document();
        QTextOption option = document->defaultTextOption();
        const Qt::LayoutDirection direction = DirectionOf(document->toPlainText());
        // The option is set only when the direction changes, so typing that keeps the direction
        // leaves the document's option alone.
        if (option.textDirection() == direction)
            return;
        option.setTextDirection(direction);
        document->setDefaultTextOption(option);
    };
    QObject::connect(Box, &QPlainTextEdit::textChanged, Box, follow);
    follow();
}

} // namespace ReadingOrder

void ReadingOrderDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->direction = ReadingOrder::DirectionOf(option->text);
    // Every item is aligned to the right edge whatever its direction, so an address reads left to
    // right but still lines up at the right.
    option->displayAlignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
}
