/*
 * Checks that books written by AccessBookWriter are read back the same by two separate Access
 * readers: libmdb's mdb-json and a node script built on mdb-reader. Each data row builds a Book of
 * edge-case values, optionally adds many generated contacts, and writes it into a TestFolder with
 * WriteFile. expected() turns the Book into the rows each table should hold. Both readers' JSON
 * lines go through normalised(), then each table is compared row by row, in order, against that
 * expectation.
 */
#include "AccessBookWriter.h"
#include "TestFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace AccessBookWriter;

namespace {

// A row as both readers are compared: a missing and an empty text are the
// same (libmdb does not tell them apart), Yes/No is 1 or 0.
QJsonObject normalised(QJsonObject row)
{
    // keys() returns a copy, so removing or replacing entries inside the loop does not disturb the
    // iteration.
    for (const QString& key : row.keys()) {
        const QJsonValue value = row.value(key);
        // For example, {"Name": ""} and {} both become {}, and {"Active": true} becomes {"Active":
        // 1}.
        if (value.isNull() || (value.isString() && value.toString().isEmpty()))
            row.remove(key);
        else if (value.isBool())
            row.insert(key, value.toBool() ? 1 : 0);
    }
    return row;
}

// What a reader must find: each table's rows as JSON objects.
QMap<QString, QList<QJsonObject>> expected(const Book& book)
{
    QMap<QString, QList<QJsonObject>> tables;
    // Inserts only when the optional holds a value; a present but empty string is inserted here
    // and then dropped by normalised().
    const auto text = [](QJsonObject& row, const QString& key, const Text& value) {
        if (value)
            row.insert(key, *value);
    };
    for (const Category& category : book.Categories) {
        QJsonObject row{{QStringLiteral("ID"), category.ID}};
        text(row, QStringLiteral("CatName"), category.CatName);
        tables[QStringLiteral("tblCategory")] << normalised(row);
    }
    // tblFieldName holds a single row carrying every field's title, align and active columns;
    // without field definitions the table is expected to have no rows.
    if (!book.Fields.isEmpty()) {
        QJsonObject row;
        for (const FieldDefinition& field : book.Fields) {
            row.insert(Schema::FieldName(field.Number), field.Title);
            row.insert(Schema::FieldAlign(field.Number), field.Align);
            row.insert(Schema::FieldActive(field.Number), field.Active ? 1 : 0);
        }
        tables[QStringLiteral("tblFieldName")] << normalised(row);
    }
    for (const Contact& contact : book.Contacts) {
        QJsonObject row{{QStringLiteral("ID"), contact.ID}};
        text(row, QStringLiteral("Name"), contact.Name);
        // Column numbers run from 1 to FieldCount while Fields is zero-based, so column n reads
        // Fields[n - 1].
        for (int n = 1; n <= Schema::FieldCount; ++n)
            text(row, Schema::Field(n), contact.Fields[size_t(n - 1)]);
        text(row, QStringLiteral("Description"), contact.Description);
        // A missing category leaves CatID out, which matches the null a reader reports once
        // normalised() removes it.
        if (contact.CatID)
            row.insert(QStringLiteral("CatID"), *contact.CatID);
        tables[QStringLiteral("tblPhones")] << normalised(row);
    }
    return tables;
}

// On a timeout, a crash or a nonzero exit this only warns with stderr and still returns whatever
// stdout was produced, so the failure surfaces in the row-count comparison.
QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning().noquote() << program << arguments << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Expects one JSON object per non-blank line; a line that is not valid JSON yields an empty
// object.
QList<QJsonObject> jsonLines(const QByteArray& output)
{
    QList<QJsonObject> rows;
    for (const QByteArray& line : output.split('\n'))
        if (!line.trimmed().isEmpty())
            rows << normalised(QJsonDocument::fromJson(line).object());
    return rows;
}

const QStringList Tables = {QStringLiteral("tblCategory"), QStringLiteral("tblFieldName"),
                            QStringLiteral("tblPhones")};

} // namespace

class TstAccessBookWriter : public QObject
{
    Q_OBJECT
private slots:
    // Every generated file is read the same by libmdb and by mdb-reader, and
    // both find what was written: Persian text, empty and missing values,
    // several lines, memos in the row, in one long-value row and in a chain,
    // a category without contacts, a table without rows, and a book large
    // enough for usage maps kept on pages of their own.
    void bothReadersReadItBack_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<bool>("fields");
        QTest::newRow("edge cases") << 0 << true;
        QTest::newRow("no field titles") << 0 << false;
        QTest::newRow("many pages") << 12000 << true;
    }
    void bothReadersReadItBack()
    {
        QFETCH(int, contacts);
        QFETCH(bool, fields);
        Book book;
        book.Categories = {{1, QStringLiteral("خانواده")}, {4, QStringLiteral("بي مخاطب")}, {5, std::nullopt}};
        if (fields)
            book.Fields = SeedFields();
        Contact ali{1, QStringLiteral("علي کريمي"), {}, QStringLiteral("خط اول\r\nخط دوم"), 1};
        ali.Fields[0] = QStringLiteral("021-88776655");
        ali.Fields[1] = QString();
        ali.Fields[2] = QStringLiteral("ASCII only, compressed");
        ali.Fields[19] = QStringLiteral("ک ي");
        QString memo;
        while (memo.size() < 9000)
            memo += QStringLiteral("يادداشت بلند ");
        book.Contacts = {ali,
                         {2, QStringLiteral("Empty"), {}, QString(), std::nullopt},
                         {3, std::nullopt, {}, QString(1800, QChar(0x06A9)), 1},
                         {7, QStringLiteral("بلند"), {}, memo, 1}};
        // Generated IDs start at 100, so they never clash with the fixed IDs 1, 2, 3 and 7.
        for (int i = 0; i < contacts; ++i) {
            Contact c{100 + i, QStringLiteral("مخاطب شماره %1").arg(i), {}, QStringLiteral("توضيح %1").arg(i), 1};
            // Pads i to seven digits, so i = 42 gives "09120000042".
            c.Fields[0] = QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'));
            c.Fields[3] = QStringLiteral("تهران، خيابان %1").arg(i);
            book.Contacts << c;
        }
        TestFolder folder;
        const QString path = folder.File(QStringLiteral("DataB.mdb"));
        WriteFile(path, book);

        const QMap<QString, QList<QJsonObject>> wanted = expected(book);
        // The node script reads all tables in one run and tags each row with a "table" key,
        // whereas mdb-json is run once per table.
        const QList<QJsonObject> other =
            jsonLines(run(QStringLiteral("node"), QStringList{QStringLiteral(PHONEBOOK_MDB_READER_SCRIPT), path} + Tables));
        for (const QString& table : Tables) {
            const QList<QJsonObject> libmdb = jsonLines(run(QStringLiteral("mdb-json"), {path, table}));
            QList<QJsonObject> mdbReader;
            // The row is a copy, so take() strips the "table" key before the comparison without
            // changing other.
            for (QJsonObject row : other)
                if (row.take(QStringLiteral("table")).toString() == table)
                    mdbReader << row;
            // Sizes are checked first so that indexing below stays in range; rows are matched by
            // position, so both readers must return them in the order written.
            QCOMPARE(libmdb.size(), wanted.value(table).size());
            QCOMPARE(mdbReader.size(), wanted.value(table).size());
            for (qsizetype i = 0; i < libmdb.size(); ++i) {
                QCOMPARE(libmdb[i], wanted.value(table)[i]);
                QCOMPARE(mdbReader[i], wanted.value(table)[i]);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstAccessBookWriter)
#include "tst_AccessBookWriter.moc"
