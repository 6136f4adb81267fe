#include "store/engine/BookScripts.h"

#include "base/Failure.h"
#include "store/engine/DataErrors.h"

#include <QFile>

QString BookScripts::Read(const QString& Name)
{
    QFile file(QStringLiteral(":/sql/") + Name);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The program lacks its script %1.").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}
