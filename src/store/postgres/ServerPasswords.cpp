/*
 * Keeps passwords in one process-wide hash that is touched only while one mutex is held, so
 * Remember, Forget and Find may be called from different threads. The hash and the mutex are both
 * function-local statics, made on first use.
 */
#include "store/postgres/ServerPasswords.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace ServerPasswords {

namespace {

QMutex& guard()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, QString>& passwords()
{
    static QHash<QString, QString> held;
    return held;
}

} // namespace

void Remember(const QString& Account, const QString& Password)
{
    const QMutexLocker lock(&guard());
    // A second Remember for the same account replaces the earlier password.
    passwords().insert(Account, Password);
}

void Forget(const QString& Account)
{
    const QMutexLocker lock(&guard());
    passwords().remove(Account);
}

std::optional<QString> Find(const QString& Account)
{
    const QMutexLocker lock(&guard());
    const auto found = passwords().constFind(Account);
    if (found == passwords().constEnd())
        return std::nullopt;
    return *found;
}

} // namespace ServerPasswords
