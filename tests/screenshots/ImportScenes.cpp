#include "Scene.h"

#include "formats/csv/ContactExport.h"
#include "settings/ModrwINI.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/import/ImportContacts.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

// The import link's result: an export file of four contacts, one added, a
// name the book holds, a contact without a name and a line that does not
// read, with the button that opens the report naming them.
PHONEBOOK_SCENE(import_result)
{
    WriteNewINI();
    Connection book;
    book.Open(DefaultConnectionText());
    ClsDataBase data;
    data.AddContact(data.GetCatID(QStringLiteral("دوستان"), book), QStringLiteral("علي رضايي"), {}, {}, book);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("Contacts.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QString commas(21, QLatin1Char(','));
    file.write((QStringList{ContactExport::Header, QStringLiteral("1,سارا نيکي,0912 345 0000") + commas + "1",
                            QStringLiteral("2,علي رضايي,021-88776655") + commas + "1",
                            QStringLiteral("3,,0935 111 2233") + commas + "1", QStringLiteral("4,مينا,,,1")}
                    .join(QStringLiteral("\r\n"))
                + QStringLiteral("\r\n"))
                   .toUtf8());
    file.close();
    FileDialog::SetResponder([&](const FileDialog::Request&) { return FileDialog::Choice{path}; });
    MsgBox::Request told;
    MsgBox::SetResponder([&](const MsgBox::Request& request) {
        told = request;
        return MsgBox::Answer::Ok;
    });
    ImportContacts(nullptr, QStringLiteral("همه"), book);
    MsgBox::SetResponder({});
    FileDialog::SetResponder({});
    const auto box = MsgBox::Build(told);
    camera.Shoot(box.get(), QStringLiteral("import_result"));
}
