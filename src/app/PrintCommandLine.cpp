#include "app/PrintCommandLine.h"

#include "base/Failure.h"
#include "data/ClsDataBase.h"
#include "data/Connection.h"
#include "data/ConnectionParts.h"
#include "data/ContactExport.h"
#include "data/Settings.h"
#include "ui/print/PrintJob.h"
#include "ui/print/PrintedContacts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>

#include <cstdio>
#include <cstring>
#include <optional>

namespace PrintCommandLine {

namespace {

enum ExitStatus { Done = 0, Refused = 1, Misused = 2 };

// Contacts counted or painted between two looks at a failure.
constexpr int Steps = 1000;

void say(FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

struct Request
{
    QString file;
    QString book;
    QString category = ContactExport::AllCategories;
    PhoneListLayout layout = PhoneListLayout::Cards;
};

std::optional<Request> parse(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments[1].startsWith(QLatin1String("--")))
        return std::nullopt;
    Request request;
    request.file = arguments[1];
    for (qsizetype i = 2; i + 1 < arguments.size(); i += 2) {
        const QString& option = arguments[i];
        const QString& value = arguments[i + 1];
        if (option == QLatin1String("--from"))
            request.book = value;
        else if (option == QLatin1String("--category"))
            request.category = value;
        else if (option == QLatin1String("--layout")
                 && (value == QLatin1String("cards") || value == QLatin1String("table")))
            request.layout = value == QLatin1String("table") ? PhoneListLayout::Table : PhoneListLayout::Cards;
        else
            return std::nullopt;
    }
    return arguments.size() % 2 == 0 ? std::optional(request) : std::nullopt;
}

QString bookText(const Request& request)
{
    if (!request.book.isEmpty())
        return ConnectionTextFor(QFileInfo(request.book).absoluteFilePath());
    const QString stored = Settings::program().databaseLocation();
    return stored.isEmpty() ? Settings::definition(Settings::Key::DatabaseLocation).defaultValue() : stored;
}

int print(const Request& request)
{
    Connection book;
    book.Open(bookText(request));
    Recordset found;
    if (request.category != ContactExport::AllCategories
        && !ClsDataBase().CheckFoundCategory(request.category, found, book)) {
        say(stderr, QStringLiteral("phonebook: دسته بندي «%1» در دفترچه تلفن وجود ندارد.").arg(request.category));
        return Refused;
    }
    const QList<FieldDefinition> fields = PrintedContacts::ActiveFields(book);
    QList<PrintedContact> contacts = PrintedContacts::Read(request.category, fields, book);
    if (contacts.isEmpty()) {
        say(stderr, QStringLiteral("phonebook: در اين دسته بندي مخاطبي براي چاپ وجود ندارد."));
        return Refused;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(request.file);
    printer.setDocName(QStringLiteral("فهرست تلفن"));
    PrintJob job(printer, std::move(contacts), PrintedContacts::Setup(request.category, request.layout, fields));
    if (!job.Begin()) {
        say(stderr, QStringLiteral("phonebook: فايل «%1» قابل نوشتن نيست.").arg(request.file));
        return Refused;
    }
    while (!job.Step(Steps)) {
    }
    say(stdout, job.Report());
    return Done;
}

} // namespace

bool Handles(int argc, char* argv[])
{
    return argc > 1 && std::strcmp(argv[1], "--print") == 0;
}

int Run(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<Request> request = parse(QCoreApplication::arguments().mid(1));
    if (!request) {
        say(stderr,
            QStringLiteral("usage: phonebook --print FILE.pdf [--from BOOK.db] [--category NAME] "
                           "[--layout cards|table]"));
        return Misused;
    }
    try {
        return print(*request);
    } catch (const Failure& failure) {
        say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

} // namespace PrintCommandLine
