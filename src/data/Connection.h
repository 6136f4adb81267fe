#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
    void Execute(const QString& Sql, const QVariantList& Values = {}) const;

    // The open database, for result sets.
    const QSqlDatabase& Database() const { return db_; }

private:
    void Drop();

    QString name_;
    QSqlDatabase db_;
};
