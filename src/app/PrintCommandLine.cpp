/*
 * Serves the --print command. Run forces Qt's offscreen platform, builds a QGuiApplication and
 * hands the remaining arguments to parse. parse turns them into a Request, defaulting to every
 * category and to cards. print opens the phone book, checks the category, reads the active fields
 * and the contacts, and renders them into one PDF through PrintJob. Each refusal writes a message
 * to standard error and returns Refused; a Failure thrown inside print ends the same way.
 */
#include "app/PrintCommandLine.h"

#include "app/CommandLine.h"
#include "base/Failure.h"
#include "formats/csv/ContactExport.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "ui/print/PrintJob.h"
#include "ui/print/PrintedContacts.h"

#include <QGuiApplication>
#include <QPrinter>

#include <cstdio>
#include <cstring>
#include <optional>

namespace PrintCommandLine {

namespace {

using CommandLine::Done;
using CommandLine::Refused;
using CommandLine::Say;

struct Request
{
    QString file;
    QHash<QString, QString> given; // the options
    QString category;
    PhoneListLayout layout = PhoneListLayout::Cards;
};

std::optional<Request> parse(const QStringList& arguments)
{
    const std::optional<QHash<QString, QString>> given = CommandLine::Options(
        arguments, {QStringLiteral("--from"), QStringLiteral("--category"), QStringLiteral("--layout")});
    // An absent --layout means cards, and any value other than cards or table makes parse return
    // nullopt, which Run reports as misuse.
    const QString layout = given ? given->value(QStringLiteral("--layout"), QStringLiteral("cards")) : QString();
    if (!given || (layout != QLatin1String("cards") && layout != QLatin1String("table")))
        return std::nullopt;
    // arguments[0] is --print itself, so arguments[1] is the PDF file: "--print out.pdf --layout
    // table" gives out.pdf, a table and every category.
    return Request{arguments[1], *given, given->value(QStringLiteral("--category"), ContactExport::AllCategories),
                   layout == QLatin1String("table") ? PhoneListLayout::Table : PhoneListLayout::Cards};
}

int print(const Request& request)
{
    Connection book;
    book.Open(CommandLine::BookText(request.given));
    Recordset found;
    // Only a category that was named is looked up; the AllCategories default skips the check.
    if (request.category != ContactExport::AllCategories
        && !ClsDataBase().CheckFoundCategory(request.category, found, book)) {
        Say(stderr, QStringLiteral("phonebook: دسته بندي «%1» در دفترچه تلفن وجود ندارد.").arg(request.category));
        return Refused;
    }
    const QList<FieldDefinition> fields = PrintedContacts::ActiveFields(book);
    QList<Contact> contacts = PrintedContacts::Read(request.category, book);
    if (contacts.isEmpty()) {
        Say(stderr, QStringLiteral("phonebook: در اين دسته بندي مخاطبي براي چاپ وجود ندارد."));
        return Refused;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(request.file);
    printer.setDocName(QStringLiteral("فهرست تلفن"));
    PrintJob job(printer, std::move(contacts), PrintedContacts::Setup(request.category, request.layout, fields));
    if (!job.Begin()) {
        Say(stderr, QStringLiteral("phonebook: فايل «%1» قابل نوشتن نيست.").arg(request.file));
        return Refused;
    }
    // With no window to show progress, the whole job runs as a single step of Total.
    job.Step(job.Total());
    Say(stdout, job.Report());
    return Done;
}

} // namespace

bool Handles(int argc, char* argv[])
{
    return argc > 1 && std::strcmp(argv[1], "--print") == 0;
}

int Run(int argc, char* argv[])
{
    // This must be set before the application is built, because Qt picks its platform then;
    // without it, a machine with no display could not print.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // mid(1) drops the program's own name, so --print comes first.
    const std::optional<Request> request = parse(QCoreApplication::arguments().mid(1));
    if (!request)
        return CommandLine::Misuse(QStringLiteral(
            "usage: phonebook --print FILE.pdf [--from BOOK.db] [--category NAME] [--layout cards|table]"));
    try {
        return print(*request);
    } catch (const Failure& failure) {
        Say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

} // namespace PrintCommandLine
