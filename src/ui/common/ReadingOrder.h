#pragma once

#include <QString>
#include <QStyledItemDelegate>

class QLineEdit;
class QPlainTextEdit;

// Numbers never read backwards: a text without a right-to-left letter (a
// telephone number, an e-mail or web address) reads left to right, wherever
// it is aligned; a text with Persian letters keeps reading right to left.
namespace ReadingOrder {

bool HasRightToLeftLetter(const QString& Text);

// The direction in which Text reads inside a right-to-left box.
Qt::LayoutDirection DirectionOf(const QString& Text);

// Keeps the box's reading order following its text from now on. An empty box
// reads right to left.
void Follow(QLineEdit* Box);
void Follow(QPlainTextEdit* Box);

} // namespace ReadingOrder

// Draws each item of a list right-aligned, reading as its text asks.
class ReadingOrderDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
