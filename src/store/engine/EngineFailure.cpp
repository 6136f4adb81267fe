/*
 * Turns a Qt SQL error into the data store's Failure, with a number and a text.
 */
#include "store/engine/EngineFailure.h"

#include "store/engine/DataErrors.h"

#include <QSqlError>

Failure EngineFailure(const QSqlError& Error)
{
    bool numbered = false;
    // An empty or non-numeric native code makes the number DataErrors::EngineFailed instead.
    const qint32 number = Error.nativeErrorCode().toInt(&numbered);
    const QString text = Error.databaseText().isEmpty() ? Error.driverText() : Error.databaseText();
    return Failure(numbered ? number : DataErrors::EngineFailed, text);
}
