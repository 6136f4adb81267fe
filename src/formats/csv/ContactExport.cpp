#include "formats/csv/ContactExport.h"

#include "errors/Guard.h"
#include "formats/csv/ExportJob.h"
#include "store/book/ClsDataBase.h"

#include <QStringList>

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

void LstExport(const QString& FileName, const QString& Category, Connection& Xcon, const ContactExport::Runner& Run)
{
    Guard g(QStringLiteral("FrmMain"), QStringLiteral("LstExport(Sub)"));
    ClsDataBase data;
    qint64 catId = 0;
    std::unique_ptr<ExportJob> job;
    const bool all = g.value(8, [&] { return Category == ContactExport::AllCategories; });
    if (g.test(9, [&] { return !all; }))
        g(10, [&] { catId = data.GetCatID(Category, Xcon); });
    g(11, [&] { job = std::make_unique<ExportJob>(FileName, Xcon, all, catId); });
    g(12, [&] {
        if (Run)
            Run(*job);
        else
            job->Run();
    });
}
