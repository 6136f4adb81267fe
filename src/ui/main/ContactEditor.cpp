#include "ui/main/ContactEditor.h"

#include "errors/Guard.h"
#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/ContactColumns.h"
#include "store/book/FieldDefinitions.h"
#include "store/book/PhoneBook.h"
#include "ui/common/DisplayText.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PersianFonts.h"
#include "ui/common/ReadingOrder.h"
#include "ui/common/Twips.h"
#include "ui_ContactEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <limits>

namespace {

// The editor's procedures are the main window's.
const QString Module = QStringLiteral("FrmMain");
const QString New = QStringLiteral("New");
const QString Edit = QStringLiteral("Edit");
const QString View = QStringLiteral("View");
const QString None = QStringLiteral("None");

// A save on a shared phone book that another desk got to first.
const QString ChangedElsewhereText = QStringLiteral(
    "اين تماس در اين فاصله در رايانه ديگري تغيير کرده است. اطلاعات جديد آن نمايش داده شد، براي ادامه تغييرات خود را دوباره وارد نماييد.");
const QString DeletedElsewhereText =
    QStringLiteral("اين تماس در اين فاصله در رايانه ديگري حذف شده است و تغييرات ذخيره نشد.");
// A contact of the list that another desk or program deleted meanwhile.
const QString GoneText = QStringLiteral("اين تماس در اين فاصله از دفترچه تلفن حذف شده است.");

// The field boxes: the template's top and height, the gap below each box,
// the right edge of the titles and the height each pair adds to the panel.
constexpr int TemplateTop = -315;
constexpr int BoxHeight = 285;
constexpr int BoxGap = 300;
constexpr int TitleRight = 3090;
constexpr int TitleAbove = 240;
constexpr int PanelStep = 600;

Qt::Alignment fieldAlignment(int code)
{
    switch (code) {
    case 0: return Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    }
}

// "TxtField_3": the name of a control made for a field.
QString numbered(const QString& prefix, int number)
{
    return prefix + QString::number(number);
}

// The boxes of the editor hold a value as it is while they can be edited.
// Read-only, a box shows the value's displayed form (DisplayText) and keeps
// the value itself beside it: an edit starts from the stored value, and an
// edit saved unchanged stores it unchanged.
const char* const StoredValue = "StoredValue";

QString textOf(const QLineEdit* box)
{
    return box->text();
}

QString textOf(const QPlainTextEdit* box)
{
    return box->toPlainText();
}

void setTextOf(QLineEdit* box, const QString& text)
{
    box->setText(text);
}

void setTextOf(QPlainTextEdit* box, const QString& text)
{
    box->setPlainText(text);
}

template <class Box>
void putValue(Box* box, const QString& value)
{
    box->setProperty(StoredValue, value);
    setTextOf(box, box->isReadOnly() ? DisplayText(value) : value);
}

template <class Box>
QString valueOf(const Box* box)
{
    return box->isReadOnly() ? box->property(StoredValue).toString() : textOf(box);
}

template <class Box>
void setEditable(Box* box, bool editable)
{
    if (box->isReadOnly() != editable)
        return;
    const QString value = valueOf(box);
    box->setReadOnly(!editable);
    putValue(box, value);
}

} // namespace

ContactEditor::ContactEditor(QWidget* parent)
    : QWidget(parent)
    , ui_(std::make_unique<Ui::ContactEditor>())
{
    ui_->setupUi(this);
    ui_->TxtDesc->setTabChangesFocus(true);
    ui_->TxtDesc->document()->setDefaultTextOption(QTextOption(Qt::AlignRight | Qt::AlignAbsolute));
    // The name box and the field boxes, copies of the template, hold the
    // whole of a stored value, however long: a save never cuts it.
    ui_->TxtName->setMaxLength(std::numeric_limits<int>::max());
    ui_->TxtField_0->setMaxLength(std::numeric_limits<int>::max());
    ReadingOrder::Follow(ui_->TxtName);
    ReadingOrder::Follow(ui_->TxtDesc);
    ui_->LblFieldName_0->setFont(PersianFonts::Font(QStringLiteral("B Traffic"), 8.25, true));
    // The field boxes sit on the picture's paper.
    ui_->ResizerForm->viewport()->setAutoFillBackground(false);
    ui_->ResizerFormContents->setAutoFillBackground(false);

    const std::pair<QWidget*, QString> names[] = {
        {this, QStringLiteral("اطلاعات تماس")},
        {ui_->TxtName, QStringLiteral("نام و نام خانوادگي")},
        {ui_->TxtDesc, QStringLiteral("توضيحات")},
        {ui_->ResizerForm, QStringLiteral("فيلدهاي تماس")},
        {ui_->CmdSave, ui_->CmdSave->text()},
        {ui_->CmdCancel, ui_->CmdCancel->text()},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(name);

    connect(ui_->CmdSave, &QPushButton::clicked, this, &ContactEditor::CmdSave_Click);
    connect(ui_->CmdCancel, &QPushButton::clicked, this, &ContactEditor::CmdCancel_Click);
    connect(ui_->TxtName, &QLineEdit::returnPressed, this, &ContactEditor::EditorBox_Return);
}

ContactEditor::~ContactEditor() = default;

void ContactEditor::Attach(Host& Window, PhoneBook& Book)
{
    Window_ = &Window;
    Book_ = &Book;
}

void ContactEditor::LoadFieldsObject()
{
    Guard g(Module, QStringLiteral("LoadFieldsObject(Sub)"));
    QList<FieldDefinition> fields;
    QWidget* panel = ui_->ResizerFormContents;
    const QLineEdit* boxTemplate = ui_->TxtField_0;
    const QLabel* titleTemplate = ui_->LblFieldName_0;
    g(8, [&] { fields = FieldDefinitions::Read(Book_->Xcon()); });
    int top = TemplateTop;
    for (const FieldDefinition& field : std::as_const(fields)) {
        const int i = field.Number;
        if (!g.value(9, [&] { return field.Active; }))
            continue;
        auto* box = new QLineEdit(panel);
        auto* title = new QLabel(panel);
        const int k = int(Fields_.size()) + 1;
        Fields_.append({box, title, i});
        g(10, [&] {
            box->setObjectName(numbered(QStringLiteral("TxtField_"), k));
            box->setFont(boxTemplate->font());
            box->setMaxLength(boxTemplate->maxLength());
            top += BoxHeight + BoxGap;
            box->setGeometry(0, Twips::ToPixels(top), boxTemplate->width(), boxTemplate->height());
            box->setVisible(true);
            connect(box, &QLineEdit::returnPressed, this, &ContactEditor::EditorBox_Return);
        });
        g(11, [&] {
            const int align = field.Align;
            box->setAlignment(fieldAlignment(align));
            if (align == 0)
                box->setLayoutDirection(Qt::LeftToRight);
            else
                ReadingOrder::Follow(box);
        });
        g(12, [&] { box->setProperty("FieldNumber", i); });
        g(13, [&] {
            title->setObjectName(numbered(QStringLiteral("LblFieldName_"), k));
            title->setFont(titleTemplate->font());
            title->setStyleSheet(titleTemplate->styleSheet());
            title->setTextFormat(Qt::PlainText);
            title->setAlignment(titleTemplate->alignment());
            title->setText(DisplayText(field.Title));
            box->setAccessibleName(title->text());
            title->setAccessibleName(title->text());
            title->setVisible(true);
        });
        g(14, [&] {
            title->adjustSize();
            title->move(Twips::ToPixels(TitleRight) - title->width(), Twips::ToPixels(top - TitleAbove));
        });
        g(15, [&] { panel->resize(panel->width(), panel->height() + Twips::ToPixels(PanelStep)); });
    }
}

void ContactEditor::Unload_Fields()
{
    Guard g(Module, QStringLiteral("Unload_Fields(Sub)"));
    g.SkipErrors();
    for (const FieldControl& control : std::as_const(Fields_)) {
        g(8, [&] { delete control.box; });
        g(9, [&] { delete control.title; });
    }
    Fields_.clear();
    g(10, [&] { ui_->ResizerFormContents->resize(ui_->ResizerFormContents->width(), 0); });
}

void ContactEditor::ClearFields()
{
    Guard g(Module, QStringLiteral("ClearFields(Sub)"));
    g.SkipErrors();
    for (const FieldControl& control : std::as_const(Fields_)) {
        g(8, [&] { setEditable(control.box, true); });
        g(9, [&] { putValue(control.box, {}); });
    }
    g(10, [&] { putValue(ui_->TxtDesc, {}); });
    g(11, [&] { putValue(ui_->TxtName, {}); });
}

void ContactEditor::ClearDescription()
{
    putValue(ui_->TxtDesc, {});
}

void ContactEditor::TellFieldsAction(const QString& ActKey)
{
    Guard g(Module, QStringLiteral("TellFieldsAction(Sub)"));
    g.SkipErrors();
    if (ActKey != New && ActKey != Edit && ActKey != View && ActKey != None)
        return;
    const bool editing = ActKey == New || ActKey == Edit;
    g(8, [&] { setEditable(ui_->TxtName, editing); });
    g(9, [&] { setEditable(ui_->TxtDesc, editing); });
    if (editing)
        g(10, [&] { ui_->TxtName->setFocus(); });
    for (const FieldControl& control : std::as_const(Fields_))
        g(11, [&] { setEditable(control.box, editing); });
    if (ActKey == New) {
        for (const FieldControl& control : std::as_const(Fields_))
            g(12, [&] { putValue(control.box, {}); });
        g(13, [&] { putValue(ui_->TxtDesc, {}); });
        g(14, [&] { putValue(ui_->TxtName, {}); });
    }
    g(15, [&] { Window_->SetContactEntries(!editing, ActKey == View, ActKey == View); });
    g(16, [&] { ui_->CmdSave->setVisible(editing); });
    g(17, [&] { ui_->CmdCancel->setVisible(editing); });
    g(18, [&] { Window_->SetListEnabled(!editing); });
    g(19, [&] { Window_->SetCategoryEnabled(ActKey != Edit); });
}

void ContactEditor::MnuNew_Click()
{
    Guard g(Module, QStringLiteral("MnuNew_Click(Sub)"));
    // A phone book that cannot be changed is only shown.
    if (Book_->Xcon().ReadOnly())
        return;
    g(8, [&] { ContactAction_ = New; });
    g(9, [&] { TellFieldsAction(New); });
}

void ContactEditor::MnuEdit_Click()
{
    Guard g(Module, QStringLiteral("MnuEdit_Click(Sub)"));
    if (Book_->Xcon().ReadOnly())
        return;
    g(8, [&] { ContactAction_ = Edit; });
    g(9, [&] { TellFieldsAction(Edit); });
}

void ContactEditor::CmdCancel_Click()
{
    Guard g(Module, QStringLiteral("CmdCancel_Click(Sub)"));
    g(8, [&] { ClearFields(); });
    g(9, [&] { TellFieldsAction(View); });
    g(10, [&] { ContactAction_.clear(); });
}

// Enter in the name box or a field box presses the save button, as a
// window's default button is pressed: only where it is shown and enabled.
// A read-only box thus never saves.
void ContactEditor::EditorBox_Return()
{
    Guard g(Module, QStringLiteral("EditorBox_Return(Sub)"));
    QPushButton* save = ui_->CmdSave;
    if (g.test(8, [&] { return save->isVisibleTo(window()) && save->isEnabled(); }))
        g(9, [&] { save->animateClick(); });
}

::FieldValues ContactEditor::ShownFields() const
{
    FieldValues values;
    for (const FieldControl& control : Fields_)
        values.append({control.field, valueOf(control.box)});
    return values;
}

void ContactEditor::LstNames_ItemClick()
{
    Guard g(Module, QStringLiteral("LstNames_ItemClick(Sub)"));
    ClsDataBase db;
    Recordset rs;
    qint64 id = 0;
    if (!Window_->HasSelection())
        return;
    g(8, [&] { id = Window_->SelectedContactID(); });
    g(9, [&] { db.GetNameInfo(id, rs, Book_->Xcon()); });
    // A read that failed was reported already.
    if (!rs.IsOpen())
        return;
    // A contact deleted meanwhile is said so, and leaves the list.
    if (g.test(10, [&] { return rs.EOF(); })) {
        g(11, [&] { ClearFields(); });
        g(12, [&] { TellFieldsAction(None); });
        g(13, [&] { MsgBox::Show(MsgBox::Refusal(GoneText)); });
        g(14, [&] { Window_->LstNameload(); });
        return;
    }
    g(15, [&] { ShowContact(ContactColumns(rs).At(rs)); });
    g(16, [&] { TellFieldsAction(View); });
}

// Puts the contact in the boxes, and keeps what it holds: a save then
// changes it only while it still holds that.
void ContactEditor::ShowContact(const Contact& Shown)
{
    putValue(ui_->TxtName, Shown.Name);
    putValue(ui_->TxtDesc, Shown.Description);
    for (const FieldControl& control : std::as_const(Fields_))
        putValue(control.box, Shown.Fields.at(std::size_t(control.field - 1)));
    Shown_ = Shown;
}

void ContactEditor::CmdSave_Click()
{
    Guard g(Module, QStringLiteral("CmdSave_Click(Sub)"));
    ClsDataBase db;
    Recordset rs;
    QLineEdit* name = ui_->TxtName;
    const MsgBox::Request nameTaken =
        MsgBox::Refusal(QStringLiteral("اين نام در ليست وجود دارد، براي ادامه يک نام ديگر انتخاب کنيد."));
    if (g.test(8, [&] { return valueOf(name).trimmed().isEmpty(); })) {
        g(9, [&] { MsgBox::Show(MsgBox::Refusal(QStringLiteral("براي ادامه فيلد نام را تکميل نماييد."))); });
        g(10, [&] { name->setFocus(); });
        return;
    }
    if (g.test(11, [&] { return ContactAction_ == New; })) {
        if (g.test(12, [&] { return Window_->CategoryText().trimmed() == ContactExport::AllCategories; })) {
            g(13, [&] { MsgBox::Show(MsgBox::Refusal(QStringLiteral("براي ادامه فيلد دسته بندي را به جز 'همه'، انتخاب نماييد."))); });
            return;
        }
        if (g.test(14, [&] { return db.CheckFoundName(valueOf(name), rs, Book_->Xcon()); })) {
            g(15, [&] { MsgBox::Show(nameTaken); });
            g(16, [&] { name->setFocus(); });
            return;
        }
        qint64 category = 0;
        bool added = true;
        g(17, [&] { category = db.GetCatID(Window_->CategoryText(), Book_->Xcon()); });
        g(18, [&] { added = db.AddContact(category, valueOf(name), valueOf(ui_->TxtDesc), ShownFields(), Book_->Xcon()); });
        // Another desk of a shared phone book saved the name since the check.
        if (g.test(19, [&] { return !added && db.CheckFoundName(valueOf(name), rs, Book_->Xcon()); })) {
            g(20, [&] { MsgBox::Show(nameTaken); });
            g(21, [&] { name->setFocus(); });
            return;
        }
    }
    if (g.test(22, [&] { return ContactAction_ == Edit; })) {
        qint64 id = 0;
        EditResult result = EditResult::Saved;
        g(23, [&] { id = Window_->SelectedContactID(); });
        if (g.test(24, [&] { return db.CheckFoundContactForEdit(valueOf(name).trimmed(), id, Book_->Xcon()); })) {
            g(25, [&] {
                // This refusal's title has a space before its dots.
                MsgBox::Request taken = MsgBox::Refusal(
                    QStringLiteral("اين نام/اسم در دفترچه تلفن وجود دارد، براي ادامه يک نام ديگر انتخاب نماييد."));
                taken.title = QStringLiteral("اخطار برنامه ...");
                MsgBox::Show(taken);
            });
            g(26, [&] { name->setFocus(); });
            return;
        }
        // With no contact shown yet (an edit without a selection) nothing is written.
        g(27, [&] {
            if (Shown_)
                result = db.EditShownContact(valueOf(name).trimmed(), id, valueOf(ui_->TxtDesc), ShownFields(), *Shown_,
                                             Book_->Xcon());
        });
        // Another desk changed the contact since it was shown: its version is
        // shown for the user to edit again, nothing was overwritten.
        if (g.test(28, [&] { return result == EditResult::ChangedElsewhere; })) {
            g(29, [&] { MsgBox::Show(MsgBox::Refusal(ChangedElsewhereText)); });
            g(30, [&] { db.GetNameInfo(id, rs, Book_->Xcon()); });
            if (g.test(31, [&] { return !rs.EOF(); })) {
                g(32, [&] { ShowContact(ContactColumns(rs).At(rs)); });
                return;
            }
        }
        if (g.test(33, [&] { return result != EditResult::Saved; }))
            g(34, [&] { MsgBox::Show(MsgBox::Refusal(DeletedElsewhereText)); });
    }
    g(35, [&] { Window_->LstNameload(); });
    g(36, [&] { TellFieldsAction(None); });
    g(37, [&] { ContactAction_.clear(); });
}
