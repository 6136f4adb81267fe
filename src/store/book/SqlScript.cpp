/*
 * Reads one bundled SQL script from the program's resources as UTF-8 text, failing with
 * FileNotFound when it cannot be opened.
 */
#include "store/book/SqlScript.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"

#include <QFile>

QString SqlScript(const QString& Resource)
{
    QFile file(Resource);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(DataErrors::FileNotFound, QStringLiteral("The program lacks its script %1.").arg(Resource));
    return QString::fromUtf8(file.readAll());
}
