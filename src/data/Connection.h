#pragma once

#include "data/Sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

// One connection to a phone-book database, opened with a connection text
// "Provider=SQLite;Data Source=<file>;...". Opening never creates a database:
// the file must exist and be an SQLite database. A file that nobody may write
// is opened read-only: reads work, writes fail. Every change is committed
// when its statement returns.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Fails, naming the provider or the file, on an unknown provider, a
    // missing file or a file that is not a database; the connection is then
    // closed. An earlier database of this connection is let go first.
    void Open(const QString& ConnectionText, const QString& UserID = {}, const QString& Password = {});
    bool IsOpen() const;
    QStringList Tables() const;

    // Runs a statement that changes data, with Values bound in order.
    void Execute(const Sql& Statement, const QVariantList& Values = {});
    // The ID the last statement run by Execute gave a new row.
    qint64 LastInsertID() const { return lastInsertId_; }

    // The file of the open database.
    QString FilePath() const { return filePath_; }
    // Different after every Open of any connection, so a reader of this
    // connection notices a new database.
    quint64 Generation() const { return generation_; }

    // The contacts added, edited or deleted through this connection are noted
    // here for the one reader that follows them (the contact search). Take
    // hands over the IDs noted since the last take; false when too many were
    // noted to keep, so the reader must read everything again.
    void NoteContactChange(qint64 ID);
    bool TakeContactChanges(QList<qint64>& IDs);

    // The open database, for result sets.
    const QSqlDatabase& Database() const { return db_; }

private:
    void Drop();

    QString name_;
    QSqlDatabase db_;
    QString filePath_;
    quint64 generation_ = 0;
    qint64 lastInsertId_ = 0;
    QList<qint64> contactChanges_;
    bool tooManyChanges_ = false;
};
