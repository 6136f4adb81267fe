#pragma once

#include "data/Sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

#include <functional>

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
    // A contact added, edited or deleted through this connection: the data
    // store notes it here, and the listener (the phone book) hears of it.
    using ContactListener = std::function<void(qint64 ID)>;
    void SetContactListener(ContactListener Listener) { contactListener_ = std::move(Listener); }
    void NoteContactChange(qint64 ID);

    // The open database, for result sets.
    const QSqlDatabase& Database() const { return db_; }

private:
    void Drop();

    QString name_;
    QSqlDatabase db_;
    QString filePath_;
    qint64 lastInsertId_ = 0;
    ContactListener contactListener_;
};
