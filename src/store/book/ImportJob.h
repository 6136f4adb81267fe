#pragma once

#include "base/BackgroundJob.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class Connection;

// One import into a phone book, apart from any window. It opens a connection
// of its own to the book of Xcon (the same file, or the same server database)
// and adds the contacts in one transaction, one step of the undo list: once Run returns true the book
// holds every contact added, and none when the import failed, was cancelled
// or the program was killed meanwhile. A book that cannot be changed is
// refused before anything is read (DataErrors::ReadOnlyBook). It runs on any
// thread; a cancel is heeded up to the commit.
class ImportJob : public BackgroundJob
{
public:
    // Done of Total contacts added so far.
    using Progress = std::function<void(qint64 Done, qint64 Total)>;
    // Adds the contacts over Book, telling Report how far it has come.
    using Work = std::function<void(Connection& Book, const Progress& Report)>;

    ImportJob(const Connection& Xcon, Work work);
    ImportJob(const ImportJob&) = delete;
    ImportJob& operator=(const ImportJob&) = delete;

    bool Run() override;

    // Tells the phone book of Xcon of each contact the job added, as the data
    // store tells of its own (PhoneBook::ContactsChanged); on Xcon's thread,
    // after Run returned true.
    void Announce(Connection& Xcon) const;

private:
    QString connectionText_;
    Work work_;
    QList<qint64> added_;
};
