#include "Scene.h"

#include "ui/datalink/FrmDataLink.h"

#include <QLineEdit>
#include <QPushButton>

// The connection dialog after testing a file that is not there: its Persian
// labels, the connection text and the verdict.
PHONEBOOK_SCENE(datalink)
{
    FrmDataLink dialog;
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtFile"))->setText(QStringLiteral("/home/کاربر/دفترچه/DataB.db"));
    dialog.findChild<QPushButton*>(QStringLiteral("CmdTest"))->click();
    camera.Shoot(&dialog, QStringLiteral("datalink"));
}
