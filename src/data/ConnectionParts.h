#pragma once

#include <QString>

// The two parts of a connection text such as
// "Provider=SQLite;Data Source=/path/DataB.db;Persist Security Info=False"
// that choose the database. The one reader of connection texts: start-up
// finds the database file with it, and the connection opens that same file.
//
// Items are separated by ";", keys match without regard to case and blanks
// around keys and values are dropped; a missing key reads as empty text. A
// value that holds ";" (or begins or ends with a blank, or begins with a
// quote) is written between double quotes, a double quote inside it doubled:
// Data Source="/home/ali/a;b/DataB.db". A value between single quotes is read
// the same way.
struct ConnectionParts
{
    QString Provider;
    QString DataSource;
};

ConnectionParts ParseConnectionText(const QString& Text);

// The connection text of the SQLite database file DataSource; the path is
// quoted only when it needs to be, so a plain path gives the text that
// settings files have always held.
QString ConnectionTextFor(const QString& DataSource);
