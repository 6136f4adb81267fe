#pragma once

#include "ErrorDialogFixture.h"
#include "PgTestServer.h"
#include "TestFolder.h"

#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/ContactColumns.h"
#include "store/book/Recordset.h"
#include "store/engine/ConnectionParts.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <memory>
#include <optional>

// The cases of the change log run on both engines.
enum class BookKind { File, Server };

// A phone book of either engine for one case, open at this desk, and a way
// in for another program that knows nothing of ours: a plain QSQLITE
// connection to the file, the superuser's statements on the server.
class ChangeLogBook
{
public:
    explicit ChangeLogBook(BookKind Kind) : server_(Kind == BookKind::Server)
    {
        text_ = server_ ? PgTestServer::NewPhoneBook() : ConnectionTextFor(folder_.CopyShippedDatabase());
        Reopen();
    }

    Connection& Desk() { return *desk_; }
    bool Server() const { return server_; }
    QString Text() const { return text_; }

    // As after the program was closed and started again.
    void Reopen()
    {
        desk_.reset();
        desk_ = std::make_unique<Connection>();
        desk_->Open(text_);
    }

    // Another program's statement.
    void Elsewhere(const QString& Statement) const
    {
        if (server_) {
            PgTestServer::Administer(text_, {Statement});
            return;
        }
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(ParseConnectionText(text_).DataSource);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery query(other);
            QVERIFY2(query.exec(Statement), qPrintable(query.lastError().text() + QStringLiteral(": ") + Statement));
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The first column of the first row of a query at this desk.
    QVariant Read(const QString& Query) const
    {
        QSqlQuery query(desk_->Database());
        if (!query.exec(Query) || !query.next())
            return QStringLiteral("<failed: %1>").arg(query.lastError().text());
        return query.value(0);
    }

    // The contact of ID as the book holds it now; none when it is deleted.
    std::optional<Contact> ContactOf(qint64 ID) const
    {
        Recordset rs;
        ClsDataBase().GetNameInfo(ID, rs, *desk_);
        if (rs.EOF())
            return std::nullopt;
        return ContactColumns(rs).At(rs);
    }

private:
    bool server_;
    TestFolder folder_;
    QString text_;
    std::unique_ptr<Connection> desk_;
};

// The frame of the change log's cases: a new phone book of the engine for
// each case, and no error dialog that the case did not expect.
class ChangeLogCase : public QObject
{
    Q_OBJECT
public:
    explicit ChangeLogCase(BookKind Kind) : kind_(Kind) {}

protected:
    BookKind kind_;
    std::unique_ptr<ChangeLogBook> book_;
    ErrorDialogFixture dialog_;

private slots:
    void initTestCase() { qInfo("Engine: %s", kind_ == BookKind::Server ? "PostgreSQL server" : "SQLite file"); }
    void init()
    {
        book_ = std::make_unique<ChangeLogBook>(kind_);
        dialog_.Start();
    }
    void cleanup()
    {
        dialog_.End();
        book_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }
};

// Runs Test's cases once on each engine.
#define CHANGELOG_TEST_MAIN(Test)                                                                                      \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        int failed = 0;                                                                                                \
        for (BookKind kind : {BookKind::File, BookKind::Server}) {                                                     \
            Test test(kind);                                                                                           \
            failed += QTest::qExec(&test, argc, argv);                                                                 \
        }                                                                                                              \
        return failed;                                                                                                 \
    }
