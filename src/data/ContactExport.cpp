#include "data/ContactExport.h"

#include "base/Failure.h"
#include "data/ClsDataBase.h"
#include "data/DataErrors.h"
#include "errors/Guard.h"

#include <QSaveFile>
#include <QStringList>

#include <array>

namespace {

// Error number of a file that cannot be written ("Path/File access error").
constexpr qint32 FileAccessError = 75;
// Lines are collected and written a block at a time.
constexpr qsizetype BlockSize = 1 << 20;

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
constexpr int ColumnCount = int(ContactExport::Columns.size());

Failure cannotWrite(const QString& path, const QString& reason)
{
    return Failure(FileAccessError,
                   QStringLiteral("The export file \"%1\" cannot be written: %2").arg(path, reason));
}

// The file being written: a temporary file beside FileName, which Commit
// renames into place. Dropped without Commit, it leaves nothing behind.
class ExportFile
{
public:
    void Open(const QString& path)
    {
        file_.setFileName(path);
        file_.setDirectWriteFallback(false);
        // Unbuffered: the blocks go straight to the file, so a full disk
        // fails the write of its block instead of leaving a short file that
        // commit would still rename into place.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw cannotWrite(path, file_.errorString());
        block_.reserve(BlockSize + BlockSize / 4);
    }

    void WriteLine(const QString& line)
    {
        block_ += line.toUtf8();
        EndLine();
    }

    // A contact's line: its values in the columns' order. A value that
    // cannot be read leaves nothing of the line behind.
    void WriteContact(const Recordset& records, const std::array<int, ColumnCount>& columns)
    {
        const qsizetype start = block_.size();
        try {
            for (int i = 0; i < ColumnCount; ++i) {
                if (i > 0)
                    block_ += ',';
                block_ += ContactExport::ExportValue(records.Value(columns[size_t(i)]).toString()).toUtf8();
            }
        } catch (...) {
            block_.truncate(start);
            throw;
        }
        EndLine();
    }

    void Commit()
    {
        Flush();
        if (!file_.commit())
            throw cannotWrite(file_.fileName(), file_.errorString());
    }

private:
    void EndLine()
    {
        block_ += LineEnd;
        if (block_.size() >= BlockSize)
            Flush();
    }

    void Flush()
    {
        if (file_.write(block_) != block_.size())
            throw cannotWrite(file_.fileName(), file_.errorString());
        block_.truncate(0);
    }

    QSaveFile file_;
    QByteArray block_;
};

// Positions of the header's columns in the contacts' result.
std::array<int, ColumnCount> exportColumns(const Recordset& records)
{
    std::array<int, ColumnCount> columns{};
    for (int i = 0; i < ColumnCount; ++i) {
        const QString name = ContactExport::Columns[size_t(i)];
        columns[size_t(i)] = records.ColumnIndex(name);
        if (columns[size_t(i)] < 0)
            throw Failure(DataErrors::ColumnNotFound,
                          QStringLiteral("The contacts have no column \"%1\".").arg(name));
    }
    return columns;
}

QString header()
{
    QStringList names;
    for (const Schema::Identifier& column : ContactExport::Columns)
        names << column;
    return names.join(QLatin1Char(','));
}

} // namespace

const QString ContactExport::Header = header();

QString ContactExport::ExportValue(const QString& value)
{
    for (const QChar c : value)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            QString quoted = value;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    return value;
}

void ContactExport::ReadCategory(const QString& Category, Recordset& Records, Connection& Xcon)
{
    ClsDataBase data;
    if (Category == AllCategories)
        data.GetAllPhones(Records, Xcon);
    else
        data.GetAllPhonesByCat(Records, data.GetCatID(Category, Xcon), Xcon);
}

void LstExport(const QString& FileName, const QString& Category, Connection& Xcon)
{
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstExport(Sub)"));
    ClsDataBase data;
    Recordset records;
    qint64 catId = 0;
    ExportFile file;
    std::array<int, ColumnCount> columns{};
    if (g.test(8, [&] { return Category == ContactExport::AllCategories; })) {
        g(9, [&] { data.GetAllPhones(records, Xcon); });
    } else {
        g(10, [&] { catId = data.GetCatID(Category, Xcon); });
        g(11, [&] { data.GetAllPhonesByCat(records, catId, Xcon); });
    }
    g(12, [&] { file.Open(FileName); });
    g(13, [&] { file.WriteLine(ContactExport::Header); });
    if (g.test(14, [&] { return records.IsOpen(); }))
        g(15, [&] { columns = exportColumns(records); });
    while (g.test(16, [&] { return records.IsOpen() && !records.EOF(); })) {
        g(17, [&] { file.WriteContact(records, columns); });
        g(18, [&] { records.MoveNext(); });
    }
    g(19, [&] { file.Commit(); });
}
