#pragma once

#include <QString>

// The two parts of a connection text such as
// "Provider=SQLite;Data Source=/path/DataB.db;Persist Security Info=False"
// that choose the database. Keys match without regard to case and blanks
// around keys and values are dropped; a missing key reads as empty text.
struct ConnectionParts
{
    QString Provider;
    QString DataSource;
};

ConnectionParts ParseConnectionText(const QString& Text);

// The connection text of the SQLite database file DataSource.
QString ConnectionTextFor(const QString& DataSource);
