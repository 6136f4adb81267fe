/*
 * Finds the phone book's probable duplicates and lets the user pick some to merge. Refind runs a
 * DuplicateJob off the window's thread under FrmExportProgress, then LoadGroups reads every
 * grouped contact's name and category in batches and rebuilds the tree: one top-level row per
 * group, one child per contact. Group rows carry 0 under IDRole and the weak flag under WeakRole,
 * while child rows carry their contact ID. Each selection change asks ChosenIDs whether the
 * selection forms one mergeable set, and Merge emits MergeAsked with those sorted IDs.
 */
#include "ui/duplicates/FrmDuplicates.h"

#include "duplicates/DuplicateJob.h"
#include "errors/Guard.h"
#include "store/book/Connection.h"
#include "store/book/PhoneBook.h"
#include "store/book/Recordset.h"
#include "store/engine/Sql.h"
#include "ui/common/DisplayText.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"
#include "ui/export/FrmExportProgress.h"
#include "ui_FrmDuplicates.h"

#include <QHash>
#include <QHeaderView>

#include <algorithm>
#include <set>

namespace {

const QString Module = QStringLiteral("FrmDuplicates");
const FrmExportProgress::Texts Says{.Title = QStringLiteral("يافتن موارد تکراري"),
                                    .Working = QStringLiteral("در حال يافتن موارد تکراري ..."),
                                    .Bar = QStringLiteral("پيشرفت يافتن موارد تکراري")};
const QString NoneText = QStringLiteral("مخاطب تکراري در دفترچه تلفن يافت نشد.");
const QString FoundText = QStringLiteral(
    "%1 گروه از مخاطبيني که احتمالا يک نفر هستند يافت شد. براي ادغام، يک گروه يا دو مخاطب يا بيشتر از يک گروه را "
    "انتخاب کنيد.");
const QString WeakText = QStringLiteral(
    " %1 گروه ضعيف (شماره يا پست الکترونيکي مشترک چند مخاطب، مانند تلفن يک اداره) در آخر فهرست آمده است و پيشنهاد "
    "نمي شود.");
const QString ContactsText = QStringLiteral("%1 مخاطب");
// Group rows hold 0 here and contact rows hold the contact's ID, so IDs are read only from
// children.
constexpr int IDRole = Qt::UserRole;
// Set only on group rows, in column 0; ChosenIDs refuses a whole weak group through it.
constexpr int WeakRole = Qt::UserRole + 1;

// Weak changes only the number and e-mail texts; a shared name always reads the same.
QString reasonText(DuplicateGroup::Reason Why, bool Weak)
{
    switch (Why) {
    case DuplicateGroup::Reason::Name: return QStringLiteral("نام يکسان");
    case DuplicateGroup::Reason::Number:
        return Weak ? QStringLiteral("ضعيف: شماره مشترک چند مخاطب") : QStringLiteral("شماره يکسان");
    case DuplicateGroup::Reason::Email:
        return Weak ? QStringLiteral("ضعيف: پست الکترونيکي مشترک چند مخاطب") : QStringLiteral("پست الکترونيکي يکسان");
    }
    // Reached only for a value outside the three listed reasons, which gives an empty text.
    return {};
}

// What the list shows of a contact.
struct Shown
{
    QString Name;
    QString Category;
};

// The names and categories of the contacts with these IDs, a few hundred
// bound to each statement.
QHash<qint64, Shown> readContacts(const Connection& Xcon, const std::vector<qint64>& IDs)
{
    // The whole category table is read once to turn each CatID into a name; a CatID with no
    // category gives an empty name through QHash::value.
    QHash<qint64, QString> categories;
    Recordset category;
    category.Open("SELECT ID, CatName FROM tblCategory", Xcon);
    for (; !category.EOF(); category.MoveNext())
        categories.insert(category.Fields(QStringLiteral("ID")).toLongLong(),
                          category.Fields(QStringLiteral("CatName")).toString());
    // IDs are bound in slices; for 1203 IDs the loop runs with from 0, 500 and 1000, binding 500,
    // 500 and min(500, 203) = 203 values.
    constexpr std::size_t PerStatement = 500;
    QHash<qint64, Shown> shown;
    for (std::size_t from = 0; from < IDs.size(); from += PerStatement) {
        const std::size_t count = std::min(PerStatement, IDs.size() - from);
        QVariantList values;
        for (std::size_t i = from; i < from + count; ++i)
            values << IDs[i];
        Recordset rows;
        // The statement gets exactly count "?" marks joined by commas, one for each value bound.
        rows.Open("SELECT ID, Name, CatID FROM tblPhones WHERE ID IN ("
                      + Sql::Join(QList<Sql>(qsizetype(count), "?"), ",") + ")",
                  Xcon, values);
        for (; !rows.EOF(); rows.MoveNext())
            shown.insert(rows.Fields(QStringLiteral("ID")).toLongLong(),
                         {rows.Fields(QStringLiteral("Name")).toString(),
                          categories.value(rows.Fields(QStringLiteral("CatID")).toLongLong())});
    }
    return shown;
}

} // namespace

FrmDuplicates::FrmDuplicates(PhoneBook& Book, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmDuplicates>()), Book_(Book)
{
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));
    // Column 0 stretches and the other two fit their contents; header text is kept to the right
    // whatever the layout direction, since AlignAbsolute makes Right mean the physical right.
    ui->LstGroups->setItemDelegate(new ReadingOrderDelegate(ui->LstGroups));
    QHeaderView* header = ui->LstGroups->header();
    header->setDefaultAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    // Merge stays off until LstGroups_SelectionChanged finds a mergeable selection.
    ui->CmdMerge->setEnabled(false);
    connect(ui->LstGroups, &QTreeWidget::itemSelectionChanged, this, &FrmDuplicates::LstGroups_SelectionChanged);
    connect(ui->CmdMerge, &QPushButton::clicked, this, &FrmDuplicates::CmdMerge_Click);
    connect(ui->CmdClose, &QPushButton::clicked, this, &FrmDuplicates::CmdClose_Click);
}

FrmDuplicates::~FrmDuplicates() = default;

bool FrmDuplicates::Refind()
{
    Guard g(Module, QStringLiteral("Refind(Function)"));
    // The job gets the book's reader connection text rather than the window's own connection
    // object.
    DuplicateJob job(g.value(8, [&] { return Book_.Xcon().ReaderConnectionText(); }));
    // Before the window is first shown, the progress window sits over the parent instead.
    QWidget* over = g.value(9, [&] { return isVisible() ? static_cast<QWidget*>(this) : parentWidget(); });
    // A cancelled or failed run returns here and leaves found_, changed_ and the list as they
    // were.
    if (!g.test(10, [&] { return FrmExportProgress::Run(job, over, Says); }))
        return false;
    // changed_ copies found_ before found_ is set, so the first successful search leaves it false
    // and each later one sets it true.
    g(11, [&] { changed_ = found_; });
    g(12, [&] { found_ = true; });
    g(13, [&] { LoadGroups(job.Groups()); });
    return g.test(14, [&] { return found_; });
}

void FrmDuplicates::LoadGroups(const std::vector<DuplicateGroup>& Groups)
{
    Guard g(Module, QStringLiteral("LoadGroups(Sub)"));
    // All groups' IDs are gathered first so readContacts can fetch them in a few batched
    // statements rather than one per group.
    std::vector<qint64> ids;
    for (const DuplicateGroup& group : Groups)
        g(8, [&] { ids.insert(ids.end(), group.IDs.begin(), group.IDs.end()); });
    const QHash<qint64, Shown> shown = g.value(9, [&] { return readContacts(Book_.Xcon(), ids); });
    g(10, [&] { ui->LstGroups->clear(); });
    qsizetype weak = 0;
    for (const DuplicateGroup& group : Groups)
        g(11, [&] {
            QStringList reasons;
            QStringList texts;
            // Reasons are listed once each but every shared value is shown; a group sharing two
            // numbers gets one number reason and both numbers.
            for (const DuplicateGroup::Shared& shared : group.Shares) {
                const QString reason = reasonText(shared.Why, group.Weak);
                if (!reasons.contains(reason))
                    reasons << reason;
                texts << DisplayText(QString::fromStdString(shared.Text));
            }
            auto* row = new QTreeWidgetItem(ui->LstGroups,
                                            {reasons.join(QStringLiteral("، ")), ContactsText.arg(group.IDs.size()),
                                             texts.join(QStringLiteral("، "))});
            // Zero marks a group row, so selecting it yields its children's IDs, not its own.
            row->setData(0, IDRole, qint64(0));
            row->setData(0, WeakRole, group.Weak);
            QFont bold = row->font(0);
            // Strong groups are bold and expanded; weak ones are plain, drawn in the disabled text
            // colour, and folded at 652.
            bold.setBold(!group.Weak);
            for (int column = 0; column < row->columnCount(); ++column) {
                row->setFont(column, bold);
                if (group.Weak)
                    row->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
            }
            // A contact's third column lists only the shared values whose sorted ID list contains
            // it; binary_search needs shared.IDs in ascending order.
            for (const qint64 id : group.IDs) {
                QStringList its;
                for (const DuplicateGroup::Shared& shared : group.Shares)
                    if (std::binary_search(shared.IDs.begin(), shared.IDs.end(), id))
                        its << DisplayText(QString::fromStdString(shared.Text));
                // A contact missing from shown gets an empty name and category.
                const Shown contact = shown.value(id);
                auto* child = new QTreeWidgetItem(
                    row, {DisplayText(contact.Name), DisplayText(contact.Category), its.join(QStringLiteral("، "))});
                child->setData(0, IDRole, id);
            }
            row->setExpanded(!group.Weak);
            weak += group.Weak ? 1 : 0;
        });
    g(12, [&] {
        // For 7 groups with 2 weak, the label counts 5 groups and adds the weak text with 2; no
        // groups gives NoneText.
        const qsizetype strong = qsizetype(Groups.size()) - weak;
        ui->LblFound->setText(Groups.empty() ? NoneText
                                             : FoundText.arg(strong) + (weak > 0 ? WeakText.arg(weak) : QString()));
    });
    // Making a strong first row current selects it, and the selection signal then enables Merge;
    // otherwise the handler is called directly so Merge reflects the cleared or weak-only list.
    g(13, [&] {
        QTreeWidgetItem* first = ui->LstGroups->topLevelItem(0);
        if (first && !first->data(0, WeakRole).toBool())
            ui->LstGroups->setCurrentItem(first);
        else
            LstGroups_SelectionChanged();
    });
}

// A group that is not weak, or two or more contacts of one group; else none.
QList<qint64> FrmDuplicates::ChosenIDs() const
{
    // Each selected item is mapped to its group row; a selection that touches two groups, or
    // nothing, yields no IDs.
    const QList<QTreeWidgetItem*> chosen = ui->LstGroups->selectedItems();
    std::set<QTreeWidgetItem*> groups;
    for (QTreeWidgetItem* item : chosen)
        groups.insert(item->parent() ? item->parent() : item);
    if (groups.size() != 1)
        return {};
    QTreeWidgetItem* group = *groups.begin();
    QList<qint64> ids;
    // A chosen group row takes all its children, even when some of them are also selected; two
    // selected children of one group give just those two IDs.
    if (chosen.contains(group)) {
        if (group->data(0, WeakRole).toBool())
            return {};
        for (int i = 0; i < group->childCount(); ++i)
            ids << group->child(i)->data(0, IDRole).toLongLong();
    } else {
        for (const QTreeWidgetItem* item : chosen)
            ids << item->data(0, IDRole).toLongLong();
    }
    std::sort(ids.begin(), ids.end());
    // One contact alone is not a merge: fewer than two IDs give an empty list, which also keeps
    // Merge disabled.
    return ids.size() >= 2 ? ids : QList<qint64>();
}

void FrmDuplicates::LstGroups_SelectionChanged()
{
    Guard g(Module, QStringLiteral("LstGroups_SelectionChanged(Sub)"));
    // Merge is enabled exactly when ChosenIDs would give a set.
    g(8, [&] { ui->CmdMerge->setEnabled(!ChosenIDs().isEmpty()); });
}

void FrmDuplicates::CmdMerge_Click()
{
    Guard g(Module, QStringLiteral("CmdMerge_Click(Sub)"));
    const QList<qint64> ids = g.value(8, [&] { return ChosenIDs(); });
    // The choice is computed again here rather than trusting the button's state.
    if (g.test(9, [&] { return !ids.isEmpty(); }))
        g(10, [&] { emit MergeAsked(ids); });
}

void FrmDuplicates::CmdClose_Click()
{
    Guard g(Module, QStringLiteral("CmdClose_Click(Sub)"));
    g(8, [&] { accept(); });
}
