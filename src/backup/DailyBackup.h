#pragma once

#include "backup/BackupJob.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

// The day's copy of the open phone-book file, made once a day at the first
// start, on a thread of its own so that the window never waits for it. A copy
// that fails (a full disk, a folder that cannot be written) is reported once
// through the guard on the thread that made this object. A book on a server
// is not copied: its backups are the server's job.
class DailyBackup : public QObject
{
    Q_OBJECT
public:
    explicit DailyBackup(const QString& ConnectionText, QObject* parent = nullptr);
    // Waits for a copy under way to end.
    ~DailyBackup() override;

signals:
    // The copy has ended, made or failed (after its report).
    void Ended();

private:
    void Thread_Finished();

    std::unique_ptr<BackupJob> job_;
    QThread* thread_ = nullptr;
    int failure_ = 0;
    QString description_;
};
