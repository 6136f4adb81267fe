#include "ui/main/FrmMain.h"

#include "base/AppInfo.h"
#include "base/Failure.h"
#include "calendar/ClsConvertDate.h"
#include "desktop/ModRegistery.h"
#include "errors/Guard.h"
#include "formats/csv/ContactExport.h"
#include "search/CategoryContacts.h"
#include "search/ContactSearch.h"
#include "settings/Settings.h"
#include "store/book/ClsDataBase.h"
#include "store/book/PhoneBook.h"
#include "store/book/Trash.h"
#include "store/book/UndoList.h"
#include "store/engine/DataErrors.h"
#include "store/engine/Schema.h"
#include "ui/about/frmAbout.h"
#include "ui/common/ModTransParent.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"
#include "ui/common/Twips.h"
#include "ui/duplicates/FrmDuplicates.h"
#include "ui/export/ExportContacts.h"
#include "ui/history/FrmHistory.h"
#include "ui/import/ImportContacts.h"
#include "ui/main/ContactListModel.h"
#include "ui/main/FrmMnu.h"
#include "ui/main/HotSpot.h"
#include "ui/main/OtherDesks.h"
#include "ui/merge/FrmMerge.h"
#include "ui/print/PrintPhoneList.h"
#include "ui/settings/FrmSetting.h"
#include "ui/trash/FrmTrash.h"
#include "ui/vcard/VCardContacts.h"
#include "ui_FrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <utility>

namespace {

const QString Module = QStringLiteral("FrmMain");
const QString View = QStringLiteral("View");
const QString None = QStringLiteral("None");
// The search of a shared phone book could not reach the server.
const QString ServerLostText = QStringLiteral("ارتباط با سرور دفترچه تلفن قطع شده است. با پاسخ دوباره سرور، برنامه خود "
                                              "به آن وصل مي شود و فهرست را به روز مي کند.");

constexpr QRgb ColourKey = qRgb(0, 255, 0);
// The banner: box width, step per tick and the message's top, in twips.
constexpr int BannerWidth = 2055;
constexpr int BannerStep = 6;
constexpr int BannerTop = 20;
// The E and Z keys whatever the keyboard layout (X11 and Wayland key codes).
constexpr quint32 ScanCodeE = 26;
constexpr quint32 ScanCodeZ = 52;
// The category box's last entry, which opens the trash; marked by its data,
// so that a category of the same name is still a category.
const QString TrashEntry = QStringLiteral("سطل زباله");
constexpr int TrashRole = Qt::UserRole;

QString productTitle()
{
    return QStringLiteral("نرم افزار دفترچه تلفن کلواد ") + AppInfo::VersionText(AppInfo::VersionParts::MajorMinor);
}

QString storedCompanyName()
{
    return Settings::program().companyName();
}

} // namespace

// The pictures are compiled into this library, which the linker would
// otherwise leave out.
static void loadArtwork()
{
    Q_INIT_RESOURCE(artwork);
}

FrmMain::FrmMain(FrmMnu& Menus, PhoneBook& Book, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui_(std::make_unique<Ui::FrmMain>())
    , Menus_(Menus)
    , Book_(Book)
    , Contacts_(new ContactListModel(this))
    , TrayIcon_(new QSystemTrayIcon(this))
    , TmrChangeDate_(new QTimer(this))
    , TmrMessage_(new QTimer(this))
    , OtherDesks_(new OtherDesks(Book, [this] { return !ui_->Editor->ContactAction().isEmpty(); }, this))
{
    loadArtwork();
    ui_->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/artwork/PhoneBook.svg")));
    TrayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon_->setIcon(windowIcon());
    TmrChangeDate_->setObjectName(QStringLiteral("TmrChangeDate"));
    TmrMessage_->setObjectName(QStringLiteral("TmrMessage"));
    TmrChangeDate_->setInterval(500);
    TmrMessage_->setInterval(10);

    QTreeView* list = ui_->LstNames;
    list->setModel(Contacts_);
    list->setItemDelegate(new ReadingOrderDelegate(list));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsMovable(false);
    list->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    ReadingOrder::Follow(ui_->TxtSearch);
    ui_->LblSupport->setText(QStringLiteral("پشتيباني : ") + AppInfo::SupportMail);

    SetFonts();
    SetAccessibleNames();
    ui_->LblSupport->adjustSize();
    LineUpLinks();
    ui_->TxtSearch->setPlaceholderText(QStringLiteral("جستجو"));
    ui_->Editor->Attach(*this, Book_);
    ui_->LblSupport->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    LoadBackground();
    ConnectEvents();
    Form_Load();
    TrayIcon_->show();
    TmrChangeDate_->start();
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

FrmMain::~FrmMain() = default;

ContactEditor* FrmMain::Editor() const
{
    return ui_->Editor;
}

// The background picture at the screen's pixel ratio, with the web address
// on its plate under the captionless web-site hot spot.
void FrmMain::LoadBackground()
{
    const qreal ratio = devicePixelRatioF();
    Background_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    Background_.fill(Qt::transparent);
    QSvgRenderer artwork(QStringLiteral(":/artwork/FrmMain.svg"));
    QPainter painter(&Background_);
    artwork.render(&painter);
    painter.scale(ratio, ratio);
    painter.setFont(PersianFonts::Font(QStringLiteral("Tahoma"), 7.5));
    painter.setPen(QColor(0x1d, 0x5c, 0x8a));
    painter.drawText(QRectF(104, 64, 85, 17), Qt::AlignCenter, AppInfo::WebSite);
    painter.end();
    Background_.setDevicePixelRatio(ratio);
}

void FrmMain::SetFonts()
{
    setFont(PersianFonts::Font(QStringLiteral("Tahoma"), 8.25));
    ui_->LabelDate->setFont(PersianFonts::Font(QStringLiteral("Tahoma"), 8.25, true));
    ui_->PicAnimat->setFont(PersianFonts::Font(QStringLiteral("B Homa"), 12));
    ui_->LblCompanyName->setFont(PersianFonts::Font(QStringLiteral("IranNastaliq"), 18));
}

// The links over the list (export, import, vCard, print) stand in one row
// over the list's width, each as wide as its text, evenly apart; when their
// texts do not fit with a small gap, their font is made a little smaller.
void FrmMain::LineUpLinks()
{
    constexpr int MinGap = 7;
    constexpr int MaxGap = 14;
    const QList<QLabel*> links{ui_->Label1, ui_->LblImport, ui_->LblVCard, ui_->LblPrint};
    const QRect list = ui_->LstNames->geometry();
    const auto textWidth = [&] {
        int width = 0;
        for (QLabel* link : links) {
            link->adjustSize();
            width += link->width();
        }
        return width;
    };
    int width = textWidth();
    while (width + MinGap * (links.size() - 1) > list.width() && links.first()->font().pointSizeF() > 7) {
        for (QLabel* link : links) {
            QFont smaller = link->font();
            smaller.setPointSizeF(smaller.pointSizeF() - 0.5);
            link->setFont(smaller);
        }
        width = textWidth();
    }
    const int gap = qBound(MinGap, int((list.width() - width) / (links.size() - 1)), MaxGap);
    int x = list.right() + 1 - width - gap * int(links.size() - 1);
    for (QLabel* link : links) {
        link->move(x, link->y());
        x += link->width() + gap;
    }
}

// What screen readers say for each control. A field box and its title say
// the field's title.
void FrmMain::SetAccessibleNames()
{
    const std::pair<QWidget*, QString> names[] = {
        {this, productTitle()},
        {ui_->TxtSearch, QStringLiteral("جستجو")},
        {ui_->CboCategory, QStringLiteral("دسته بندي")},
        {ui_->LstNames, QStringLiteral("فهرست تماس ها")},
        {ui_->Label1, ui_->Label1->text()},
        {ui_->LblImport, QStringLiteral("وارد کردن مخاطبين از فايل")},
        {ui_->LblVCard, QStringLiteral("vCard (وارد کردن و صادر کردن)")},
        {ui_->LblPrint, QStringLiteral("چاپ فهرست تلفن")},
        {ui_->LblHide, ui_->LblHide->toolTip()},
        {ui_->LblSettings, ui_->LblSettings->toolTip()},
        {ui_->RunSite, QStringLiteral("سايت اينترنتي")},
        {ui_->LblSupport, ui_->LblSupport->text()},
        {ui_->picbuttom, QStringLiteral("نوار پيام")},
        {ui_->PicAnimat, QStringLiteral("پيام تبليغاتي")},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(name);
    // On Linux a combo box gives screen readers its entry as its name and is
    // named by the label whose buddy it is. The window's picture draws no
    // label beside the category box, so a hidden one names it (and the entry,
    // CboCategory_Click).
    CategoryTitle_ = new QLabel(ui_->CboCategory->parentWidget());
    CategoryTitle_->setObjectName(QStringLiteral("LblCategory"));
    CategoryTitle_->setBuddy(ui_->CboCategory);
    CategoryTitle_->hide();
    // Labels whose text is what they tell keep it as their name, so that a
    // screen reader reads the date and the company, and say what they are.
    const std::pair<QWidget*, QString> descriptions[] = {
        {ui_->LabelDate, QStringLiteral("تاريخ امروز")},
        {ui_->LblCompanyName, QStringLiteral("نام شرکت")},
    };
    for (const auto& [widget, description] : descriptions)
        widget->setAccessibleDescription(description);
}

void FrmMain::ConnectEvents()
{
    // Sees every key press first: the window's key preview.
    qApp->installEventFilter(this);
    // Every choice from the box lists its category, also the one it shows
    // already (after a search, for instance).
    connect(ui_->CboCategory, &QComboBox::activated, this, &FrmMain::CboCategory_Click);
    connect(ui_->TxtSearch, &QLineEdit::textChanged, this, &FrmMain::TxtSearch_Change);
    ContactEditor* editor = ui_->Editor;
    connect(ui_->LstNames, &QAbstractItemView::clicked, editor, &ContactEditor::LstNames_ItemClick);
    connect(ui_->LstNames->selectionModel(), &QItemSelectionModel::currentChanged, editor,
            [editor](const QModelIndex& current) {
                if (current.isValid())
                    editor->LstNames_ItemClick();
            });
    connect(ui_->LstNames, &QWidget::customContextMenuRequested, this, &FrmMain::LstNames_ContextMenu);
    connect(ui_->PicAnimat, &BannerBox::clicked, this, &FrmMain::PicAnimat_Click);
    connect(ui_->LblHide, &HotSpot::clicked, this, &FrmMain::LblHide_Click);
    connect(ui_->LblSettings, &HotSpot::clicked, this, &FrmMain::LblSettings_Click);
    connect(ui_->RunSite, &HotSpot::clicked, this, &FrmMain::RunSite_Click);
    connect(ui_->LblSupport, &HotSpot::clicked, this, &FrmMain::LblSupport_Click);
    connect(ui_->Label1, &HotSpot::clicked, this, &FrmMain::Label1_Click);
    connect(ui_->LblImport, &HotSpot::clicked, this, &FrmMain::LblImport_Click);
    connect(ui_->LblVCard, &HotSpot::clicked, this, &FrmMain::LblVCard_Click);
    connect(ui_->LblPrint, &HotSpot::clicked, this, &FrmMain::LblPrint_Click);
    connect(TrayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            TrayIcon_Click();
        else if (reason == QSystemTrayIcon::Context)
            TrayIcon_MouseUp();
    });
    connect(TmrChangeDate_, &QTimer::timeout, this, &FrmMain::TmrChangeDate_Timer);
    connect(TmrMessage_, &QTimer::timeout, this, &FrmMain::TmrMessage_Timer);
    connect(OtherDesks_, &OtherDesks::ContactsStale, this, &FrmMain::ReadListAgain);
    connect(OtherDesks_, &OtherDesks::DefinitionsStale, this, &FrmMain::SettingsClosed);
    connect(&Book_, &PhoneBook::Reopened, this, [this] {
        Guard g(Module, QStringLiteral("Book_Reopened(Sub)"));
        g(8, [&] { ShowReadOnly(); });
    });
    // A category's rows not all read yet keep a read open on the book, which
    // would hold up an import's commit: the list lets it go meanwhile.
    connect(&Book_, &PhoneBook::OwnWriteStarting, this, [this] {
        Guard g(Module, QStringLiteral("Book_OwnWriteStarting(Sub)"));
        if (g.test(8, [&] { return Contacts_->canFetchMore(QModelIndex()); })) {
            g(9, [&] { Contacts_->Clear(); });
            g(10, [&] { listLetGo_ = true; });
        }
    });
    connect(&Book_, &PhoneBook::OwnWriteEnded, this, [this] {
        Guard g(Module, QStringLiteral("Book_OwnWriteEnded(Sub)"));
        if (g.test(8, [&] { return std::exchange(listLetGo_, false); }))
            g(9, [&] { LstNameload(); });
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        Guard g(Module, QStringLiteral("Form_SessionEnd(Sub)"));
        if (g.test(8, [&] { return manager.allowsInteraction(); }) && g.test(9, [&] { return !close(); }))
            g(10, [&] { manager.cancel(); });
        g(11, [&] { manager.release(); });
    });
}

void FrmMain::Form_Load()
{
    Guard g(Module, QStringLiteral("Form_Load(Sub)"));
    g(8, [&] { ModTransParent::SetTransparent(this, Background_, ColourKey); });
    g(9, [&] { AddLstColumn(); });
    g(10, [&] { LoadCboCategory(); });
    g(11, [&] { ui_->Editor->LoadFieldsObject(); });
    g(12, [&] { ui_->Editor->TellFieldsAction(None); });
    g(13, [&] { TrayIcon_->setToolTip(productTitle()); });
    g(14, [&] { setWindowTitle(productTitle()); });
    g(15, [&] { ui_->LblCompanyName->setText(storedCompanyName()); });
    g(16, [&] { ShowReadOnly(); });
    // The trash forgets what was deleted longer ago than the settings keep it.
    if (g.test(17, [&] { return Book_.IsOpen() && !readOnly_; }))
        g(18, [&] { Trash::Purge(Book_.Xcon(), Settings::program().trashDays()); });
}

void FrmMain::ShowReadOnly()
{
    readOnly_ = Book_.IsOpen() && Book_.Xcon().ReadOnly();
    const QString reason = readOnly_ ? Book_.Xcon().ReadOnlyReason() : QString();
    // One line under the company name: the reason cut short to fit, whole in
    // its tooltip and for screen readers.
    ui_->LblReadOnly->setText(
        ui_->LblReadOnly->fontMetrics().elidedText(reason, Qt::ElideRight, ui_->LblReadOnly->width()));
    ui_->LblReadOnly->setToolTip(reason);
    ui_->LblReadOnly->setAccessibleName(reason);
    ui_->LblReadOnly->setVisible(readOnly_);
    ui_->LblImport->setEnabled(!readOnly_);
    ui_->LblImport->setToolTip(reason);
    setWindowTitle(readOnly_ ? productTitle() + QStringLiteral(" (فقط خواندني)") : productTitle());
    if (ContactAction().isEmpty())
        ui_->Editor->TellFieldsAction(None);
}

// ---- the list and the category box -------------------------------------

void FrmMain::AddLstColumn()
{
    Guard g(Module, QStringLiteral("AddLstColumn(Sub)"));
    g(8, [&] { Contacts_->SetColumnTitle(QStringLiteral("نام و نام خانوادگي")); });
    g(9, [&] { ui_->LstNames->header()->setMinimumSectionSize(Twips::ToPixels(2310)); });
}

void FrmMain::LoadCboCategory()
{
    Guard g(Module, QStringLiteral("LoadCboCategory(Sub)"));
    ClsDataBase db;
    Recordset rs;
    QComboBox* box = ui_->CboCategory;
    g(8, [&] { db.GetAllCats(rs, Book_.Xcon()); });
    {
        const QSignalBlocker quiet(box);
        g(9, [&] { box->clear(); });
        g(10, [&] { box->addItem(ContactExport::AllCategories); });
        while (rs.IsOpen() && g.value(11, [&] { return !rs.EOF(); })) {
            g(12, [&] { box->addItem(rs.Fields(Schema::CatName).toString()); });
            if (!g.value(13, [&] {
                    rs.MoveNext();
                    return true;
                }))
                break;
        }
        g(14, [&] { box->insertSeparator(box->count()); });
        g(15, [&] { box->addItem(TrashEntry, true); });
        g(16, [&] { box->setCurrentIndex(0); });
    }
    g(17, [&] { CboCategory_Click(); });
}

void FrmMain::CboCategory_Click()
{
    Guard g(Module, QStringLiteral("CboCategory_Click(Sub)"));
    if (g.test(8, [&] { return ui_->CboCategory->currentData(TrashRole).toBool(); })) {
        g(9, [&] { ShowTrash(); });
        return;
    }
    g(10, [&] { shownCategory_ = ui_->CboCategory->currentIndex(); });
    g(11, [&] { LstNameload(); });
    // A screen reader with Qt 6.4 reads the box's label but not its entry.
    g(12, [&] {
        CategoryTitle_->setText(ui_->CboCategory->accessibleName() + QStringLiteral(": ")
                                + ui_->CboCategory->currentText());
    });
}

void FrmMain::LstNameload()
{
    Guard g(Module, QStringLiteral("LstNameload(Sub)"));
    ClsDataBase db;
    ContactHits contacts;
    const QString category = ui_->CboCategory->currentText();
    Awaited_ = 0;
    // The rows are about to be replaced: none stays selected meanwhile.
    g(8, [&] { ui_->LstNames->clearSelection(); });
    if (g.test(9, [&] { return category == ContactExport::AllCategories; })) {
        g(10, [&] { Awaited_ = Search().ShowAll(); });
        return;
    }
    qint64 id = 0;
    g(11, [&] { id = db.GetCatID(category, Book_.Xcon()); });
    g(12, [&] { contacts = CategoryContacts::Read(id, Book_.Xcon()); });
    // A search still under way would replace the category's contacts.
    if (Search_)
        g(13, [&] { Search_->Cancel(); });
    g(14, [&] { Contacts_->Clear(); });
    g(15, [&] { Contacts_->Load(contacts); });
}

void FrmMain::ShowTrash()
{
    Guard g(Module, QStringLiteral("ShowTrash(Sub)"));
    g(8, [&] { ui_->CboCategory->setCurrentIndex(shownCategory_); });
    FrmTrash trash(Book_, this);
    g(9, [&] { trash.exec(); });
    if (g.test(10, [&] { return trash.Restored(); }))
        g(11, [&] { ReadListAgain(); });
}

void FrmMain::ReadListAgain()
{
    Guard g(Module, QStringLiteral("ReadListAgain(Sub)"));
    if (g.test(8, [&] { return !ui_->TxtSearch->text().isEmpty(); }))
        g(9, [&] { TxtSearch_Change(); });
    else
        g(10, [&] { LstNameload(); });
}

void FrmMain::TxtSearch_Change()
{
    Guard g(Module, QStringLiteral("TxtSearch_Change(Sub)"));
    Awaited_ = 0;
    g(8, [&] { Awaited_ = Search().Search(ui_->TxtSearch->text()); });
}

void FrmMain::Search_Found(quint64 Ticket, const ContactHits& Hits, bool Complete)
{
    Guard g(Module, QStringLiteral("Search_Found(Sub)"));
    g(8, [&] { Contacts_->Show(Ticket, Hits, Complete); });
    if (Complete && Ticket == Awaited_)
        Awaited_ = 0;
}

void FrmMain::Search_ServerLost()
{
    Guard g(Module, QStringLiteral("Search_ServerLost(Sub)"));
    g(8, [&] { MsgBox::Show(MsgBox::Refusal(ServerLostText)); });
}

ContactSearch& FrmMain::Search()
{
    if (!Search_) {
        Search_ = new ContactSearch(Book_, this);
        connect(Search_, &ContactSearch::Found, this, &FrmMain::Search_Found);
        connect(Search_, &ContactSearch::ServerLost, this, &FrmMain::Search_ServerLost);
    }
    return *Search_;
}

bool FrmMain::HasSelection() const
{
    return Contacts_->rowCount() > 0 && !ui_->LstNames->selectionModel()->selectedRows().isEmpty();
}

qint64 FrmMain::SelectedContactID() const
{
    if (!HasSelection())
        return 0;
    const int row = ui_->LstNames->selectionModel()->selectedRows().first().row();
    return ContactListModel::ContactID(Contacts_->Key(row));
}

// Undo and redo follow the book's undo list, which other windows and a
// restart change too: they are read as the menu pops up.
void FrmMain::LstNames_ContextMenu()
{
    Guard g(Module, QStringLiteral("LstNames_MouseDown(Sub)"));
    const bool viewing = ContactAction().isEmpty();
    const bool changes = viewing && !readOnly_;
    g(8, [&] {
        Menus_.SetStepEntries(changes && UndoList::NextUndo(Book_.Xcon()), changes && UndoList::NextRedo(Book_.Xcon()),
                              viewing && HasSelection(), changes);
    });
    g(9, [&] { Menus_.MnuContact()->popup(QCursor::pos()); });
}

// ---- the editor's surroundings ---------------------------------------------

QString FrmMain::CategoryText() const
{
    return ui_->CboCategory->currentText();
}

void FrmMain::SetContactEntries(bool New, bool Edit, bool Delete)
{
    Menus_.SetContactEntries(New && !readOnly_, Edit && !readOnly_, Delete && !readOnly_);
}

void FrmMain::SetListEnabled(bool Enabled)
{
    ui_->LstNames->setEnabled(Enabled);
}

void FrmMain::SetCategoryEnabled(bool Enabled)
{
    ui_->CboCategory->setEnabled(Enabled);
}

void FrmMain::MnuDelete_Click()
{
    Guard g(Module, QStringLiteral("MnuDelete_Click(Sub)"));
    ClsDataBase db;
    if (readOnly_)
        return;
    if (g.test(8, [&] { return Contacts_->rowCount() == 0 || !HasSelection(); }))
        return;
    qint64 id = 0;
    g(9, [&] { id = SelectedContactID(); });
    const bool confirmed = g.test(10, [&] {
        return MsgBox::Show(MsgBox::Confirmation(QStringLiteral("آيا از حذف اين تماس مطمئن هستيد؟")))
            == MsgBox::Answer::Yes;
    });
    if (confirmed) {
        g(11, [&] { db.DeletePhone(id, Book_.Xcon()); });
        g(12, [&] { ui_->Editor->ClearFields(); });
        g(13, [&] { ui_->Editor->TellFieldsAction(View); });
        g(14, [&] { LstNameload(); });
        g(15, [&] {
            MsgBox::Show(MsgBox::Success(QStringLiteral("اطلاعات تماس با موفقيت حذف شد.")));
        });
    }
    g(16, [&] { ui_->Editor->TellFieldsAction(None); });
}

void FrmMain::MnuUndo_Click()
{
    Guard g(Module, QStringLiteral("MnuUndo_Click(Sub)"));
    g(8, [&] { TurnStep(&UndoList::Undo); });
}

void FrmMain::MnuRedo_Click()
{
    Guard g(Module, QStringLiteral("MnuRedo_Click(Sub)"));
    g(8, [&] { TurnStep(&UndoList::Redo); });
}

void FrmMain::TurnStep(bool (*Turn)(Connection&))
{
    Guard g(Module, QStringLiteral("TurnStep(Sub)"));
    if (readOnly_ || !ContactAction().isEmpty())
        return;
    const QString refused = g.value(8, [&] {
        try {
            Turn(Book_.Xcon());
            return QString();
        } catch (const Failure& failure) {
            if (failure.Number() != DataErrors::ChangedElsewhere)
                throw;
            return failure.Description();
        }
    });
    if (g.test(9, [&] { return !refused.isEmpty(); })) {
        g(10, [&] { MsgBox::Show(MsgBox::Refusal(refused)); });
        return;
    }
    g(11, [&] { ui_->Editor->ClearFields(); });
    g(12, [&] { ui_->Editor->TellFieldsAction(None); });
    g(13, [&] { ReadListAgain(); });
}

void FrmMain::MnuHistory_Click()
{
    Guard g(Module, QStringLiteral("MnuHistory_Click(Sub)"));
    if (g.test(8, [&] { return !ContactAction().isEmpty() || !HasSelection(); }))
        return;
    const qint64 id = g.value(9, [&] { return SelectedContactID(); });
    FrmHistory history(Book_, id, this);
    if (g.test(10, [&] { return history.exec() == QDialog::Accepted; })) {
        g(11, [&] { ui_->Editor->ClearFields(); });
        g(12, [&] { ui_->Editor->TellFieldsAction(None); });
        g(13, [&] { ReadListAgain(); });
    }
}

void FrmMain::MnuDuplicates_Click()
{
    Guard g(Module, QStringLiteral("MnuDuplicates_Click(Sub)"));
    FrmDuplicates duplicates(Book_, this);
    // The contacts chosen there are merged in the merge's window; the groups
    // are found again once they were.
    connect(&duplicates, &FrmDuplicates::MergeAsked, this, [&](const QList<qint64>& IDs) {
        Guard merge(Module, QStringLiteral("FrmDuplicates_MergeAsked(Sub)"));
        FrmMerge window(Book_, IDs, &duplicates);
        merge(8, [&] { window.exec(); });
        if (merge.test(9, [&] { return window.Merged(); }))
            merge(10, [&] { duplicates.Refind(); });
    });
    if (!g.test(8, [&] { return duplicates.Refind(); }))
        return;
    g(9, [&] { duplicates.exec(); });
    if (g.test(10, [&] { return duplicates.Changed(); }))
        g(11, [&] { ReadListAgain(); });
}

bool FrmMain::BoxUndoes(bool Redo) const
{
    const QWidget* focused = QApplication::focusWidget();
    if (const auto* line = qobject_cast<const QLineEdit*>(focused)) {
        if (line == ui_->TxtSearch && line->text().isEmpty())
            return false;
        return !line->isReadOnly() && (Redo ? line->isRedoAvailable() : line->isUndoAvailable());
    }
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(focused))
        return !text->isReadOnly()
            && (Redo ? text->document()->isRedoAvailable() : text->document()->isUndoAvailable());
    return false;
}

// ---- the window ------------------------------------------------------------

void FrmMain::LblHide_Click()
{
    Guard g(Module, QStringLiteral("LblHide_Click(Sub)"));
    bool closes = false;
    g(8, [&] { closes = Settings::program().exitOnClose(); });
    if (g.test(9, [&] { return !closes; }))
        g(10, [&] { HideWindow(); });
    else
        g(11, [&] { close(); });
}

// Behind the tray icon, with a balloon saying how to come back; without a
// notification area the window only minimises, so that it stays reachable.
void FrmMain::HideWindow()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    hide();
    TrayIcon_->showMessage(QStringLiteral("Kelvad Phone Book v")
                               + AppInfo::VersionText(AppInfo::VersionParts::MajorMinor),
                           QStringLiteral("نرم افزار دفترچه تلفن مخفي شد، براي نمايش مجدد نرم افزار بروي آيکون زير کليک کنيد."),
                           QSystemTrayIcon::Information, 7000);
}

void FrmMain::ShowWindow()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    Form_Unload();
}

bool FrmMain::Form_QueryUnload()
{
    Guard g(Module, QStringLiteral("Form_QueryUnload(Sub)"));
    g(8, [&] { emit ExitAsking(); });
    const bool leave = g.test(9, [&] {
        return MsgBox::Show({.text = QStringLiteral("آيا براي خروج مطمئن هستيد؟"),
                             .title = QStringLiteral("خروج..."),
                             .buttons = MsgBox::Buttons::YesNo,
                             .icon = MsgBox::Icon::Question})
            == MsgBox::Answer::Yes;
    });
    if (!leave) {
        if (g.Left())
            emit ExitDeclined();
        else
            g(10, [&] { emit ExitDeclined(); });
        return false;
    }
    g(11, [&] { ApplyStartWithWindows(); });
    return true;
}

void FrmMain::Form_Unload()
{
    Guard g(Module, QStringLiteral("Form_Unload(Sub)"));
    g.SkipErrors();
    g(8, [&] { Menus_.close(); });
    g(9, [&] { TrayIcon_->hide(); });
    g(10, [&] { hide(); });
    g(11, [&] { emit ExitConfirmed(); });
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && (widget == this || isAncestorOf(widget))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(key->key(), key->modifiers(), key->nativeScanCode()))
            return true;
    } else if (event->type() == QEvent::ContextMenu && watched == ui_->LstNames->viewport()
               && !ui_->LstNames->isEnabled()) {
        // While a contact is added or edited the list is disabled, yet its
        // contact menu still pops up, with every entry disabled.
        LstNames_ContextMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The window's key preview: sees every key pressed in the window before the
// control that has the focus. True when the key was used here.
bool FrmMain::Form_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift, quint32 ScanCode)
{
    Guard g(Module, QStringLiteral("Form_KeyDown(Sub)"));
    const Qt::KeyboardModifiers shift =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    bool used = true;
    if (KeyCode == Qt::Key_Escape && shift == Qt::ShiftModifier)
        g(8, [&] { CmdCancel_Click(); });
    else if (KeyCode == Qt::Key_Escape)
        g(9, [&] { LblHide_Click(); });
    else if (KeyCode == Qt::Key_Insert && shift == Qt::ControlModifier)
        g(10, [&] { MnuNew_Click(); });
    else if ((KeyCode == Qt::Key_E || ScanCode == ScanCodeE) && shift == Qt::ControlModifier)
        g(11, [&] { MnuEdit_Click(); });
    else if (KeyCode == Qt::Key_Delete && ContactAction().isEmpty())
        g(12, [&] { MnuDelete_Click(); });
    else if ((KeyCode == Qt::Key_Z || ScanCode == ScanCodeZ) && shift == Qt::ControlModifier && !BoxUndoes(false))
        g(13, [&] { MnuUndo_Click(); });
    else if ((KeyCode == Qt::Key_Z || ScanCode == ScanCodeZ) && shift == (Qt::ControlModifier | Qt::ShiftModifier)
             && !BoxUndoes(true))
        g(14, [&] { MnuRedo_Click(); });
    else
        used = false;
    return used;
}

// The banner scrolls only while it can be seen.
void FrmMain::showEvent(QShowEvent*)
{
    Guard g(Module, QStringLiteral("Form_Show(Sub)"));
    g(8, [&] { TmrMessage_->start(); });
}

void FrmMain::hideEvent(QHideEvent*)
{
    Guard g(Module, QStringLiteral("Form_Hide(Sub)"));
    g(8, [&] { TmrMessage_->stop(); });
}

void FrmMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), Background_);
}

// Dragging the background with the left button alone moves the window.
void FrmMain::mouseMoveEvent(QMouseEvent* event)
{
    Guard g(Module, QStringLiteral("Form_MouseMove(Sub)"));
    if (g.test(8, [&] { return event->buttons() == Qt::LeftButton && windowHandle(); }))
        g(9, [&] { windowHandle()->startSystemMove(); });
}

void FrmMain::TrayIcon_Click()
{
    Guard g(Module, QStringLiteral("TrayIcon_Click(Sub)"));
    g(8, [&] { ShowWindow(); });
}

void FrmMain::TrayIcon_MouseUp()
{
    Guard g(Module, QStringLiteral("TrayIcon_MouseUp(Sub)"));
    g(8, [&] { Menus_.MnuTray()->popup(QCursor::pos()); });
}

void FrmMain::LblSettings_Click()
{
    Guard g(Module, QStringLiteral("LblSettings_Click(Sub)"));
    g(8, [&] { ShowSettings(); });
}

void FrmMain::PicAnimat_Click()
{
    Guard g(Module, QStringLiteral("PicAnimat_Click(Sub)"));
    g(8, [&] { ShowAbout(); });
}

// The export link's procedure is the export's own, guarded under this
// handler's name. It follows the category box, not the search.
void FrmMain::Label1_Click()
{
    ::ExportContacts(this, ui_->CboCategory->currentText(), Book_.Xcon());
}

// The import link: contacts from an export file, an Access phone book of the
// old program or a vCard file are added to the book; the categories and the
// list are read again, as the file may bring categories of its own.
void FrmMain::LblImport_Click()
{
    Guard g(Module, QStringLiteral("LblImport_Click(Sub)"));
    const bool Read = g.value(8, [&] { return ::ImportContacts(this, ui_->CboCategory->currentText(), Book_.Xcon()); });
    if (g.test(9, [&] { return Read; }))
        g(10, [&] { LoadCboCategory(); });
}

// The vCard link: a menu to import a file or export the category box's
// contacts or the selected contact.
void FrmMain::LblVCard_Click()
{
    Guard g(Module, QStringLiteral("LblVCard_Click(Sub)"));
    g(8, [&] {
        VCardContacts::ShowMenu(ui_->LblVCard, ui_->CboCategory->currentText(),
                                HasSelection() ? SelectedContactID() : 0, Book_);
    });
}

// The print link: the contacts of the category box, as a phone list on paper.
void FrmMain::LblPrint_Click()
{
    Guard g(Module, QStringLiteral("LblPrint_Click(Sub)"));
    g(8, [&] { ::PrintPhoneList(this, ui_->CboCategory->currentText(), Book_.Xcon()); });
}

void FrmMain::RunSite_Click()
{
    Guard g(Module, QStringLiteral("RunSite_Click(Sub)"));
    g(8, [&] { QDesktopServices::openUrl(QUrl::fromUserInput(AppInfo::WebSite)); });
}

void FrmMain::LblSupport_Click()
{
    Guard g(Module, QStringLiteral("LblSupport_Click(Sub)"));
    g(8, [&] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + AppInfo::SupportMail)); });
}

// Modal and owned by this window; a new one each time. Closing it with its
// close button or Esc refreshes this window; its title-bar box does not.
void FrmMain::ShowSettings()
{
    FrmSetting settings(this, Book_);
    connect(&settings, &FrmSetting::MainWindowRefreshNeeded, this, &FrmMain::SettingsClosed);
    settings.exec();
}

void FrmMain::ShowAbout()
{
    frmAbout::ShowSingle(this);
}

void FrmMain::SettingsClosed()
{
    Guard g(Module, QStringLiteral("SettingsClosed(Sub)"));
    g(8, [&] { ui_->Editor->Unload_Fields(); });
    g(9, [&] { ui_->Editor->LoadFieldsObject(); });
    g(10, [&] { LoadCboCategory(); });
    g(11, [&] { ui_->Editor->ClearDescription(); });
    g(12, [&] { ui_->LblCompanyName->setText(storedCompanyName()); });
}

void FrmMain::TmrChangeDate_Timer()
{
    Guard g(Module, QStringLiteral("TmrChangeDate_Timer(Sub)"));
    g(8, [&] { ui_->LabelDate->setText(ClsConvertDate().Mi2Sh(QDate::currentDate(), false)); });
    g(9, [&] { TmrChangeDate_->setInterval(60000); });
}

QString FrmMain::BannerMessage()
{
    const QString gap15(15, QLatin1Char(' '));
    const QString gap17(17, QLatin1Char(' '));
    const QString gap19(19, QLatin1Char(' '));
    return QStringLiteral("مديران موفق با ابزار مناسب به اهداف خود مي رسند.") + gap17
        + QStringLiteral("داده پردازي کلواد، مشاوره، طراحي و توليد نرم افزار در خدمت شماست.") + gap15
        + QStringLiteral("براي آگاهي از محصولات ما به سايت ما سر بزنيد.") + gap19
        + QStringLiteral("موفق باشيد.") + gap17 + QStringLiteral("نرم افزار دفترچه تلفن کلواد، نگارش")
        + AppInfo::VersionText(AppInfo::VersionParts::MajorMinor, QLatin1Char(','));
}

// A banner step that fails is passed over without a word.
void FrmMain::TmrMessage_Timer()
{
    Guard g(Guard::Silent{});
    static const QString message = BannerMessage();
    BannerBox* box = ui_->PicAnimat;
    if (g.test(8, [&] { return BannerX_ > BannerWidth; }))
        g(9, [&] { BannerX_ = -box->MessageWidth(message); });
    g(10, [&] { BannerX_ += BannerStep; });
    g(11, [&] { box->Draw(message, BannerX_, BannerTop); });
}

// The desktop session ends (a logout, a shutdown): the exit's last steps
// without its question. The start-with-session entry follows the option, then
// the windows are unloaded and the program ends, as after a confirmed exit.
void FrmMain::EndWithSession()
{
    Guard g(Module, QStringLiteral("EndWithSession(Sub)"));
    g(8, [] { ApplyStartWithWindows(); });
    g(9, [&] { closing_ = true; });
    g(10, [&] { Form_Unload(); });
}
