#include "app/CommandLine.h"

#include "app/VCardCommandLine.h"
#include "base/Failure.h"
#include "data/AccessConversion.h"
#include "data/Connection.h"
#include "data/ConnectionParts.h"
#include "data/ContactImport.h"
#include "data/DataErrors.h"
#include "data/ImportJob.h"
#include "data/ImportReport.h"
#include "data/Settings.h"
#include "data/SharedBook.h"

#include <QFileInfo>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace CommandLine {

namespace {

enum ExitStatus { Done = 0, Refused = 1, Misused = 2 };

void say(FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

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
        say(stderr, QStringLiteral("phonebook: --create-shared needs a PostgreSQL connection text, such as "
                                   "\"Provider=PostgreSQL;Host=db.office;Database=phonebook;User ID=owner\""));
        return Misused;
    }
    try {
        try {
            say(stdout, SharedBook::Create(connectionText));
        } catch (const Failure& failure) {
            // The server wants a password that none of PostgreSQL's own ways
            // (~/.pgpass, PGPASSWORD, peer authentication) gave: asked once.
            const std::optional<QString> password =
                failure.Number() == DataErrors::LoginRefused ? askPassword(parts.ServerAccount()) : std::nullopt;
            if (!password)
                throw;
            say(stdout, SharedBook::Create(connectionText, *password));
        }
        return Done;
    } catch (const Failure& failure) {
        say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

// The progress line on standard error, written over itself.
void progress(qint64 done, qint64 total)
{
    std::fprintf(stderr, "\r%lld / %lld", static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(stderr);
}

int importFile(const QString& file, const QString& into)
{
    QString reason;
    const ContactImport::Kind kind = ContactImport::KindOf(file, &reason);
    if (kind == ContactImport::Kind::Unreadable) {
        say(stderr, QStringLiteral("phonebook: cannot read \"%1\": %2").arg(file, reason));
        return Refused;
    }
    if (kind == ContactImport::Kind::Neither) {
        say(stderr,
            QStringLiteral("phonebook: \"%1\" is neither an Access phone book (.mdb), an export file of the "
                           "phone book nor a vCard file; nothing was imported.")
                .arg(file));
        return Refused;
    }
    try {
        if (kind == ContactImport::Kind::Access && !into.isEmpty() && !QFileInfo::exists(into)) {
            const AccessConversion::Counts counts = AccessConversion::Convert(file, into, progress);
            std::fputc('\n', stderr);
            say(stdout, QStringLiteral("%1: %2 contacts read, %3 written, %4 refused; report in %5")
                            .arg(into)
                            .arg(counts.Read)
                            .arg(counts.Written)
                            .arg(counts.Refused)
                            .arg(counts.ReportPath));
            return counts.Written > 0 ? Done : Refused;
        }
        const QString text = into.isEmpty() ? Settings::program().databaseLocation() : ConnectionTextFor(into);
        Connection book;
        book.Open(text);
        // All or nothing: a book that cannot be changed is refused, and an
        // import interrupted leaves the book as it was.
        ContactImport::Result result;
        ImportJob job(book, [&](Connection& into, const ImportJob::Progress& report) {
            result = ContactImport::ImportFile(file, into, [&](qint64 done, qint64 total) {
                report(done, total);
                progress(done, total);
            });
        });
        job.Run();
        std::fputc('\n', stderr);
        for (const QString& refusal : result.Refusals)
            say(stderr, printable(refusal));
        say(stdout, QStringLiteral("%1: %2 contacts read, %3 added, %4 refused")
                        .arg(into.isEmpty() ? text : into)
                        .arg(result.Read)
                        .arg(result.Added)
                        .arg(result.Refused));
        if (const QString report = ImportReport::Write(file, book, result); !report.isEmpty())
            say(stdout, QStringLiteral("report in %1").arg(report));
        return result.Added > 0 ? Done : Refused;
    } catch (const Failure& failure) {
        say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

} // namespace

std::optional<int> Run(const QStringList& Arguments)
{
    // A vCard file goes to the vCard import and export; any other file to
    // the import of Access and export files.
    if (VCardCommandLine::Handles(Arguments))
        return VCardCommandLine::Run(Arguments);
    if (Arguments.value(0) == QLatin1String("--import")) {
        const bool into = Arguments.size() == 4 && Arguments.at(2) == QLatin1String("--into");
        if (Arguments.size() != 2 && !into) {
            say(stderr, QStringLiteral("usage: phonebook --import FILE [--into BOOK.db]"));
            return Misused;
        }
        return importFile(Arguments.at(1), into ? Arguments.at(3) : QString());
    }
    if (Arguments.value(0) != QLatin1String("--create-shared"))
        return std::nullopt;
    if (Arguments.size() != 2) {
        say(stderr, QStringLiteral("usage: phonebook --create-shared \"connection text\""));
        return Misused;
    }
    return createShared(Arguments.at(1));
}

} // namespace CommandLine
