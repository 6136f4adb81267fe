/*
 * Carries out --backup and --restore for a phone-book file from the command line. Run puts the
 * arguments in the order Options reads and finds the book's backups through backupsOf, which
 * refuses a book on a server. It then either copies the book into the folder or restores a backup
 * over it. Each Failure becomes a message on standard error and the status Refused.
 */
#include "app/BackupCommandLine.h"

#include "app/CommandLine.h"
#include "backup/BookBackups.h"
#include "base/Failure.h"

#include <optional>

namespace BackupCommandLine {

namespace {

const QString BackupAction = QStringLiteral("--backup");
const QString RestoreAction = QStringLiteral("--restore");

// The backups of the book the options name; says so and gives nothing on a server.
std::optional<BookBackups> backupsOf(const QHash<QString, QString>& given)
{
    std::optional<BookBackups> backups = BookBackups::Of(CommandLine::BookText(given));
    if (!backups)
        CommandLine::Say(stderr,
                         QStringLiteral("phonebook: a phone book on a server is backed up by the server "
                                        "(pg_dump); the program copies only a phone-book file."));
    return backups;
}

} // namespace

bool Handles(const QStringList& Arguments)
{
    return Arguments.value(0) == BackupAction || Arguments.value(0) == RestoreAction;
}

int Run(const QStringList& Arguments)
{
    using namespace CommandLine;
    const bool backup = Arguments.at(0) == BackupAction;
    // The folder of --backup may follow the book: "--backup --from BOOK.db DIR".
    QStringList arguments = Arguments;
    // Options reads the file at index 1 and the options from index 2 on, so --backup --from a.db
    // dir becomes --backup dir --from a.db; only this exact four-argument form is reordered.
    if (backup && arguments.size() == 4 && arguments[1] == QLatin1String("--from"))
        arguments = QStringList{arguments[0], arguments[3], arguments[1], arguments[2]};
    const std::optional<QHash<QString, QString>> given =
        Options(arguments, {backup ? QStringLiteral("--from") : QStringLiteral("--into")});
    // A missing folder or backup, an unknown option or an option without its value all end here
    // with status 2.
    if (!given)
        return Misuse(backup ? QStringLiteral("usage: phonebook --backup [--from BOOK.db] DIR")
                             : QStringLiteral("usage: phonebook --restore BACKUP [--into BOOK.db]"));
    try {
        std::optional<BookBackups> backups = backupsOf(*given);
        if (!backups)
            return Refused;
        if (backup) {
            Say(stdout, backups->Into(arguments.at(1)));
        } else {
            // The count is read from the backup file before Restore puts that file in the book's
            // place.
            const qint64 contacts = BookBackups::ContactsOf(arguments.at(1));
            backups->Restore(arguments.at(1));
            Say(stdout, QStringLiteral("%1 contacts restored from \"%2\"").arg(contacts).arg(arguments.at(1)));
        }
        return Done;
    } catch (const Failure& failure) {
        Say(stderr, QStringLiteral("phonebook: ") + failure.Description());
        return Refused;
    }
}

} // namespace BackupCommandLine
