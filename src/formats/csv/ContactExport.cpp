/*
 * Writes the phone book's CSV export. The header line is built once from ContactExport::Columns.
 * Each value is appended either as it is or in quotes with its quotes doubled. LstExport resolves
 * the category to an ID and then hands an ExportJob to the runner, or runs it itself.
 */
#include "formats/csv/ContactExport.h"

#include "errors/Guard.h"
#include "formats/csv/ExportJob.h"
#include "store/book/ClsDataBase.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

QString header()
{
    QStringList names;
    for (const Schema::Identifier& column : ContactExport::Columns)
        names << column;
    return names.join(QLatin1Char(','));
}

} // namespace

const QString ContactExport::Header = header();

void ContactExport::AppendValue(std::string& Out, QByteArrayView Value)
{
    if (std::any_of(Value.begin(), Value.end(), [](char byte) { return Quotes(static_cast<unsigned char>(byte)); }))
        AppendQuoted(Out, Value);
    else
        Out.append(Value.data(), std::size_t(Value.size()));
}

void ContactExport::AppendQuoted(std::string& Out, QByteArrayView Value)
{
    Out += '"';
    const char* text = Value.data();
    const char* end = text + Value.size();
    while (text < end) {
        const auto* quote = static_cast<const char*>(std::memchr(text, '"', std::size_t(end - text)));
        if (!quote) {
            Out.append(text, std::size_t(end - text));
            break;
        }
        // Copies the text up to and including each double quote and then adds one more, so a"b
        // becomes "a""b".
        Out.append(text, std::size_t(quote - text + 1));
        Out += '"';
        text = quote + 1;
    }
    Out += '"';
}

void ContactExport::ReadCategory(const QString& Category, Recordset& Records, Connection& Xcon)
{
    ClsDataBase data;
    if (Category == AllCategories)
        data.GetAllPhones(Records, Xcon);
    else
        data.GetAllPhonesByCat(Records, data.GetCatID(Category, Xcon), Xcon);
}

void LstExport(const QString& FileName, const QString& Category, Connection& Xcon, const ContactExport::Runner& Run)
{
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstExport(Sub)"));
    ClsDataBase data;
    qint64 catId = 0;
    std::unique_ptr<ExportJob> job;
    const bool all = g.value(8, [&] { return Category == ContactExport::AllCategories; });
    // For AllCategories, catId stays 0 and the job is built to read every contact; only a named
    // category is looked up with GetCatID.
    if (g.test(9, [&] { return !all; }))
        g(10, [&] { catId = data.GetCatID(Category, Xcon); });
    g(11, [&] { job = std::make_unique<ExportJob>(FileName, Xcon, all, catId); });
    g(12, [&] {
        // Without a runner, the job runs here on the calling thread until it ends.
        if (Run)
            Run(*job);
        else
            job->Run();
    });
}
