#include "app/CommandLine.h"

#include "app/VCardCommandLine.h"
#include "base/Failure.h"
#include "data/ConnectionParts.h"
#include "data/DataErrors.h"
#include "data/SharedBook.h"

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

} // namespace

std::optional<int> Run(const QStringList& Arguments)
{
    if (VCardCommandLine::Handles(Arguments))
        return VCardCommandLine::Run(Arguments);
    if (Arguments.value(0) != QLatin1String("--create-shared"))
        return std::nullopt;
    if (Arguments.size() != 2) {
        say(stderr, QStringLiteral("usage: phonebook --create-shared \"connection text\""));
        return Misused;
    }
    return createShared(Arguments.at(1));
}

} // namespace CommandLine
