/*
 * A settings dialog for categories, field titles with their alignment and active flag, the
 * database location with its backups, and a few program options kept in Settings. Each list is a
 * QStandardItemModel whose first column keeps a row key in KeyRole; SelectedKey reads that key
 * back to find the record. The categories and fields tabs enable their controls from small mode
 * tables, and CatAction remembers whether Save adds or renames. Backups are listed on a worker
 * thread, and a reading counter drops any listing that a later one has overtaken.
 */
#include "ui/settings/FrmSetting.h"

#include "backup/BackupJob.h"
#include "base/Failure.h"
#include "calendar/ClsConvertDate.h"
#include "errors/Guard.h"
#include "settings/Settings.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/PhoneBook.h"
#include "store/book/Recordset.h"
#include "store/engine/Schema.h"
#include "ui/common/CurrentItemTeller.h"
#include "ui/common/ModRtl.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui/datalink/FrmDataLink.h"
#include "ui/export/FrmExportProgress.h"
#include "ui_FrmSetting.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>

#include <array>
#include <limits>

// The pictures of the alignment buttons live in a resource of this static
// library, which must be registered by hand.
static void registerSettingsResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stays at file scope.
    Q_INIT_RESOURCE(settings);
}

namespace {

// Passed to every Guard together with the name of the method it guards.
const QString Module = QStringLiteral("FrmSetting");

const QString DataBaseTitle = QStringLiteral("اتصال به بانک");

const QString CatNameMissing = QStringLiteral("براي ادامه فيلد گروه را تکميل نماييد.");
const QString CatNameTaken =
    QStringLiteral("اين نام گروه در ليست گروه ها وجود دارد، براي ادامه يک نام ديگر انتخاب کنيد.");
const QString CatNotEmpty = QStringLiteral("شما قادر به حذف اين گروه نمي باشيد.");
const QString CatDeleteQuestion = QStringLiteral("آيا از حذف اين گروه مطمئن هستيد؟");
const QString CatDeleted = QStringLiteral("گروه با موفقيت حذف شد.");
const QString BackupDamaged = QStringLiteral("اين نسخه پشتيبان آسيب ديده است و بازگردانده نمي شود.");
const QString BackupsOnServer = QStringLiteral("از دفترچه تلفن روي سرور، خود سرور نسخه پشتيبان تهيه مي کند.");
const QString BackupsReading = QStringLiteral("در حال خواندن نسخه هاي پشتيبان ...");
const QString BackupsNone = QStringLiteral("هنوز نسخه پشتيباني تهيه نشده است.");
const QString RestoreTitle = QStringLiteral("بازگرداني نسخه پشتيبان");
// %1 is the selected backup's date text and %2 its contact count, both filled in CmdRestore_Click.
const QString RestoreQuestion = QStringLiteral("نسخه پشتيبان %1 با %2 مخاطب به جاي دفترچه تلفن کنوني قرار گيرد؟\n"
                                               "پيش از آن از دفترچه تلفن کنوني نسخه پشتيبان تهيه مي شود.");
const QString Restored = QStringLiteral("نسخه پشتيبان با %1 مخاطب بازگردانده شد.");
const QString DataBaseQuestion = QStringLiteral("آيا تغيير رشته اتصال به بانک ذخيره و اعمال شود؟");

// A row's key ("ID3", "Field12") is kept beside its first-column text.
constexpr int KeyRole = Qt::UserRole;

// The widths of the lists' columns, in pixels.
constexpr int CatIdWidth = 36;
constexpr int FieldNumberWidth = 50;

// The window's client area, in pixels.
constexpr int DesignedWidth = 361;
// The fixed size is this size, grown where needed to the layout's minimum size hint.
constexpr int DesignedHeight = 369;

// A text read as a whole number between min and max, as a conversion of the
// settings file's or a row key's text: anything else fails.
qint64 wholeNumber(const QString& text, qint64 min, qint64 max)
{
    // Blanks around the number are dropped first. Letters, empty text or a value past qint64 give
    // error 13, and a number outside min..max gives error 6; for example, " 300 " read with 0..255
    // fails with 6.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Failure(13, QStringLiteral("Type mismatch"));
    if (value < min || value > max)
        throw Failure(6, QStringLiteral("Overflow"));
    return value;
}

// A check box state stored as "0" (clear) or "1" (ticked).
// A backup's size in kilobytes, or in megabytes from ten of them.
QString sizeText(qint64 bytes)
{
    // Below 10 MiB the kilobytes are rounded up: 0 bytes gives 0, 1 gives 1, 1025 gives 2. From 10
    // MiB the megabytes are rounded to the nearest: 10,485,760 gives 10 and 11,010,048 (10.5 MiB)
    // gives 11.
    constexpr qint64 Kilobyte = 1024;
    if (bytes < 10 * Kilobyte * Kilobyte)
        return QStringLiteral("%1 کيلوبايت").arg((bytes + Kilobyte - 1) / Kilobyte);
    return QStringLiteral("%1 مگابايت").arg((bytes + Kilobyte * Kilobyte / 2) / (Kilobyte * Kilobyte));
}

// The text must first read as a qint16; of those values only 0 and 1 are states, and 2 or -1 gives
// error 380.
Qt::CheckState checkStateOf(const QString& text)
{
    switch (wholeNumber(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max())) {
    case 0: return Qt::Unchecked;
    case 1: return Qt::Checked;
    default: throw Failure(380, QStringLiteral("Invalid property value"));
    }
}

// What a mode of the categories tab lets the user do.
struct CatMode
{
    // One flag for whether the name box may be edited, then one for each of the five category
    // buttons.
    bool nameEditable, add, edit, remove, save, cancel;
};

// What a mode of the fields tab lets the user do.
struct FieldMode
{
    // One flag for whether the title box may be edited, then one each for the Edit, Save and
    // Cancel buttons, the active box and the three alignment buttons together.
    bool titleEditable, edit, save, cancel, active, align;
};

} // namespace

// The three models are children of the dialog, so they are deleted with it.
FrmSetting::FrmSetting(QWidget* parent, PhoneBook& DbConnection)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::FrmSetting>()),
      DbConnection(DbConnection), CatRows(new QStandardItemModel(0, 2, this)),
      FieldRows(new QStandardItemModel(0, 2, this)), BackupRows(new QStandardItemModel(0, 4, this))
{
    // Registered before setupUi so that the alignment buttons find their pictures when they are
    // built.
    registerSettingsResources();
    ui->setupUi(this);
    setFont(PersianFonts::DialogFont(8.25));

    CatRows->setHorizontalHeaderLabels({QStringLiteral("کد"), QStringLiteral("گروه")});
    ui->LstCatNames->setModel(CatRows);
    ui->LstCatNames->header()->resizeSection(0, CatIdWidth);
    FieldRows->setHorizontalHeaderLabels({QStringLiteral("فيلد ها"), QStringLiteral("عنوان")});
    ui->LstFields->setModel(FieldRows);
    ui->LstFields->header()->resizeSection(0, FieldNumberWidth);
    BackupRows->setHorizontalHeaderLabels(
        {QStringLiteral("تاريخ"), QStringLiteral("نوع"), QStringLiteral("مخاطب"), QStringLiteral("اندازه")});
    ui->LstBackups->setModel(BackupRows);
    // The date, the contacts and the size keep their whole width within the
    // tab; a long kind is shortened.
    ui->LstBackups->header()->setStretchLastSection(false);
    ui->LstBackups->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->LstBackups->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Columns cannot be dragged into another order, so column 0 always holds the key that
    // SelectedKey reads.
    for (QTreeView* list : {ui->LstCatNames, ui->LstFields, ui->LstBackups}) {
        list->header()->setSectionsMovable(false);
        CurrentItemTeller::Follow(list);
    }

    // As the default button, Apply is pressed by Enter.
    ui->CmdApply->setDefault(true);
    connect(ui->CmdApply, &QPushButton::clicked, this, &FrmSetting::CmdApply_Click);
    connect(ui->CmdClose, &QPushButton::clicked, this, &FrmSetting::CmdClose_Click);

    // A click on a row, or a row selected with the keyboard, shows that category.
    connect(ui->LstCatNames, &QTreeView::clicked, this, &FrmSetting::LstCatNames_Click);
    // A mouse click may raise both signals; LstCatNames_Click only sets the same text and mode
    // again, so running it twice does no harm.
    connect(ui->LstCatNames->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FrmSetting::LstCatNames_ItemClick);
    // The filter lets eventFilter see the name box's focus-in events, along with their reason.
    ui->TxtCatName->installEventFilter(this);
    connect(ui->CmdAddCat, &QPushButton::clicked, this, &FrmSetting::CmdAddCat_Click);
    connect(ui->CmdEditCat, &QPushButton::clicked, this, &FrmSetting::CmdEditCat_Click);
    connect(ui->CmdDeleteCat, &QPushButton::clicked, this, &FrmSetting::CmdDeleteCat_Click);
    connect(ui->CmdSaveCat, &QPushButton::clicked, this, &FrmSetting::CmdSaveCat_Click);
    connect(ui->CmdCancelCat, &QPushButton::clicked, this, &FrmSetting::CmdCancelCat_Click);

    connect(ui->LstFields, &QTreeView::clicked, this, &FrmSetting::LstFields_Click);
    connect(ui->LstFields->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FrmSetting::LstFields_ItemClick);
    connect(ui->CmdEditField, &QPushButton::clicked, this, &FrmSetting::CmdEditField_Click);
    // The buttons press and release each other in CmdAlign_Click.
    auto* alignments = new QButtonGroup(this);
    // With exclusive off, a click on the checked button would clear it; CmdAlign_Click then checks
    // exactly the clicked one. idClicked passes the ids 0 to 2 given here.
    alignments->setExclusive(false);
    for (int index = 0; index < 3; ++index)
        alignments->addButton(CmdAlign(index), index);
    connect(alignments, &QButtonGroup::idClicked, this, &FrmSetting::CmdAlign_Click);
    connect(ui->CmdSaveField, &QPushButton::clicked, this, &FrmSetting::CmdSaveField_Click);
    connect(ui->CmdCancelField, &QPushButton::clicked, this, &FrmSetting::CmdCancelField_Click);

    connect(ui->CmdDataBase, &QPushButton::clicked, this, &FrmSetting::CmdDataBase_Click);
    connect(ui->CmdRestore, &QPushButton::clicked, this, &FrmSetting::CmdRestore_Click);

    // Filling the window before fixing its size lets minimumSizeHint take the filled widgets into
    // account.
    Form_Load();
    setFixedSize(QSize(DesignedWidth, DesignedHeight).expandedTo(minimumSizeHint()));
}

FrmSetting::~FrmSetting() = default;

Connection& FrmSetting::Xcon() const
{
    return DbConnection.Xcon();
}

// The box is narrower than most connection texts: it shows their start, and
// its tooltip the whole text.
void FrmSetting::ShowConnectionText(const QString& Text)
{
    ui->TxtDataBase->setText(Text);
    // The cursor is moved to 0 so that the start of a long text is the part shown.
    ui->TxtDataBase->setCursorPosition(0);
    ui->TxtDataBase->setToolTip(Text);
}

QToolButton* FrmSetting::CmdAlign(int Index) const
{
    const std::array<QToolButton*, 3> buttons{ui->CmdAlign_0, ui->CmdAlign_1, ui->CmdAlign_2};
    // std::array::at throws std::out_of_range for an index outside 0..2.
    return buttons.at(Index);
}

// Gives the first selected row, or throws Failure 91 when nothing is selected. SelectedKey reads
// KeyRole from its column 0 (for example "ID3"), and SelectedText reads the display text of its
// column 1.
QModelIndex FrmSetting::SelectedRow(const QTreeView* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        throw Failure(91, QStringLiteral("Object variable or With block variable not set"));
    return rows.first();
}

QString FrmSetting::SelectedKey(const QTreeView* list)
{
    return SelectedRow(list).siblingAtColumn(0).data(KeyRole).toString();
}

QString FrmSetting::SelectedText(const QTreeView* list)
{
    return SelectedRow(list).siblingAtColumn(1).data().toString();
}

// ----- the window -----

void FrmSetting::Form_Load()
{
    Guard g(Module, QStringLiteral("Form_Load(Sub)"));
    const Settings& settings = Settings::program();
    // Both tabs start in View mode, with only Add enabled, before their lists are filled.
    g(8, [&] { FormCatAction(QStringLiteral("View")); });
    g(9, [&] { FormFieldAction(QStringLiteral("View")); });
    g(10, [&] { LstRefresh(); });
    g(11, [&] { SetRtlLayout(ui->LstFields); });
    g(12, [&] { SetRtlLayout(ui->LstCatNames); });
    g(13, [&] { LstRefreshField(); });
    g(14, [&] { ShowConnectionText(settings.databaseLocation()); });
    g(15, [&] { SetRtlLayout(ui->LstBackups); });
    g(16, [&] { LstRefreshBackups(); });
    // A missing or unreadable option leaves its box as it is.
    g.SkipErrors();
    // Start-with-session and exit-on-close are read as raw text and turned into states by
    // checkStateOf; the company name and the trash days come from typed getters.
    g(18, [&] { ui->ChkStartWindows->setCheckState(checkStateOf(settings.get(Settings::Key::StartWithSession))); });
    g(19, [&] { ui->TxtcompanyName->setText(settings.companyName()); });
    g(20, [&] { ui->ChkCloseProgram->setCheckState(checkStateOf(settings.get(Settings::Key::ExitOnClose))); });
    g(21, [&] { ui->TxtTrashDays->setValue(settings.trashDays()); });
}

void FrmSetting::CmdApply_Click()
{
    Guard g(Module, QStringLiteral("CmdApply_Click(Sub)"));
    Settings& settings = Settings::program();
    // All four options are written back each time; the window stays open.
    g(8, [&] { settings.setStartWithSession(ui->ChkStartWindows->isChecked()); });
    g(9, [&] { settings.setCompanyName(ui->TxtcompanyName->text()); });
    g(10, [&] { settings.setExitOnClose(ui->ChkCloseProgram->isChecked()); });
    g(11, [&] { settings.setTrashDays(ui->TxtTrashDays->value()); });
}

void FrmSetting::CmdClose_Click()
{
    Guard g(Module, QStringLiteral("CmdClose_Click(Sub)"));
    // The dialog is closed as accepted first, and then the main window is told to refresh.
    g(8, [&] { done(QDialog::Accepted); });
    g(9, [&] { emit MainWindowRefreshNeeded(); });
}

// Esc closes as "بستن" does; the title-bar close box only rejects.
void FrmSetting::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc is taken over; Esc with a modifier and every other key go on to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Guard g(Module, QStringLiteral("Form_KeyDown(Sub)"));
        g(8, [&] { ui->CmdClose->click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FrmSetting::eventFilter(QObject* watched, QEvent* event)
{
    // Only the name box's focus-in is looked at, and every event is still passed to
    // QDialog::eventFilter, so none is eaten here.
    if (watched == ui->TxtCatName && event->type() == QEvent::FocusIn)
        TxtCatName_GotFocus(static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason);
    return QDialog::eventFilter(watched, event);
}

// ----- categories -----

void FrmSetting::FormCatAction(const QString& ActKey)
{
    Guard g(Module, QStringLiteral("FormCatAction(Sub)"));
    // View enables only Add; Click adds Edit and Delete; New and Edit open the name box and enable
    // only Save and Cancel. An unknown key returns and leaves every control as it was.
    static const QHash<QString, CatMode> Modes{
        {QStringLiteral("View"), {false, true, false, false, false, false}},
        {QStringLiteral("Click"), {false, true, true, true, false, false}},
        {QStringLiteral("New"), {true, false, false, false, true, true}},
        {QStringLiteral("Edit"), {true, false, false, false, true, true}},
    };
    const auto mode = Modes.constFind(ActKey);
    if (mode == Modes.constEnd())
        return;
    g(8, [&] { ui->TxtCatName->setReadOnly(!mode->nameEditable); });
    g(9, [&] { ui->CmdAddCat->setEnabled(mode->add); });
    g(10, [&] { ui->CmdEditCat->setEnabled(mode->edit); });
    g(11, [&] { ui->CmdDeleteCat->setEnabled(mode->remove); });
    g(12, [&] { ui->CmdSaveCat->setEnabled(mode->save); });
    g(13, [&] { ui->CmdCancelCat->setEnabled(mode->cancel); });
}

void FrmSetting::LstRefresh()
{
    Guard g(Module, QStringLiteral("LstRefresh(Sub)"));
    ClsDataBase data;
    Recordset rows;
    // The rows are read first and the list is cleared after, whatever the read gave, so a failed
    // read leaves the list empty.
    g(8, [&] { data.GetAllCats(rows, Xcon()); });
    g(9, [&] { CatRows->removeRows(0, CatRows->rowCount()); });
    // A read that failed has been reported; it lists nothing.
    while (g.test(10, [&] { return rows.IsOpen() && !rows.EOF(); })) {
        g(11, [&] {
            const QString id = rows.Fields(Schema::ID).toString();
            auto* code = new QStandardItem(id);
            // A category with id 3 gets the key "ID3"; CmdDeleteCat_Click removes "ID" to get 3
            // back.
            code->setData(QStringLiteral("ID") + id, KeyRole);
            CatRows->appendRow({code, new QStandardItem(rows.Fields(Schema::CatName).toString())});
        });
        g(12, [&] { rows.MoveNext(); });
        if (g.Left())
            break;
    }
}

void FrmSetting::LstCatNames_Click()
{
    Guard g(Module, QStringLiteral("LstCatNames_Click(Sub)"));
    // An empty list has nothing to select, so the tab is left as it is.
    if (g.test(8, [&] { return CatRows->rowCount() == 0; }))
        return;
    // Ctrl with the click takes the selection away: with no category to
    // rename or delete, the tab is back in its mode of no selection.
    if (g.test(9, [&] { return !ui->LstCatNames->selectionModel()->hasSelection(); })) {
        g(10, [&] { FormCatAction(QStringLiteral("View")); });
        return;
    }
    // The name box takes the category text from column 1 of the selected row.
    g(11, [&] { ui->TxtCatName->setText(SelectedText(ui->LstCatNames)); });
    g(12, [&] { FormCatAction(QStringLiteral("Click")); });
}

// A row selected, or the selection taken away, with the keyboard is shown
// as a click.
void FrmSetting::LstCatNames_ItemClick(const QItemSelection& Selected)
{
    Guard g(Module, QStringLiteral("LstCatNames_ItemClick(Sub)"));
    // Selected holds only the rows newly selected; a change that only deselects is passed on only
    // when nothing at all stays selected.
    if (g.test(8, [&] { return !Selected.isEmpty() || !ui->LstCatNames->selectionModel()->hasSelection(); }))
        g(9, [&] { LstCatNames_Click(); });
}

void FrmSetting::TxtCatName_GotFocus(bool byMouse)
{
    Guard g(Module, QStringLiteral("TxtCatName_GotFocus(Sub)"));
    g(8, [&] { ui->TxtCatName->selectAll(); });
    // The click that gave the focus places the cursor after this; select
    // again once it has.
    if (g.test(9, [&] { return byMouse; }))
        g(10, [&] { QTimer::singleShot(0, ui->TxtCatName, &QLineEdit::selectAll); });
}

void FrmSetting::CmdAddCat_Click()
{
    Guard g(Module, QStringLiteral("CmdAddCat_Click(Sub)"));
    g(8, [&] { FormCatAction(QStringLiteral("New")); });
    // CatAction tells CmdSaveCat_Click to add; the box is cleared for the new name.
    g(9, [&] { CatAction = QStringLiteral("New"); });
    g(10, [&] { ui->TxtCatName->setFocus(); });
    g(11, [&] { ui->TxtCatName->clear(); });
}

void FrmSetting::CmdEditCat_Click()
{
    Guard g(Module, QStringLiteral("CmdEditCat_Click(Sub)"));
    g(8, [&] { FormCatAction(QStringLiteral("Edit")); });
    g(9, [&] { CatAction = QStringLiteral("Edit"); });
    // Unlike Add, Edit keeps the shown name in the box so it can be changed.
    g(10, [&] { ui->TxtCatName->setFocus(); });
}

void FrmSetting::CmdSaveCat_Click()
{
    Guard g(Module, QStringLiteral("CmdSaveCat_Click(Sub)"));
    ClsDataBase data;
    Recordset found;
    QString name;
    QString oldName;
    // A name of blanks only is refused with a message. The name saved at the next step is the text
    // as typed, with its blanks.
    if (g.test(8, [&] { return ui->TxtCatName->text().trimmed().isEmpty(); })) {
        g(9, [&] {
            MsgBox::Show(MsgBox::Refusal(CatNameMissing));
        });
        g(10, [&] { ui->TxtCatName->setFocus(); });
        return;
    }
    g(11, [&] { name = ui->TxtCatName->text(); });
    // When CheckFoundCategory returns true, nothing is saved and the box keeps the focus for
    // another name.
    if (g.test(12, [&] { return data.CheckFoundCategory(name, found, Xcon()); })) {
        g(13, [&] {
            MsgBox::Show(MsgBox::Refusal(CatNameTaken));
        });
        g(14, [&] { ui->TxtCatName->setFocus(); });
        return;
    }
    // From here a failing step is passed over: with no row selected the old
    // name stays empty.
    g.SkipErrors();
    // EditCategory is given the selected row's text as the name to replace.
    g(15, [&] { oldName = SelectedText(ui->LstCatNames); });
    // Only the branch that matches CatAction runs; any other value saves nothing and leaves the
    // mode as it is.
    if (g.test(16, [&] { return CatAction == u"New"; })) {
        g(17, [&] { data.AddCategory(name, Xcon()); });
        g(18, [&] { LstRefresh(); });
        g(19, [&] { FormCatAction(QStringLiteral("View")); });
    }
    if (g.test(20, [&] { return CatAction == u"Edit"; })) {
        g(21, [&] { data.EditCategory(name, oldName, Xcon()); });
        g(22, [&] { LstRefresh(); });
        g(23, [&] { FormCatAction(QStringLiteral("View")); });
    }
}

void FrmSetting::CmdCancelCat_Click()
{
    Guard g(Module, QStringLiteral("CmdCancelCat_Click(Sub)"));
    g(8, [&] { FormCatAction(QStringLiteral("View")); });
}

void FrmSetting::CmdDeleteCat_Click()
{
    Guard g(Module, QStringLiteral("CmdDeleteCat_Click(Sub)"));
    ClsDataBase data;
    qint64 id = 0;
    // The key "ID3" becomes "3" and then 3; the whole qint64 range is allowed.
    g(8, [&] {
        id = wholeNumber(SelectedKey(ui->LstCatNames).remove(QStringLiteral("ID")),
                         std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    });
    // A category that still holds contacts is never deleted.
    if (g.test(9, [&] { return data.CheckCatEmpty(id, Xcon()); })) {
        g(10, [&] { MsgBox::Show(MsgBox::Refusal(CatNotEmpty)); });
        return;
    }
    // The question comes only after that check, so a category that is refused is never asked
    // about.
    if (g.test(11, [&] {
            return MsgBox::Show(MsgBox::Confirmation(CatDeleteQuestion))
                == MsgBox::Answer::No;
        }))
        return;
    g(12, [&] { data.DeleteCategory(id, Xcon()); });
    g(13, [&] { MsgBox::Show(MsgBox::Success(CatDeleted)); });
    // View mode comes before the list is refreshed, because the deleted row's selection goes with
    // the refresh.
    g(14, [&] { FormCatAction(QStringLiteral("View")); });
    g(15, [&] { LstRefresh(); });
}

// ----- fields -----

void FrmSetting::FormFieldAction(const QString& ActKey)
{
    Guard g(Module, QStringLiteral("FormFieldAction(Sub)"));
    // View enables nothing; Click enables only Edit; Edit opens the title box and enables
    // everything except the Edit button.
    static const QHash<QString, FieldMode> Modes{
        {QStringLiteral("View"), {false, false, false, false, false, false}},
        {QStringLiteral("Click"), {false, true, false, false, false, false}},
        {QStringLiteral("Edit"), {true, false, true, true, true, true}},
    };
    const auto mode = Modes.constFind(ActKey);
    if (mode == Modes.constEnd())
        return;
    g(8, [&] { ui->TxtFieldName->setReadOnly(!mode->titleEditable); });
    g(9, [&] { ui->CmdEditField->setEnabled(mode->edit); });
    g(10, [&] { ui->CmdSaveField->setEnabled(mode->save); });
    g(11, [&] { ui->CmdCancelField->setEnabled(mode->cancel); });
    g(12, [&] { ui->ChkActive->setEnabled(mode->active); });
    g(13, [&] {
        for (int index = 0; index < 3; ++index)
            CmdAlign(index)->setEnabled(mode->align);
    });
}

void FrmSetting::LstRefreshField()
{
    Guard g(Module, QStringLiteral("LstRefreshField(Sub)"));
    QList<FieldDefinition> fields;
    g(8, [&] { FieldRows->removeRows(0, FieldRows->rowCount()); });
    g(9, [&] { fields = FieldDefinitions::Read(Xcon()); });
    // The rows come from Schema::FieldCount, numbered 1 and up, and row n takes its title from
    // index n-1 of the list read.
    for (int n = 1; n <= Schema::FieldCount && !g.Left(); ++n) {
        QStandardItem* title = nullptr;
        g(10, [&] {
            auto* number = new QStandardItem(Schema::Field(n));
            // The key is the number column's own text; LstFields_Click and CmdSaveField_Click
            // remove "Field" from it and read the rest as 0..255.
            number->setData(number->text(), KeyRole);
            title = new QStandardItem;
            FieldRows->appendRow({number, title});
        });
        // A read that failed has been reported; its titles stay empty.
        if (g.test(11, [&] { return title && !fields.isEmpty(); }))
            g(12, [&] { title->setText(fields.at(n - 1).Title); });
    }
}

void FrmSetting::LstFields_Click()
{
    Guard g(Module, QStringLiteral("LstFields_Click(Sub)"));
    FieldDefinition field;
    int n = 0;
    int code = -1;
    // Ctrl with the click takes the selection away: with no field to edit,
    // the tab is back in its mode of no selection and shows what it showed.
    if (g.test(8, [&] { return !ui->LstFields->selectionModel()->hasSelection(); })) {
        g(9, [&] { FormFieldAction(QStringLiteral("View")); });
        return;
    }
    // For the key "Field12", n is 12, and the definition comes from index 11; QList::value gives a
    // default FieldDefinition for an index out of range, such as -1 when n is 0.
    g(10, [&] { n = int(wholeNumber(SelectedKey(ui->LstFields).remove(QStringLiteral("Field")), 0, 255)); });
    // A read that failed has been reported; the field then shows empty.
    g(11, [&] { field = FieldDefinitions::Read(Xcon()).value(n - 1); });
    g(12, [&] { ui->TxtFieldName->setText(field.Title); });
    g(13, [&] { ui->ChkActive->setChecked(field.Active); });
    g(14, [&] { code = field.Align; });
    // Another code leaves the buttons as the last field had them.
    if (g.test(15, [&] { return code >= 0 && code <= 2; }))
        g(16, [&] { CmdAlign_Click(code); });
    // Click mode is set last, after the controls show the selected field.
    g(17, [&] { FormFieldAction(QStringLiteral("Click")); });
}

// A row selected, or the selection taken away, with the keyboard is shown
// as a click.
void FrmSetting::LstFields_ItemClick(const QItemSelection& Selected)
{
    Guard g(Module, QStringLiteral("LstFields_ItemClick(Sub)"));
    if (g.test(8, [&] { return !Selected.isEmpty() || !ui->LstFields->selectionModel()->hasSelection(); }))
        g(9, [&] { LstFields_Click(); });
}

// Unguarded: FormFieldAction reports its own failures.
void FrmSetting::CmdEditField_Click()
{
    FormFieldAction(QStringLiteral("Edit"));
}

void FrmSetting::CmdAlign_Click(int Index)
{
    Guard g(Module, QStringLiteral("CmdAlign_Click(Sub)"));
    // Only the button at Index stays checked; an Index outside 0..2 clears all three.
    g(8, [&] {
        for (int index = 0; index < 3; ++index)
            CmdAlign(index)->setChecked(index == Index);
    });
}

void FrmSetting::CmdSaveField_Click()
{
    Guard g(Module, QStringLiteral("CmdSaveField_Click(Sub)"));
    ClsDataBase data;
    quint8 align = 0;
    quint8 n = 0;
    // The first checked button gives the alignment; with none checked it stays 0.
    g(8, [&] {
        for (int index = 0; index < 3; ++index) {
            if (CmdAlign(index)->isChecked()) {
                align = quint8(index);
                break;
            }
        }
    });
    // A blank title only moves the focus back to the box, with no message.
    if (g.test(9, [&] { return ui->TxtFieldName->text().trimmed().isEmpty(); })) {
        g(10, [&] { ui->TxtFieldName->setFocus(); });
        return;
    }
    // The field number comes from the row key and must fit 0..255, the range of quint8.
    g(11, [&] { n = quint8(wholeNumber(SelectedKey(ui->LstFields).remove(QStringLiteral("Field")), 0, 255)); });
    // The title is saved as typed, together with the number, the alignment and the active box.
    g(12, [&] { data.EditFields(ui->TxtFieldName->text(), n, align, ui->ChkActive->isChecked(), Xcon()); });
    g(13, [&] { FormFieldAction(QStringLiteral("View")); });
    // The list is rebuilt from the database, so it shows the titles as saved.
    g(14, [&] { LstRefreshField(); });
}

void FrmSetting::CmdCancelField_Click()
{
    Guard g(Module, QStringLiteral("CmdCancelField_Click(Sub)"));
    g(8, [&] { FormFieldAction(QStringLiteral("View")); });
}

// ----- database location -----

void FrmSetting::CmdDataBase_Click()
{
    Guard g(Module, QStringLiteral("CmdDataBase_Click(Sub)"));
    QString chosen;
    // The connection dialog accepts only a phone book; cancelling it gives
    // no text.
    g.SkipErrors();
    // If the prompt gives nothing, chosen stays empty, and the next check returns quietly.
    g(8, [&] { chosen = FrmDataLink::PromptNew(this); });
    g.Arm();
    if (g.test(9, [&] { return chosen.trimmed().isEmpty(); }))
        return;
    if (g.test(10, [&] {
            return MsgBox::Show({.text = DataBaseQuestion,
                                 .title = DataBaseTitle,
                                 .buttons = MsgBox::Buttons::YesNo,
                                 .icon = MsgBox::Icon::Question})
                == MsgBox::Answer::No;
        }))
        return;
    // The text is shown and saved first; the connection is then renewed and opened on it, and the
    // backups are listed for the new book.
    g(11, [&] { ShowConnectionText(chosen); });
    g(12, [&] { Settings::program().setDatabaseLocation(chosen); });
    g(13, [&] { DbConnection.Renew(); });
    g(14, [&] { DbConnection.Open(chosen); });
    g(15, [&] { LstRefreshBackups(); });
}

// The copies are read and checked off the window's thread (at a million
// contacts each takes a second or more); the list shows them when all are
// read, and only the latest reading is shown.
void FrmSetting::LstRefreshBackups()
{
    Guard g(Module, QStringLiteral("LstRefreshBackups(Sub)"));
    g(8, [&] { BackupRows->removeRows(0, BackupRows->rowCount()); });
    g(9, [&] { ui->CmdRestore->setEnabled(false); });
    // An empty optional from BookBackups::Of shows the server text and leaves Restore disabled.
    std::optional<BookBackups> backups = g.value(10, [&] { return BookBackups::Of(Xcon().ConnectionText()); });
    if (g.test(11, [&] { return !backups; })) {
        g(12, [&] { ui->LblBackups->setText(BackupsOnServer); });
        return;
    }
    g(13, [&] { ui->LblBackups->setText(BackupsReading); });
    g(14, [&] {
        // Each call takes a new number. If calls 1 and 2 are both reading and 1 finishes last, its
        // number is not the current 2, so only the list from call 2 is shown.
        const int reading = ++BackupsReadings;
        // The list is shared between the thread's lambda and the finished handler; it is written
        // on the thread and read only after finished.
        auto listed = std::make_shared<QList<BookBackups::Backup>>();
        QThread* thread = QThread::create([backups = std::move(*backups), listed] { *listed = backups.List(); });
        // The thread object deletes itself once its work has ended.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // With the window as its context, the handler runs on the window's thread and is dropped
        // if the window is destroyed first.
        connect(thread, &QThread::finished, this, [this, reading, listed] {
            Guard g(Module, QStringLiteral("Listing_Finished(Sub)"));
            if (g.test(8, [&] { return reading == BackupsReadings; }))
                g(9, [&] { ShowBackups(*listed); });
        });
        thread->start(QThread::LowPriority);
    });
}

void FrmSetting::ShowBackups(const QList<BookBackups::Backup>& Listed)
{
    Guard g(Module, QStringLiteral("ShowBackups(Sub)"));
    for (const BookBackups::Backup& backup : Listed) {
        g(8, [&] {
            static const QHash<QString, QString> kinds{{QString(), QStringLiteral("روزانه")},
                                                       {QStringLiteral("import"), QStringLiteral("پيش از وارد کردن")},
                                                       {QStringLiteral("restore"), QStringLiteral("پيش از بازگرداني")},
                                                       {QStringLiteral("migration"), QStringLiteral("پيش از به روز کردن")}};
            // The date column shows the Jalali date of Made followed by its time as HH:mm.
            auto* date = new QStandardItem(ClsConvertDate().Mi2Sh(backup.Made.date(), false) + QLatin1Char(' ')
                                           + backup.Made.toString(QStringLiteral("HH:mm")));
            // The backup's path is kept as the row key, for CmdRestore_Click.
            date->setData(backup.Path, KeyRole);
            auto* contacts =
                new QStandardItem(backup.Contacts ? QString::number(*backup.Contacts) : QStringLiteral("آسيب ديده"));
            // An empty operation maps to the daily kind, and an unknown operation is shown as its
            // own text.
            BackupRows->appendRow({date, new QStandardItem(kinds.value(backup.Operation, backup.Operation)), contacts,
                                   new QStandardItem(sizeText(backup.Size))});
        });
    }
    // The label is cleared once rows exist; it shows the none-yet text only for an empty listing.
    g(9, [&] { ui->LblBackups->setText(Listed.isEmpty() ? BackupsNone : QString()); });
    g(10, [&] { ui->CmdRestore->setEnabled(!Listed.isEmpty()); });
}

void FrmSetting::CmdRestore_Click()
{
    Guard g(Module, QStringLiteral("CmdRestore_Click(Sub)"));
    // With no backup selected, the button does nothing.
    if (g.test(8, [&] { return ui->LstBackups->selectionModel()->selectedRows().isEmpty(); }))
        return;
    const QString file = g.value(9, [&] { return SelectedKey(ui->LstBackups); });
    // The shown date text, read from column 0, goes into the question.
    const QString when = g.value(10, [&] { return SelectedRow(ui->LstBackups).siblingAtColumn(0).data().toString(); });
    // Read again: the copy may have been damaged since the list was made.
    const std::optional<qint64> contacts = g.value(11, [&] {
        // A Failure from ContactsOf becomes an empty optional, so a damaged copy gets its own
        // message rather than failing the step.
        try {
            return std::optional<qint64>(BookBackups::ContactsOf(file));
        } catch (const Failure&) {
            return std::optional<qint64>();
        }
    });
    if (g.test(12, [&] { return !contacts; })) {
        g(13, [&] { MsgBox::Show(MsgBox::Refusal(BackupDamaged)); });
        return;
    }
    if (g.test(14, [&] {
            return MsgBox::Show({.text = RestoreQuestion.arg(when).arg(*contacts),
                                 .title = RestoreTitle,
                                 .buttons = MsgBox::Buttons::YesNo,
                                 .icon = MsgBox::Icon::Question})
                == MsgBox::Answer::No;
        }))
        return;
    // The connection text is read before Renew; the same text finds the backups and reopens the
    // book afterwards.
    const QString text = g.value(15, [&] { return Xcon().ConnectionText(); });
    // The program lets the book go while its file is replaced, and opens it
    // again whether the restore was done or not.
    g(16, [&] { DbConnection.Renew(); });
    g(17, [&] {
        static const FrmExportProgress::Texts Says{.Title = RestoreTitle,
                                                   .Working = QStringLiteral("در حال بازگرداني نسخه پشتيبان ..."),
                                                   .Bar = QStringLiteral("پيشرفت بازگرداني")};
        // The job restores the selected file through the backups of the text read before Renew.
        BackupJob job([&] { BookBackups::Of(text)->Restore(file); });
        // The book is opened again on both paths: after a throw it is reopened before the
        // exception is rethrown.
        try {
            FrmExportProgress::Run(job, this, Says);
        } catch (...) {
            DbConnection.Open(text);
            throw;
        }
        DbConnection.Open(text);
    });
    // The list is read again after the restore, and then the count read before the restore is
    // reported.
    g(18, [&] { LstRefreshBackups(); });
    g(19, [&] { MsgBox::Show(MsgBox::Success(Restored.arg(*contacts))); });
}
