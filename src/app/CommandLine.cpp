#include "app/CommandLine.h"

#include "app/BackupCommandLine.h"
#include "app/CommandLineUsage.h"
#include "app/VCardCommandLine.h"
#include "backup/BookBackups.h"
#include "base/AppInfo.h"
#include "base/Failure.h"
#include "base/ProgramFolder.h"
#include "formats/access/AccessConversion.h"
#include "formats/csv/ContactExport.h"
#include "formats/csv/ExportJob.h"
#include "import/ContactImport.h"
#include "import/ImportReport.h"
#include "settings/Settings.h"
#include "store/book/ClsDataBase.h"
#include "store/book/Connection.h"
#include "store/book/Engines.h"
#include "store/book/ImportJob.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace CommandLine {

std::optional<QHash<QString, QString>> Options(const QStringList& Arguments, const QStringList& Known,
                                               const QStringList& Flags)
{
    QHash<QString, QString> found;
    if (Arguments.size() < 2)
        return std::nullopt;
    for (qsizetype i = 2; i < Arguments.size(); ++i) {
        if (Flags.contains(Arguments[i])) {
            found.insert(Arguments[i], QString());
        } else if (Known.contains(Arguments[i]) && i + 1 < Arguments.size()) {
            found.insert(Arguments[i], Arguments[i + 1]);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return found;
}

QString BookText(const QHash<QString, QString>& Given)
{
    const QString book = Given.value(QStringLiteral("--into"), Given.value(QStringLiteral("--from")));
    if (!book.isEmpty())
        return ConnectionTextFor(QFileInfo(book).absoluteFilePath());
    const QString stored = Settings::program().databaseLocation();
    return stored.isEmpty() ? Settings::definition(Settings::Key::DatabaseLocation).defaultValue() : stored;
}

void Say(FILE* Stream, const QString& Text)
{
    std::fputs(qPrintable(Text + QLatin1Char('\n')), Stream);
}

namespace {


// A refusal as one whole line: a control character of a name (a NUL would
// end the line there) is shown by its picture, U+2400 and on.
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(c.unicode() == 0x7F ? 0x2421 : 0x2400 + c.unicode());
    return text;
}

// Asks for the password on the terminal, without showing what is typed;
// nothing when the program does not run at a terminal.
std::optional<QString> askPassword(const QString& account)
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fprintf(stderr, "Password for %s: ", qPrintable(account));
    termios shown{};
    tcgetattr(STDIN_FILENO, &shown);
    termios hidden = shown;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    std::fputc('\n', stderr);
    return QString::fromStdString(line);
}

int createShared(const QString& connectionText)
{
    const ConnectionParts parts = ParseConnectionText(connectionText);
    if (!parts.IsServer()) {
        Say(stderr, QStringLiteral("phonebook: --create-shared needs a PostgreSQL connection text, such as "
                                   "\"Provider=PostgreSQL;Host=db.office;Database=phonebook;User ID=owner\""));
        return Misused;
    }
    try {
        try {
            Say(stdout, Engines::Create(connectionText));
        } catch (const Failure& failure) {
            // The server wants a password that none of PostgreSQL's own ways
            // (~/.pgpass, PGPASSWORD, peer authentication) gave: asked once.
            const std::optional<QString> password =
                failure.Number() == DataErrors::LoginRefused ? askPassword(parts.ServerAccount()) : std::nullopt;
            if (!password)
                throw;
            Say(stdout, Engines::Create(connectionText, *password));
        }
        return Done;
    } catch (const Failure& failure) {
        Say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

// The progress line on standard error, written over itself.
void progress(qint64 done, qint64 total)
{
    std::fprintf(stderr, "\r%lld / %lld", static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(stderr);
}

// The import's count of contacts added to a contact of their name, after
// its other counts; nothing when there is none.
QString merged(qint64 count)
{
    return count > 0 ? QStringLiteral(", %1 added to a contact of the same name").arg(count) : QString();
}

int importFile(const QString& file, const QHash<QString, QString>& given, ContactImport::OnDuplicate onDuplicate)
{
    const QString into = given.value(QStringLiteral("--into"));
    QString reason;
    const ContactImport::Kind kind = ContactImport::KindOf(file, &reason);
    if (kind == ContactImport::Kind::Unreadable) {
        Say(stderr, QStringLiteral("phonebook: cannot read \"%1\": %2").arg(file, reason));
        return Refused;
    }
    if (kind == ContactImport::Kind::Neither) {
        Say(stderr,
            QStringLiteral("phonebook: \"%1\" is neither an Access phone book (.mdb), an export file of the "
                           "phone book nor a vCard file; nothing was imported.")
                .arg(file));
        return Refused;
    }
    try {
        if (kind == ContactImport::Kind::Access && !into.isEmpty() && !QFileInfo::exists(into)) {
            const AccessConversion::Counts counts = AccessConversion::Convert(file, into, progress);
            std::fputc('\n', stderr);
            Say(stdout, QStringLiteral("%1: %2 contacts read, %3 written, %4 refused; report in %5")
                            .arg(into)
                            .arg(counts.Read)
                            .arg(counts.Written)
                            .arg(counts.Refused)
                            .arg(counts.ReportPath));
            return counts.Written > 0 ? Done : Refused;
        }
        const QString text = BookText(given);
        Connection book;
        book.Open(text);
        // All or nothing: a book that cannot be changed is refused, and an
        // import interrupted leaves the book as it was.
        ContactImport::Result result;
        ImportJob job(book, [&](Connection& into, const ImportJob::Progress& report) {
            result = ContactImport::ImportFile(
                file, into,
                [&](qint64 done, qint64 total) {
                    report(done, total);
                    progress(done, total);
                },
                [onDuplicate](const QString&, const QString&) { return onDuplicate; });
        });
        job.Run();
        std::fputc('\n', stderr);
        for (const QString& refusal : result.Refusals)
            Say(stderr, printable(refusal));
        Say(stdout,
            QStringLiteral("%1: %2 contacts read, %3 added, %4 refused")
                    .arg(into.isEmpty() ? text : into)
                    .arg(result.Read)
                    .arg(result.Added)
                    .arg(result.Refused)
                + merged(result.Merged));
        if (const QString report = ImportReport::Write(file, book, result); !report.isEmpty())
            Say(stdout, QStringLiteral("report in %1").arg(report));
        return result.Added + result.Merged > 0 ? Done : Refused;
    } catch (const Failure& failure) {
        Say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

// Writes the export file of the export link: the contacts of the category,
// else of every contact.
int exportFile(const QString& file, const QHash<QString, QString>& given)
{
    const QString category = given.value(QStringLiteral("--category"));
    try {
        Connection book;
        book.Open(BookText(given));
        // The category box's «همه» stands for every contact here too.
        const bool all = category.isEmpty() || category == ContactExport::AllCategories;
        ClsDataBase data;
        Recordset found;
        if (!all && !data.CheckFoundCategory(category, found, book)) {
            Say(stderr, QStringLiteral("phonebook: the phone book has no category \"%1\"").arg(category));
            return Refused;
        }
        ExportJob job(file, book, all, all ? 0 : data.GetCatID(category, book));
        job.Run();
        Say(stdout, QStringLiteral("%1 contacts written to \"%2\"").arg(job.Contacts()).arg(file));
        return Done;
    } catch (const Failure& failure) {
        Say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

// An import into a phone-book file that does not exist makes it first, a copy
// of the shipped empty book, and takes it away again when nothing came of the
// import. An Access file makes a book of its own (see importFile).
int importIntoNewBook(const QStringList& arguments, const std::function<int()>& import)
{
    // Read as the import reads it; a misuse makes nothing, the import says it.
    const QString into =
        Options(arguments, {QStringLiteral("--into"), QStringLiteral("--category"), QStringLiteral("--on-duplicate")})
            .value_or(QHash<QString, QString>())
            .value(QStringLiteral("--into"));
    const QFileInfo book(into);
    if (into.isEmpty() || book.exists() || book.isSymLink()) {
        // A book that holds contacts already is copied first; a failing copy
        // stops the import.
        try {
            if (std::optional<BookBackups> backups = BookBackups::Of(BookText({{QStringLiteral("--into"), into}})))
                backups->Before(BookBackups::Operation::Import);
        } catch (const Failure& failure) {
            Say(stderr,
                QStringLiteral("phonebook: ") + failure.Description() + QStringLiteral("\nNothing was imported."));
            return Refused;
        }
        return import();
    }
    if (ContactImport::KindOf(arguments.at(1)) == ContactImport::Kind::Access)
        return import();
    QString reason;
    if (!CopyShippedPhoneBook(into, reason)) {
        Say(stderr, QStringLiteral("phonebook: the phone book \"%1\" cannot be made: %2").arg(into, reason));
        return Refused;
    }
    const int status = import();
    if (status != Done)
        QFile::remove(into);
    return status;
}

} // namespace

std::optional<ContactImport::OnDuplicate> OnDuplicate(const QHash<QString, QString>& Given)
{
    const QString value = Given.value(QStringLiteral("--on-duplicate"), QStringLiteral("skip"));
    if (value == QLatin1String("skip"))
        return ContactImport::OnDuplicate::Skip;
    if (value == QLatin1String("merge"))
        return ContactImport::OnDuplicate::Merge;
    return std::nullopt;
}

int Misuse(const QString& Problem)
{
    Say(stderr, QStringLiteral("phonebook: %1\nTry \"phonebook --help\" for the actions and options.").arg(Problem));
    return Misused;
}

std::optional<int> Run(const QStringList& Arguments)
{
    const QString action = Arguments.value(0);
    if (action == QLatin1String("--help") || action == QLatin1String("--version")) {
        if (Arguments.size() > 1)
            return Misuse(QStringLiteral("%1 takes no arguments").arg(action));
        Say(stdout,
            action == QLatin1String("--help") ? CommandLineUsage::Text()
                                              : QStringLiteral("phonebook ") + AppInfo::VersionText());
        return Done;
    }
    // A vCard file goes to the vCard import and export; any other file to
    // the import of Access and export files and to the export file.
    if (action == QLatin1String("--import")) {
        if (VCardCommandLine::Handles(Arguments))
            return importIntoNewBook(Arguments, [&] { return VCardCommandLine::Run(Arguments); });
        const std::optional<QHash<QString, QString>> given =
            Options(Arguments, {QStringLiteral("--into"), QStringLiteral("--on-duplicate")});
        const std::optional<ContactImport::OnDuplicate> onDuplicate =
            given ? OnDuplicate(*given) : std::optional<ContactImport::OnDuplicate>();
        if (!onDuplicate)
            return Misuse(
                QStringLiteral("usage: phonebook --import FILE [--into BOOK.db] [--on-duplicate skip|merge]"));
        return importIntoNewBook(Arguments, [&] { return importFile(Arguments.at(1), *given, *onDuplicate); });
    }
    if (VCardCommandLine::Handles(Arguments))
        return VCardCommandLine::Run(Arguments);
    if (BackupCommandLine::Handles(Arguments))
        return BackupCommandLine::Run(Arguments);
    if (action == QLatin1String("--export")) {
        const std::optional<QHash<QString, QString>> given =
            Options(Arguments, {QStringLiteral("--from"), QStringLiteral("--category")});
        if (!given)
            return Misuse(QStringLiteral("usage: phonebook --export FILE [--from BOOK.db] [--category NAME]"));
        return exportFile(Arguments.at(1), *given);
    }
    if (action == QLatin1String("--create-shared")) {
        if (Arguments.size() != 2)
            return Misuse(QStringLiteral("usage: phonebook --create-shared \"connection text\""));
        return createShared(Arguments.at(1));
    }
    // The printed list (--print) needs fonts: main runs PrintCommandLine before this.
    const QString unknown = CommandLineUsage::UnknownOption(Arguments);
    if (!unknown.isEmpty())
        return Misuse(QStringLiteral("unknown option \"%1\"").arg(unknown));
    return std::nullopt;
}

} // namespace CommandLine
