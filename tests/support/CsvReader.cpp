/*
 * Reads a CSV file by running a short Python script that prints the parsed records as one JSON
 * array of arrays, then turns that JSON back into lists of strings.
 */
#include "CsvReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cstdio>

QList<QStringList> ReadCsv(const QString& path)
{
    static const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    print(json.dumps(list(csv.reader(f, strict=True))))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // Ends the whole test when Python takes over 60 seconds or exits nonzero, for instance because
    // strict parsing rejects bad quoting, showing Python's error text.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qFatal("python3 could not read %s as CSV: %s", qPrintable(path), python.readAllStandardError().constData());
    QList<QStringList> records;
    for (const QJsonValue record : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList values;
        for (const QJsonValue value : record.toArray())
            values << value.toString();
        records << values;
    }
    return records;
}
