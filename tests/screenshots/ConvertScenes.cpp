#include "Scene.h"

#include "ui/convert/FrmConvert.h"

// The conversion of an old Access phone book, a third of the way.
PHONEBOOK_SCENE(convert_progress)
{
    FrmConvert dialog(QStringLiteral("/home/ali/DataBase/DataB.mdb"), QStringLiteral("/home/ali/DataBase/DataB.db"));
    dialog.ShowProgress(3400, 10000);
    camera.Shoot(&dialog, QStringLiteral("convert_progress"));
}
