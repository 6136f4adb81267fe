#pragma once

#include <QString>
#include <QStringList>

// What the program's command line accepts: the text of phonebook --help,
// and the arguments of a start of the window.
namespace CommandLineUsage {

// Every action and option with what it does, and the exit statuses.
QString Text();

// The first argument of a start of the window that is an option neither the
// window nor Qt knows; empty when there is none. The window knows "-auto"
// and any word that is no option ("/trace" among them); Qt's own window
// options (-platform NAME, -style NAME, -reverse, -session ID, which a
// session manager gives when it restores the desktop...) pass to Qt.
QString UnknownOption(const QStringList& Arguments);

} // namespace CommandLineUsage
