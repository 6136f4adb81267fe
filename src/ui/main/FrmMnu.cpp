/*
 * Builds the two popup menus out of the actions of the designer form and sends each entry's
 * trigger to the main window. The contact menu takes New, Edit, Delete, Undo, Redo, History and
 * Duplicates; the tray menu takes the show-window entry, the settings, About and Exit.
 * SetMainWindow must be called before any entry other than About can be triggered, because main_
 * starts as null and each of those handlers calls through it. The two Set…Entries methods only
 * enable or disable the shared actions. The click handlers then run the main window's procedure
 * inside a Guard.
 */
#include "ui/main/FrmMnu.h"

#include "errors/Guard.h"
#include "ui/about/frmAbout.h"
#include "ui/common/PersianFonts.h"
#include "ui/main/FrmMain.h"
#include "ui_FrmMnu.h"

#include <QMenu>

namespace {

const QString Module = QStringLiteral("FrmMnu");

} // namespace

// The window is a fixed-size dialog that is never shown. The menus are its children, so they are
// destroyed with it.
FrmMnu::FrmMnu(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui_(std::make_unique<Ui::FrmMnu>())
    , MnuContact_(new QMenu(this))
    , MnuTray_(new QMenu(this))
{
    ui_->setupUi(this);
    setFont(PersianFonts::Font(QStringLiteral("Tahoma"), 8.25));
    // Menus are windows of their own and take no font from this one.
    MnuContact_->setFont(font());
    MnuTray_->setFont(font());
    // The separators get object names so that they can be found by name like the entries. The
    // order of the addAction calls is the order the entries appear in: New, Edit, line, Delete,
    // line, Undo, Redo, line, History, Duplicates.
    MnuContact_->setObjectName(QStringLiteral("MnuContact"));
    MnuContact_->setAccessibleName(QStringLiteral("منوي تماس"));
    MnuContact_->addAction(ui_->MnuNew);
    MnuContact_->addAction(ui_->MnuEdit);
    MnuContact_->addSeparator()->setObjectName(QStringLiteral("MnuLine"));
    MnuContact_->addAction(ui_->MnuDelete);
    MnuContact_->addSeparator()->setObjectName(QStringLiteral("MnuLine3"));
    MnuContact_->addAction(ui_->MnuUndo);
    MnuContact_->addAction(ui_->MnuRedo);
    MnuContact_->addSeparator()->setObjectName(QStringLiteral("MnuLine4"));
    MnuContact_->addAction(ui_->MnuHistory);
    MnuContact_->addAction(ui_->MnuDuplicates);
    MnuTray_->setObjectName(QStringLiteral("MnuTray"));
    MnuTray_->setAccessibleName(QStringLiteral("منوي دفترچه تلفن"));
    // The tray menu reads: show the window, settings, line, About, Exit.
    MnuTray_->addAction(ui_->MnuZaduzIrav);
    MnuTray_->addAction(ui_->MnuOptions);
    MnuTray_->addSeparator()->setObjectName(QStringLiteral("MnuLine2"));
    MnuTray_->addAction(ui_->MnuAbout);
    MnuTray_->addAction(ui_->MnuExit);

    // Each action is connected to a private handler here instead of to the main window directly,
    // because main_ is not yet set while the constructor runs.
    connect(ui_->MnuNew, &QAction::triggered, this, &FrmMnu::MnuNew_Click);
    connect(ui_->MnuEdit, &QAction::triggered, this, &FrmMnu::MnuEdit_Click);
    connect(ui_->MnuDelete, &QAction::triggered, this, &FrmMnu::MnuDelete_Click);
    connect(ui_->MnuUndo, &QAction::triggered, this, &FrmMnu::MnuUndo_Click);
    connect(ui_->MnuRedo, &QAction::triggered, this, &FrmMnu::MnuRedo_Click);
    connect(ui_->MnuHistory, &QAction::triggered, this, &FrmMnu::MnuHistory_Click);
    connect(ui_->MnuDuplicates, &QAction::triggered, this, &FrmMnu::MnuDuplicates_Click);
    connect(ui_->MnuZaduzIrav, &QAction::triggered, this, &FrmMnu::MnuZaduzIrav_Click);
    connect(ui_->MnuOptions, &QAction::triggered, this, &FrmMnu::MnuOptions_Click);
    connect(ui_->MnuAbout, &QAction::triggered, this, &FrmMnu::MnuAbout_Click);
    connect(ui_->MnuExit, &QAction::triggered, this, &FrmMnu::MnuExit_Click);
}

FrmMnu::~FrmMnu() = default;

// The pointer is only stored and not owned. It stays null until this call.
void FrmMnu::SetMainWindow(FrmMain* main)
{
    main_ = main;
}

// Enabling a QAction changes it in every menu that holds it. Here each of these actions sits in
// the contact menu only.
void FrmMnu::SetContactEntries(bool New, bool Edit, bool Delete)
{
    ui_->MnuNew->setEnabled(New);
    ui_->MnuEdit->setEnabled(Edit);
    ui_->MnuDelete->setEnabled(Delete);
}

// Called as the contact menu pops up, so the states match the book at that moment.
void FrmMnu::SetStepEntries(bool Undo, bool Redo, bool History, bool Duplicates)
{
    ui_->MnuUndo->setEnabled(Undo);
    ui_->MnuRedo->setEnabled(Redo);
    ui_->MnuHistory->setEnabled(History);
    ui_->MnuDuplicates->setEnabled(Duplicates);
}

// Every handler below follows the same pattern: a Guard named after the handler, then one step
// that calls the main window.
void FrmMnu::MnuNew_Click()
{
    Guard g(Module, QStringLiteral("MnuNew_Click(Sub)"));
    g(8, [&] { main_->MnuNew_Click(); });
}

void FrmMnu::MnuEdit_Click()
{
    Guard g(Module, QStringLiteral("MnuEdit_Click(Sub)"));
    g(8, [&] { main_->MnuEdit_Click(); });
}

void FrmMnu::MnuDelete_Click()
{
    Guard g(Module, QStringLiteral("MnuDelete_Click(Sub)"));
    g(8, [&] { main_->MnuDelete_Click(); });
}

void FrmMnu::MnuUndo_Click()
{
    Guard g(Module, QStringLiteral("MnuUndo_Click(Sub)"));
    g(8, [&] { main_->MnuUndo_Click(); });
}

void FrmMnu::MnuRedo_Click()
{
    Guard g(Module, QStringLiteral("MnuRedo_Click(Sub)"));
    g(8, [&] { main_->MnuRedo_Click(); });
}

void FrmMnu::MnuHistory_Click()
{
    Guard g(Module, QStringLiteral("MnuHistory_Click(Sub)"));
    g(8, [&] { main_->MnuHistory_Click(); });
}

void FrmMnu::MnuDuplicates_Click()
{
    Guard g(Module, QStringLiteral("MnuDuplicates_Click(Sub)"));
    g(8, [&] { main_->MnuDuplicates_Click(); });
}

// Shows the main window, even when it is hidden or minimised.
void FrmMnu::MnuZaduzIrav_Click()
{
    Guard g(Module, QStringLiteral("MnuZaduzIrav_Click(Sub)"));
    g(8, [&] { main_->ShowWindow(); });
}

void FrmMnu::MnuOptions_Click()
{
    Guard g(Module, QStringLiteral("MnuOptions_Click(Sub)"));
    g(8, [&] { main_->ShowSettings(); });
}

// The only entry that does not go through main_. The About window opens with no parent.
void FrmMnu::MnuAbout_Click()
{
    Guard g(Module, QStringLiteral("MnuAbout_Click(Sub)"));
    g(8, [&] { frmAbout::ShowSingle(nullptr); });
}

// close() sends a close event to the main window. Its closeEvent decides whether it really closes,
// for example after the exit question.
void FrmMnu::MnuExit_Click()
{
    Guard g(Module, QStringLiteral("MnuExit_Click(Sub)"));
    g(8, [&] { main_->close(); });
}
