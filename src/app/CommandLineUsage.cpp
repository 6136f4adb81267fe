/*
 * Gives the command line its usage text and its check for options that neither an action nor the
 * window knows. Text fills the version into one fixed text that --help prints. UnknownOption walks
 * the arguments in order and lets through Qt's own window options with their values, the flag
 * -auto and anything not starting with a dash, such as /trace or a file. It returns the first
 * other dash argument, which CommandLine::Run reports as a misuse.
 */
#include "app/CommandLineUsage.h"

#include "base/AppInfo.h"

namespace CommandLineUsage {

namespace {

// Qt's window options (QGuiApplication, QApplication and the X11 platform),
// each with or without the value that follows it.
const QStringList QtOptionsWithValue = {QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
                                        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
                                        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
                                        QStringLiteral("-qwindowtitle"),    QStringLiteral("-session"),
                                        QStringLiteral("-display"),         QStringLiteral("-geometry"),
                                        QStringLiteral("-style"),           QStringLiteral("-stylesheet")};
// These flags are matched against the whole argument, so one written with a value, as in
// -reverse=1, is not recognised and comes back as unknown.
const QStringList QtFlags = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount")};

} // namespace

// The whole usage in one string: each action with its options and a short account, then the rule
// for finding the phone book and the exit statuses 0, 1 and 2 that ExitStatus gives.
QString Text()
{
    // The version text goes into %1 on the first line; the text holds no other % sign, so arg has
    // exactly one place to fill.
    return QStringLiteral(
               "phonebook %1 — دفترچه تلفن کلواد, the Kelvad Phone Book\n"
               "\n"
               "Usage:\n"
               "  phonebook [-auto] [/trace]\n"
               "      opens the phone book's window; with -auto alone it starts hidden, only its icon in the\n"
               "      notification area. /trace writes a trace log of every procedure.\n"
               "  phonebook --import FILE [--into BOOK.db] [--on-duplicate skip|merge]\n"
               "      adds the contacts of FILE, an export file of the phone book or an Access phone book of\n"
               "      the old program (.mdb). An Access file and a BOOK.db that does not exist make a new\n"
               "      phone book of the Access book, as it was.\n"
               "  phonebook --import FILE.vcf [--into BOOK.db] [--category NAME] [--on-duplicate skip|merge]\n"
               "      adds the contacts of a vCard file (.vcf, .vcard) to the category NAME, else to the\n"
               "      book's first category.\n"
               "      A contact whose name the book holds already (written with other letters, spaces or\n"
               "      marks too) is skipped (skip, the default), or with merge adds the numbers and values\n"
               "      it brings that the book's contact lacks to that contact: into its empty fields of the\n"
               "      same kind, else into its description. Nothing is overwritten.\n"
               "  phonebook --export FILE [--from BOOK.db] [--category NAME]\n"
               "      writes the export file (UTF-8, comma-separated) of the contacts of the category NAME,\n"
               "      else of every contact.\n"
               "  phonebook --export FILE.vcf [--from BOOK.db] [--category NAME] [--vcard-4]\n"
               "      writes them as vCard 3.0, or 4.0 with --vcard-4.\n"
               "  phonebook --print FILE.pdf [--from BOOK.db] [--category NAME] [--layout cards|table]\n"
               "      writes the printed phone list as a PDF, as cards (the default) or as a table.\n"
               "  phonebook --backup [--from BOOK.db] DIR\n"
               "      writes a checked copy of the phone book into the folder DIR and says its path.\n"
               "  phonebook --restore BACKUP [--into BOOK.db]\n"
               "      puts the copy BACKUP in the phone book's place, after a copy of the book into the\n"
               "      folder Backups beside it. A damaged copy is refused. A phone book on a PostgreSQL\n"
               "      server is backed up by the server (pg_dump).\n"
               "  phonebook --create-shared \"CONNECTION TEXT\"\n"
               "      makes a phone book in an empty PostgreSQL database, once, for example\n"
               "      \"Provider=PostgreSQL;Host=db.office;Database=phonebook;User ID=phonebook_owner\".\n"
               "  phonebook --help       shows this text.\n"
               "  phonebook --version    shows the version.\n"
               "\n"
               "Without --into or --from the phone book is the one Settings.ini names; a BOOK.db given to\n"
               "--into that does not exist is made first, a copy of the empty phone book the program ships.\n"
               "\n"
               "Exit status: 0 done; 1 refused (a file or phone book that cannot be read or written, a\n"
               "category the phone book does not have, nothing imported); 2 misused (an unknown option, an\n"
               "argument missing or too many).")
        .arg(AppInfo::VersionText());
}

QString UnknownOption(const QStringList& Arguments)
{
    // The index also moves inside the loop, so that the value after a Qt option is never judged
    // itself; a Qt option given last just ends the loop.
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& argument = Arguments[i];
        // The name is the text before the first =, or the whole argument when there is none:
        // -style=fusion and -style both give -style.
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        // A separate value follows only when the name is the whole argument: for -platform
        // offscreen, i steps over offscreen, while -platform=offscreen skips nothing because its
        // value is inside it.
        if (QtOptionsWithValue.contains(name))
            i += name == argument ? 1 : 0;
        else if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-auto")
                 && !QtFlags.contains(argument))
            return argument;
    }
    // Empty means every argument is known, and CommandLine::Run then gives nothing, so the window
    // starts.
    return {};
}

} // namespace CommandLineUsage
