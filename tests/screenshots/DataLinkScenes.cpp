#include "Scene.h"

#include "ui/datalink/FrmDataLink.h"
#include "ui/datalink/FrmServerPassword.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The connection dialog after testing a file that is not there: its Persian
// labels, the connection text and the verdict.
PHONEBOOK_SCENE(datalink)
{
    FrmDataLink dialog;
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtFile"))->setText(QStringLiteral("/home/کاربر/دفترچه/DataB.db"));
    dialog.findChild<QPushButton*>(QStringLiteral("CmdTest"))->click();
    camera.Shoot(&dialog, QStringLiteral("datalink"));
}

// The server choice filled in, after testing a server that does not answer:
// the fields, the masked password, the SSL mode and the connection text
// without the password.
PHONEBOOK_SCENE(datalink_server)
{
    FrmDataLink dialog;
    dialog.findChild<QRadioButton*>(QStringLiteral("OptServer"))->click();
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtHost"))->setText(QStringLiteral("127.0.0.1"));
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtPort"))->setText(QStringLiteral("1"));
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtDatabase"))->setText(QStringLiteral("phonebook"));
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtUser"))->setText(QStringLiteral("reception"));
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtPassword"))->setText(QStringLiteral("not-shown"));
    dialog.findChild<QPushButton*>(QStringLiteral("CmdTest"))->click();
    camera.Shoot(&dialog, QStringLiteral("datalink_server"));
}

// The password asked at start for a server phone book, after the server
// refused the one typed before.
PHONEBOOK_SCENE(serverpassword)
{
    FrmServerPassword dialog(QStringLiteral("reception@db.office:5432/phonebook"), true);
    dialog.findChild<QLineEdit*>(QStringLiteral("TxtPassword"))->setText(QStringLiteral("not-shown"));
    camera.Shoot(&dialog, QStringLiteral("serverpassword"));
}
