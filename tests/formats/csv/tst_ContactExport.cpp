#include "CsvReader.h"
#include "ErrorDialogFixture.h"
#include "NamesInListOrder.h"
#include "ResultSetExport.h"
#include "ScriptedErrorDialog.h"
#include "TestFolder.h"

#include "formats/csv/ContactExport.h"
#include "formats/csv/ExportJob.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

#include <algorithm>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The 24 values of a contact line: ID, Name, Field1 to Field20, Description, CatID.
QStringList record(qint64 id, const QString& name, const QMap<int, QString>& fields, const QString& description,
                   qint64 catId)
{
    QStringList values{QString::number(id), name};
    for (int n = 1; n <= 20; ++n)
        values << fields.value(n);
    return values << description << QString::number(catId);
}

} // namespace

class TstContactExport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<TestFolder>();
        db_ = folder_->OpenShippedDatabase();
        dialog_.Start();
        family_ = data_.GetCatID(QStringLiteral("خانواده"), *db_);
        friends_ = data_.GetCatID(QStringLiteral("دوستان"), *db_);
    }
    void cleanup()
    {
        QFile(folder_->File(QStringLiteral("readonly")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        dialog_.End();
        db_.reset();
        folder_.reset();
        VERIFY_NO_UNEXPECTED_ERROR(dialog_);
    }

    // Values a CSV reader would split or merge come back whole; the rest of
    // the line is written as it is.
    void valuesComeBackWhole()
    {
        const QString twoLines = QStringLiteral("خط اول\r\nخط دوم");
        data_.AddContact(family_, QStringLiteral("رضايي، علي, مهندس"), twoLines,
                         {{1, QStringLiteral("021-88776655")}, {2, QString()}, {3, QStringLiteral("say \"hi\"")},
                          {20, QStringLiteral("\"")}},
                         *db_);
        data_.AddContact(family_, QStringLiteral("مريم"), QStringLiteral("line\nbreak"), {{4, QStringLiteral(",")}},
                         *db_);
        const qint64 first = idOf(QStringLiteral("رضايي، علي, مهندس"));
        const qint64 second = idOf(QStringLiteral("مريم"));

        const QString path = folder_->File(QStringLiteral("Export.txt"));
        LstExport(path, QStringLiteral("خانواده"), *db_);

        const QList<QStringList> records = ReadCsv(path);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0], ContactExport::Header.split(QLatin1Char(',')));
        QCOMPARE(records[1], record(first, QStringLiteral("رضايي، علي, مهندس"),
                                    {{1, QStringLiteral("021-88776655")}, {3, QStringLiteral("say \"hi\"")},
                                     {20, QStringLiteral("\"")}},
                                    twoLines, family_));
        QCOMPARE(records[2], record(second, QStringLiteral("مريم"), {{4, QStringLiteral(",")}},
                                    QStringLiteral("line\nbreak"), family_));

        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith(ContactExport::Header.toUtf8() + "\r\n"));
        QVERIFY(bytes.endsWith(",\"line\nbreak\"," + QByteArray::number(family_) + "\r\n"));
        QVERIFY(bytes.contains(",\"say \"\"hi\"\"\","));
        QVERIFY(bytes.contains(",\"\"\"\","));
    }

    // A file without such values is exactly the plain format: no quotes, UTF-8
    // without a byte-order mark, CR LF after every line.
    void plainValuesAreWrittenAsTheyAre()
    {
        data_.AddContact(friends_, QStringLiteral("علي"), QStringLiteral("دوست"),
                         {{1, QStringLiteral("021-1234")}, {5, QStringLiteral("fax 'x'")}}, *db_);
        const qint64 id = idOf(QStringLiteral("علي"));
        const QString path = folder_->File(QStringLiteral("plain.txt"));
        LstExport(path, QStringLiteral("دوستان"), *db_);
        const QByteArray expected = ContactExport::Header.toUtf8() + "\r\n" + QByteArray::number(id)
            + ",علي,021-1234,,,,fax 'x',,,,,,,,,,,,,,,,دوست," + QByteArray::number(friends_) + "\r\n";
        QCOMPARE(readAll(path), expected);
    }

    // A NUL inside a value hides nothing after it: the value is written whole.
    void aNulInsideAValueKeepsTheRest()
    {
        const QChar nul(u'\0');
        const QString name = QStringLiteral("علي") + nul + QStringLiteral("رضا");
        const QString phone = QStringLiteral("021") + nul + QStringLiteral("8877");
        const QString note = nul + QStringLiteral("پس از صفر");
        data_.AddContact(friends_, name, note, {{1, phone}}, *db_);
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        LstExport(path, QStringLiteral("دوستان"), *db_);

        const QByteArray expected = ContactExport::Header.toUtf8() + "\r\n" + QByteArray::number(idOf(name)) + ','
            + name.toUtf8() + ',' + phone.toUtf8() + QByteArray(20, ',') + note.toUtf8() + ','
            + QByteArray::number(friends_) + "\r\n";
        QCOMPARE(readAll(path), expected);
    }

    // The category chooses the contacts: all of them in Persian alphabetical
    // order for "همه", else only the category's in the order stored; none
    // gives the header alone.
    void followsTheCategory()
    {
        data_.AddContact(friends_, QStringLiteral("ياسر"), QString(), {}, *db_);
        data_.AddContact(family_, QStringLiteral("گلناز"), QString(), {}, *db_);
        data_.AddContact(family_, QStringLiteral("بابک"), QString(), {}, *db_);
        data_.AddContact(family_, QStringLiteral("چنگيز"), QString(), {}, *db_);
        data_.AddContact(friends_, QStringLiteral("احمد"), QString(), {}, *db_);
        data_.AddContact(family_, QStringLiteral("پرويز"), QString(), {}, *db_);
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        const auto names = [&] {
            QStringList names;
            for (const QStringList& values : ReadCsv(path).mid(1))
                names << values.value(1);
            return names;
        };
        LstExport(path, ContactExport::AllCategories, *db_);
        QCOMPARE(names(), (QStringList{QStringLiteral("احمد"), QStringLiteral("بابک"), QStringLiteral("پرويز"),
                                       QStringLiteral("چنگيز"), QStringLiteral("گلناز"), QStringLiteral("ياسر")}));
        LstExport(path, QStringLiteral("دوستان"), *db_);
        QCOMPARE(names(), (QStringList{QStringLiteral("ياسر"), QStringLiteral("احمد")}));
        LstExport(path, QStringLiteral("خدمات"), *db_);
        QCOMPARE(readAll(path), ContactExport::Header.toUtf8() + "\r\n");
    }

    // The file is byte for byte what the program wrote through its result
    // sets: values a CSV reader would split, values without a value, names
    // without a value or empty, Persian names whose alphabetical order is not
    // the order of their codes, Arabic Kaf and Yeh, Latin names and digits,
    // equal names (by ID), and values the engine holds as numbers, as bytes
    // or as malformed text. Every contact, and each category in the order the
    // database gives.
    void writesWhatTheResultSetsGave()
    {
        const Sql insert("insert into tblPhones (Name, Field1, Field2, Field5, Field20, Description, CatID) "
                         "values (?, ?, ?, ?, ?, ?, ?)");
        const QVariant none;
        const QList<QVariantList> rows{
            {QStringLiteral("رضايي، علي, مهندس"), QStringLiteral("خط اول\r\nخط دوم"), QStringLiteral("say \"hi\""),
             QStringLiteral("\""), QStringLiteral("a\rb"), QStringLiteral("line\nbreak"), family_},
            {none, QStringLiteral("بي نام"), none, none, none, none, friends_},
            {QString(""), QStringLiteral("نام خالي"), QString(""), none, none, none, family_},
            {QStringLiteral("تقي"), QStringLiteral(",,"), none, none, none, QStringLiteral("\"\""), friends_},
            {QStringLiteral("پرويز"), none, none, none, none, none, family_},
            {QStringLiteral("علي"), QStringLiteral("يای عربي"), none, none, none, none, friends_},
            {QStringLiteral("علی"), QStringLiteral("یای فارسی"), none, none, none, none, family_},
            {QStringLiteral("كاظم"), QStringLiteral("كاف عربي"), none, none, none, none, friends_},
            {QStringLiteral("کاظم"), QStringLiteral("کاف فارسي"), none, none, none, none, family_},
            {QStringLiteral("Zed"), none, none, none, none, none, friends_},
            {QStringLiteral("adam"), QStringLiteral("x"), none, none, none, none, family_},
            {QStringLiteral("مريم"), QStringLiteral("اولي"), none, none, none, none, friends_},
            {QStringLiteral("گلناز"), none, none, none, none, none, family_},
            {QStringLiteral("مريم"), QStringLiteral("دومي"), none, none, none, none, family_},
            {none, QStringLiteral("بي نام دوم"), none, none, none, none, family_},
            {QStringLiteral("لادن"), none, none, none, none, none, friends_},
            {QStringLiteral("چنگيز"), QStringLiteral("\U0001F600"), none, none, none, none, family_},
            {QStringLiteral("حسن"), none, none, none, none, none, friends_},
            {QStringLiteral("ژاله"), none, none, none, none, none, family_},
            {QStringLiteral("سارا"), none, none, none, none, none, friends_},
            {QStringLiteral("123"), none, none, none, none, none, family_},
            {QStringLiteral("۱۲۳"), none, none, none, none, none, friends_},
            {QStringLiteral("مريم") + QChar(u'\0') + QStringLiteral("دخت"), QStringLiteral("a") + QChar(u'\0'), none,
             none, none, none, family_},
        };
        for (const QVariantList& row : rows)
            db_->Execute(insert, row);
        // What the program never writes but another SQLite program may: a
        // number, bytes, malformed UTF-8 and the codes the engine replaces.
        db_->Execute("insert into tblPhones (Name, Field1, Field2, Field3, CatID) values (CAST(X'C3A9FF' AS TEXT), "
                     "CAST(X'EFBFBE' AS TEXT), CAST(X'EDA080' AS TEXT), X'D8B9D984D98A2C', 2.5)");
        db_->Execute("insert into tblPhones (Name, Field1, CatID) values (X'D8B1D8B6D8A7', CAST(X'C080' AS TEXT), "
                     "'abc')");
        db_->Execute("insert into tblPhones (Name, Field1, CatID) values (42, 1.5, 1e20)");

        const QString path = folder_->File(QStringLiteral("Export.txt"));
        for (const QString& category : {ContactExport::AllCategories, QStringLiteral("خانواده"),
                                        QStringLiteral("دوستان"), QStringLiteral("همکاران")}) {
            LstExport(path, category, *db_);
            CompareExportLines(readAll(path), WrittenThroughResultSets(category, *db_));
        }
    }

    // More contacts than the export reads in one piece, many with equal
    // names, come out as the result sets gave them.
    void manyContactsWithEqualNames()
    {
        db_->Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70000) "
                     "INSERT INTO tblPhones (Name, Field1, Description, CatID) "
                     "SELECT CASE WHEN i % 997 = 0 THEN NULL "
                     "ELSE char(1575 + i % 37) || char(1740 + i % 3) || char(1705 + i % 2) END, '021-' || i, "
                     "CASE WHEN i % 5 = 0 THEN 'a,b' WHEN i % 7 = 0 THEN NULL ELSE 'x' END, 1 + i % 3 FROM n");
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        for (const QString& category : {ContactExport::AllCategories, QStringLiteral("دوستان")}) {
            LstExport(path, category, *db_);
            CompareExportLines(readAll(path), WrittenThroughResultSets(category, *db_));
        }
    }

    // Every contact in the list's order, and a category's in the order stored.
    void contactsComeInTheListsOrder()
    {
        StoreNamesInListOrder(*db_, ClsDataBase().GetCatID(QStringLiteral("خانواده"), *db_));
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        LstExport(path, ContactExport::AllCategories, *db_);
        QCOMPARE(IdsOfExport(readAll(path)), IdsInListOrder());
        LstExport(path, QStringLiteral("خانواده"), *db_);
        QList<qint64> stored = IdsInListOrder();
        std::sort(stored.begin(), stored.end());
        QCOMPARE(IdsOfExport(readAll(path)), stored);
    }

    // A cancelled export leaves the earlier file as it was and nothing beside it.
    void cancelledExportLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("category");
        QTest::newRow("every contact") << ContactExport::AllCategories;
        QTest::newRow("a category") << QStringLiteral("خانواده");
    }
    void cancelledExportLeavesTheOldFile()
    {
        QFETCH(QString, category);
        data_.AddContact(family_, QStringLiteral("مريم"), QString(), {}, *db_);
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        writeFile(path, "the old export");
        bool written = true;
        LstExport(path, category, *db_, [&](ExportJob& job) {
            job.Cancel();
            written = job.Run();
        });
        QVERIFY(!written);
        QCOMPARE(readAll(path), QByteArray("the old export"));
        QCOMPARE(QDir(folder_->Path()).entryList(QDir::Files), QStringList{QStringLiteral("Export.txt")});
    }

    void replacesAnExistingFile()
    {
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        writeFile(path, QByteArray(10000, 'x'));
        LstExport(path, QStringLiteral("همکاران"), *db_);
        QCOMPARE(readAll(path), ContactExport::Header.toUtf8() + "\r\n");
        QCOMPARE(QDir(folder_->Path()).entryList({QStringLiteral("Export*")}, QDir::Files),
                 QStringList{QStringLiteral("Export.txt")});
    }

    // A symbolic link planted where the file goes (in a shared folder, by
    // another user) is replaced by the export; the file it points to keeps
    // what it held, and nothing is left in its folder.
    void replacesALinkNotWhatItPointsTo_data()
    {
        QTest::addColumn<QString>("category");
        QTest::newRow("every contact") << ContactExport::AllCategories;
        QTest::newRow("a category") << QStringLiteral("همکاران");
    }
    void replacesALinkNotWhatItPointsTo()
    {
        QFETCH(QString, category);
        QDir(folder_->Path()).mkdir(QStringLiteral("victim"));
        const QString victim = folder_->File(QStringLiteral("victim/important.conf"));
        writeFile(victim, "the victim's settings");
        const QString path = folder_->File(QStringLiteral("Export.txt"));
        QVERIFY(QFile::link(victim, path));
        LstExport(path, category, *db_);
        QCOMPARE(readAll(victim), QByteArray("the victim's settings"));
        QCOMPARE(QDir(folder_->File(QStringLiteral("victim"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("important.conf")});
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(readAll(path).startsWith(ContactExport::Header.toUtf8() + "\r\n"));
        QCOMPARE(QDir(folder_->Path()).entryList({QStringLiteral("Export*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Export.txt")});
    }

    // A file that cannot be written is reported with its path and reason, and
    // leaves nothing behind: in a "folder" that is a file, in a folder that
    // does not exist, in a folder nobody may write.
    void unwritableFileGoesToTheGuard_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("a file") << QStringLiteral("notafolder");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("read-only") << QStringLiteral("readonly");
    }
    void unwritableFileGoesToTheGuard()
    {
        QFETCH(QString, folder);
        writeFile(folder_->File(QStringLiteral("notafolder")), "keep");
        QDir(folder_->Path()).mkdir(QStringLiteral("readonly"));
        writeFile(folder_->File(QStringLiteral("readonly/Export.txt")), "old");
        QFile(folder_->File(QStringLiteral("readonly"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (folder == QLatin1String("readonly") && ::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        const QString path = folder_->File(folder + QStringLiteral("/Export.txt"));
        LstExport(path, ContactExport::AllCategories, *db_);
        QCOMPARE(dialog_->Reports.size(), 1);
        const ReportedFailure failure = dialog_->Reports.takeFirst();
        QCOMPARE(failure.Number, 75);
        QCOMPARE(failure.Procedure, QStringLiteral("LstExport(Sub)"));
        QCOMPARE(failure.Line, 12);
        QVERIFY2(failure.Description.contains(path), qPrintable(failure.Description));
        QCOMPARE(readAll(folder_->File(QStringLiteral("notafolder"))), QByteArray("keep"));
        QCOMPARE(readAll(folder_->File(QStringLiteral("readonly/Export.txt"))), QByteArray("old"));
        QCOMPARE(QDir(folder_->File(QStringLiteral("readonly"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Export.txt")});
        QVERIFY(!QFileInfo::exists(folder_->File(QStringLiteral("missing"))));
    }

private:
    qint64 idOf(const QString& name)
    {
        Recordset rs;
        data_.CheckFoundName(name, rs, *db_);
        return rs.Fields(QStringLiteral("ID")).toLongLong();
    }

    std::unique_ptr<TestFolder> folder_;
    std::shared_ptr<Connection> db_;
    ErrorDialogFixture dialog_;
    ClsDataBase data_;
    qint64 family_ = 0;
    qint64 friends_ = 0;
};

QTEST_GUILESS_MAIN(TstContactExport)
#include "tst_ContactExport.moc"
