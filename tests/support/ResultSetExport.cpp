/*
 * Rebuilds the export file from the program's result sets, one row per contact of the category, so
 * it can be set against the file the exporter writes now. It also compares two such files so that
 * a mismatch points at the line where it starts.
 */
#include "ResultSetExport.h"

#include "formats/csv/ContactExport.h"
#include "store/book/Recordset.h"

#include <QList>
#include <QTest>

#include <string>

QByteArray WrittenThroughResultSets(const QString& Category, Connection& Db)
{
    Recordset records;
    ContactExport::ReadCategory(Category, records, Db);
    std::string bytes = ContactExport::Header.toStdString() + "\r\n";
    for (; !records.EOF(); records.MoveNext()) {
        for (const Schema::Identifier& column : ContactExport::Columns) {
            // Every column but the first gets a comma before it. The test compares column texts,
            // so it relies on the first column's text appearing only once in Columns.
            if (column.Text() != ContactExport::Columns[0].Text())
                bytes += ',';
            ContactExport::AppendValue(bytes, records.Fields(column).toString().toUtf8());
        }
        bytes += "\r\n";
    }
    return QByteArray::fromStdString(bytes);
}

void CompareExportLines(const QByteArray& Actual, const QByteArray& Expected)
{
    // Splitting on '\n' alone leaves each line's '\r' in place, so a missing or extra carriage
    // return shows up as a differing piece.
    const QList<QByteArray> got = Actual.split('\n');
    const QList<QByteArray> want = Expected.split('\n');
    for (qsizetype i = 0; i < qMin(got.size(), want.size()); ++i)
        QVERIFY2(got[i] == want[i],
                 qPrintable(QStringLiteral("line piece %1: \"%2\" instead of \"%3\"")
                                .arg(i)
                                .arg(QString::fromUtf8(got[i]), QString::fromUtf8(want[i]))));
    // Counts are checked only after every shared piece matched. The final whole-array comparison
    // catches anything the pieces could not show.
    QCOMPARE(got.size(), want.size());
    QVERIFY(Actual == Expected);
}
