/*
 * Shows the selected contacts side by side, one column per contact, with one row per proposal from
 * ContactMerge::Proposals. Each row ends in a combo box of the values that may be kept.
 * LoadContacts must fill read_ and categories_ before the proposals and the rows are built. rows_,
 * choices_ and cells_ share the row index, and choices_ holds null for rows that are not shown. On
 * Merge, Chosen builds the kept contact from the combo boxes, and ContactMerge::Merge receives it
 * together with every contact that was read.
 */
#include "ui/merge/FrmMerge.h"

#include "base/Failure.h"
#include "errors/Guard.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/ContactColumns.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/PhoneBook.h"
#include "store/book/Recordset.h"
#include "store/engine/DataErrors.h"
#include "ui/common/DisplayText.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"
#include "ui_FrmMerge.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStyle>

namespace {

const QString Module = QStringLiteral("FrmMerge");
const QString ChooseText = QStringLiteral("براي هر رديف مقداري را که مي ماند انتخاب کنيد. مخاطبين ديگر به سطل زباله "
                                          "مي روند و «واگرد» همه را يکجا برمي گرداند.");
const QString TooFewText =
    QStringLiteral("از مخاطبين انتخاب شده کمتر از دو مخاطب در دفترچه تلفن مانده است و ادغامي انجام نمي شود.");
const QString ContactTitle = QStringLiteral("مخاطب %1");
const QString ChoiceTitle = QStringLiteral("انتخاب");
constexpr int ValueRole = Qt::UserRole;

// The text of Row in the contact, as the proposals read it.
QString valueOf(const Contact& contact, int row, const QHash<qint64, QString>& categories)
{
    if (row == ContactMerge::NameRow)
        return contact.Name.trimmed();
    // No category, or an ID missing from categories, gives an empty string.
    if (row == ContactMerge::CategoryRow)
        return contact.CatID ? categories.value(*contact.CatID) : QString();
    if (row == ContactMerge::DescriptionRow)
        return contact.Description.trimmed();
    // Field rows map onto Fields from zero: FieldRow(1) reads Fields[0], and FieldRow(3) reads
    // Fields[2].
    return contact.Fields[std::size_t(row - ContactMerge::FieldRow(1))].trimmed();
}

// "مخاطب ۱" over the first contact's column.
QString contactTitle(int column)
{
    // Column 0 gives "1", written by the Persian locale.
    return ContactTitle.arg(QLocale(QLocale::Persian, QLocale::Iran).toString(column + 1));
}

// A value as shown in a right-to-left window: a number or an address, with
// no right-to-left letter, is isolated so that it reads left to right.
QString shown(const QString& value)
{
    const QString text = DisplayText(value).simplified();
    // The direction is judged from the raw value, not from the display text. U+2066 opens a
    // left-to-right isolate and U+2069 closes it.
    return ReadingOrder::DirectionOf(value) == Qt::LeftToRight ? QChar(0x2066) + text + QChar(0x2069) : text;
}

QLabel* label(const QString& text, const QString& accessibleName, QWidget* parent)
{
    auto* label = new QLabel(shown(text), parent);
    label->setAccessibleName(accessibleName);
    // AlignAbsolute keeps the text on the right even though the layout runs right to left.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

// The title of a column.
QLabel* header(const QString& text, QWidget* parent)
{
    // The header's text also serves as its accessible name.
    QLabel* title = label(text, text, parent);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

} // namespace

FrmMerge::FrmMerge(PhoneBook& Book, QList<qint64> IDs, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmMerge>()), Book_(Book)
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    connect(ui->CmdMerge, &QPushButton::clicked, this, &FrmMerge::CmdMerge_Click);
    connect(ui->CmdCancel, &QPushButton::clicked, this, &FrmMerge::CmdCancel_Click);
    LoadContacts(IDs);
}

FrmMerge::~FrmMerge() = default;

void FrmMerge::LoadContacts(const QList<qint64>& IDs)
{
    Guard g(Module, QStringLiteral("LoadContacts(Sub)"));
    ClsDataBase db;
    for (const qint64 id : IDs)
        g(8, [&] {
            Recordset rs;
            db.GetNameInfo(id, rs, Book_.Xcon());
            // An ID with no row in the book is skipped. read_ can therefore be shorter than IDs,
            // and below two contacts the window only shows TooFewText.
            if (!rs.EOF())
                read_ << ContactColumns(rs).At(rs);
        });
    g(9, [&] {
        Recordset rs;
        db.GetAllCats(rs, Book_.Xcon());
        // Builds the map from category ID to category name that valueOf and Chosen use.
        for (; !rs.EOF(); rs.MoveNext())
            categories_.insert(rs.Fields(QStringLiteral("ID")).toLongLong(),
                               rs.Fields(QStringLiteral("CatName")).toString());
    });
    const QList<FieldDefinition> fields = g.value(10, [&] { return FieldDefinitions::Read(Book_.Xcon()); });
    g(11, [&] { rows_ = ContactMerge::Proposals(read_, fields, categories_); });
    g(12, [&] {
        // Row 0 holds the headers. Column 0 holds the row titles, columns 1 to n the contacts, and
        // n+1 the choice. With three contacts, the headers sit in columns 1, 2 and 3, and the
        // choice in column 4.
        for (int column = 0; column < read_.size(); ++column)
            ui->LayRows->addWidget(header(contactTitle(column), ui->WidRows), 0, column + 1);
        ui->LayRows->addWidget(header(ChoiceTitle, ui->WidRows), 0, int(read_.size()) + 1);
    });
    for (int row = 0; row < rows_.size(); ++row)
        g(13, [&] { AddRow(row); });
    g(14, [&] {
        // A stretching empty row after the last one keeps the rows at the top.
        ui->LayRows->setRowStretch(ui->LayRows->rowCount(), 1);
        ui->LayRows->setHorizontalSpacing(16);
        // Only the contact columns share the extra width; the title column and the choice column
        // keep their natural width.
        for (int column = 1; column <= read_.size(); ++column)
            ui->LayRows->setColumnStretch(column, 1);
    });
    g(15, [&] { ui->LblMerge->setText(read_.size() < 2 ? TooFewText : ChooseText); });
    // CmdMerge_Click checks this enabled state, so this line is the one rule that decides whether
    // a merge can run.
    g(16, [&] { ui->CmdMerge->setEnabled(read_.size() >= 2 && !Book_.Xcon().ReadOnly()); });
    // The scroll area as large as the contacts side by side, within the
    // screen; the window fits it.
    g(17, [&] {
        // The width allows for both frame sides plus a vertical scroll bar, and the height allows
        // for the frame only.
        const QSize frame(2 * ui->ScrRows->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                          2 * ui->ScrRows->frameWidth());
        // Three quarters of the free screen: on 1920 by 1040 the area grows to at most 1440 by
        // 780.
        const QSize screenSize = screen()->availableGeometry().size() * 3 / 4;
        ui->ScrRows->setMinimumSize((ui->WidRows->sizeHint() + frame).boundedTo(screenSize));
        adjustSize();
    });
}

// A row without any value offers nothing to choose and is not shown.
void FrmMerge::AddRow(int Row)
{
    const ContactMerge::Row& row = rows_[Row];
    // Both lists grow even for a row that is not shown, so that index Row keeps pointing at this
    // row in all three lists.
    choices_ << nullptr;
    cells_ << QList<QLabel*>();
    if (row.Values.isEmpty())
        return;
    // The layout line is the next free one. Because hidden rows take no line, it can differ from
    // Row.
    const int line = ui->LayRows->rowCount();
    QList<QLabel*>& cells = cells_[Row];
    ui->LayRows->addWidget(label(row.Title, row.Title, ui->WidRows), line, 0);
    for (int column = 0; column < read_.size(); ++column) {
        const QString value = valueOf(read_[column], Row, categories_);
        QLabel* cell = label(value, row.Title + QLatin1Char(' ') + contactTitle(column), ui->WidRows);
        // Only the description wraps; the other values stay on one line.
        cell->setWordWrap(Row == ContactMerge::DescriptionRow);
        ui->LayRows->addWidget(cell, line, column + 1);
        cells << cell;
    }
    auto* choice = new QComboBox(ui->WidRows);
    choice->setObjectName(QStringLiteral("CboChoice%1").arg(Row));
    choice->setAccessibleName(ChoiceTitle + QLatin1Char(' ') + row.Title);
    for (const QString& value : row.Values)
        choice->addItem(shown(value), value);
    ui->LayRows->addWidget(choice, line, int(read_.size()) + 1);
    choices_.back() = choice;
    // The first addItem already made index 0 current before this connection existed. The direct
    // call that follows is what makes the initial choice bold.
    connect(choice, &QComboBox::currentIndexChanged, this, [this, Row] { CboChoice_Change(Row); });
    CboChoice_Change(Row);
}

// The contacts that hold the value chosen in Row show it in bold.
void FrmMerge::CboChoice_Change(int Row)
{
    Guard g(Module, QStringLiteral("CboChoice_Change(Sub)"));
    const QString chosen = g.value(8, [&] { return choices_[Row]->currentData(ValueRole).toString(); });
    for (int column = 0; column < read_.size(); ++column)
        g(9, [&] {
            QFont font = cells_[Row][column]->font();
            // Every contact that holds the chosen value turns bold, so several can at once.
            font.setBold(valueOf(read_[column], Row, categories_) == chosen);
            cells_[Row][column]->setFont(font);
        });
}

Contact FrmMerge::Chosen() const
{
    QStringList chosen;
    // A row without a combo box gives an empty value, which clears that part of the kept contact.
    for (const QComboBox* choice : choices_)
        chosen << (choice ? choice->currentData(ValueRole).toString() : QString());
    // The contact whose trimmed name equals the chosen name becomes the base, so the rest of its
    // data is kept. If none matches, the first is used. read_ must not be empty here, which the
    // Merge button's enabled state ensures.
    Contact kept = read_.first();
    for (const Contact& contact : read_)
        if (contact.Name.trimmed() == chosen[ContactMerge::NameRow]) {
            kept = contact;
            break;
        }
    kept.Name = chosen[ContactMerge::NameRow];
    // Categories bear names of their own.
    kept.CatID.reset();
    if (!chosen[ContactMerge::CategoryRow].isEmpty())
        kept.CatID = categories_.key(chosen[ContactMerge::CategoryRow]);
    for (int number = 1; number <= Schema::FieldCount; ++number)
        kept.Fields[std::size_t(number - 1)] = chosen[ContactMerge::FieldRow(number)];
    kept.Description = chosen[ContactMerge::DescriptionRow];
    if (ui->ChkKeepOthers->isChecked())
        kept.Description = ContactMerge::WithOthers(kept.Description, rows_, chosen);
    return kept;
}

// A contact changed or deleted elsewhere since the window read it closes
// the window after the message: what it shows is no longer the book. A
// name or a category refused leaves the choice open.
void FrmMerge::CmdMerge_Click()
{
    Guard g(Module, QStringLiteral("CmdMerge_Click(Sub)"));
    // Nothing happens while the button is disabled, that is, with fewer than two contacts or a
    // read-only book.
    if (!ui->CmdMerge->isEnabled())
        return;
    const Contact kept = g.value(8, [&] { return Chosen(); });
    const std::optional<Failure> refused = g.value(9, [&]() -> std::optional<Failure> {
        try {
            ContactMerge::Merge(Book_.Xcon(), read_, kept);
            return std::nullopt;
        } catch (const Failure& failure) {
            // Only these three refusals are turned into a message. Any other failure is thrown on
            // out of the step.
            if (failure.Number() != DataErrors::ChangedElsewhere && failure.Number() != DataErrors::NameTaken
                && failure.Number() != DataErrors::CategoryGone)
                throw;
            return failure;
        }
    });
    if (g.test(10, [&] { return refused.has_value(); })) {
        g(11, [&] { MsgBox::Show(MsgBox::Refusal(refused->Description())); });
        // After ChangedElsewhere the window closes. A taken name or a vanished category keeps it
        // open, so the user can choose again.
        if (g.test(12, [&] { return refused->Number() == DataErrors::ChangedElsewhere; }))
            g(13, [&] { reject(); });
        return;
    }
    // Set only after the merge succeeded, just before the window is accepted.
    g(14, [&] { merged_ = true; });
    g(15, [&] { accept(); });
}

void FrmMerge::CmdCancel_Click()
{
    Guard g(Module, QStringLiteral("CmdCancel_Click(Sub)"));
    g(8, [&] { reject(); });
}
