#pragma once

#include <QString>

// The parts of a connection text that choose the database: a phone-book file,
// "Provider=SQLite;Data Source=/path/DataB.db;Persist Security Info=False",
// or a PostgreSQL server, "Provider=PostgreSQL;Host=db.office;Port=5432;
// Database=phonebook;User ID=reception;SSL Mode=prefer" (a Unix socket folder
// as Host works too). The one reader of connection texts: start-up, the
// connection, the search's reader and the connection dialog all read them
// here. A connection text never holds a password: a text with a Password or
// Pwd item is read without its value and refused where it is opened
// (RefuseWrittenPassword), since Settings.ini and the command line show it
// to anyone who looks.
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
    QString Host;
    QString Port;
    QString Database;
    QString UserID;
    QString SslMode;
    // The text holds a Password or Pwd item, whose value is not kept.
    bool PasswordWritten = false;

    // The text names the PostgreSQL provider.
    bool IsServer() const;
    // "reception@db.office:5432/phonebook": the server, database and user a
    // password belongs to, as the keyring and the messages name them.
    QString ServerAccount() const;
    // Throws a failure that says, in Persian, where a password belongs (the
    // desktop's keyring, or asked at start), when the text holds one.
    void RefuseWrittenPassword() const;
};

ConnectionParts ParseConnectionText(const QString& Text);

// The connection text of the SQLite database file DataSource; the path is
// quoted only when it needs to be, so a plain path gives the text that
// settings files have always held.
QString ConnectionTextFor(const QString& DataSource);

// The connection text of a PostgreSQL phone book: the server items of Parts
// (its provider is not read), each quoted only when it needs to be; empty
// items are left out.
QString ServerConnectionTextFor(const ConnectionParts& Parts);
