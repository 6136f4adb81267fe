#pragma once

#include <QObject>
#include <QString>

#include <span>

// The program's options by name and type, over Settings.ini. ModrwINI stays the
// storage: nothing is cached, every read goes back to the file and every write
// is a WriteToINI, with its guard and its report of a refused write.
//
// A new option is one row in the table of Settings.cpp (and, when the program
// reads it as a number or a choice, a typed accessor); WriteNewINI writes the
// defaults of every row, in the table's order.
class Settings : public QObject
{
    Q_OBJECT

public:
    enum class Key { StartWithSession, ExitOnClose, CompanyName, DatabaseLocation };

    enum class Type {
        Number, // a whole number, read as CInt reads it
        Text,   // free text, read as stored
    };

    // One option: where it stands in the file, what it holds and what a new
    // file holds.
    struct Definition
    {
        Key key;
        QString section;
        QString name;
        Type type;
        QString (*defaultValue)();
    };

    // Every option, in the order a new file holds them.
    static std::span<const Definition> definitions();
    static const Definition& definition(Key key);

    // The program's own: Settings.ini in the program folder.
    static Settings& program();

    // Settings.ini in the program folder, wherever the program folder is at
    // each read and write.
    explicit Settings(QObject* parent = nullptr);
    // A file of its own, such as a test's throwaway file.
    explicit Settings(QString filePath, QObject* parent = nullptr);

    QString filePath() const;

    // The stored text, empty when the file, section or key is missing.
    QString get(Key key) const;
    // Writes the text through WriteToINI; changed(key) follows when the file
    // then holds a value other than before (not for a write that was refused
    // or that stored what was there).
    void set(Key key, const QString& value);

    // "Options"/"ChkStartWindows": 1 starts the program with the desktop
    // session, any other number does not. Empty or not a number throws
    // Failure 13, outside -32768..32767 Failure 6.
    bool startWithSession() const;
    void setStartWithSession(bool on);

    // "Options"/"ChkClose": 0 hides the main window to the notification area,
    // any other number closes it (the exit). Throws as startWithSession().
    bool exitOnClose() const;
    void setExitOnClose(bool on);

    // "Options"/"TxtcompanyName": the name on the main window.
    QString companyName() const;
    void setCompanyName(const QString& name);

    // "Data Base"/"Location": the connection text of the phone book.
    QString databaseLocation() const;
    void setDatabaseLocation(const QString& connectionText);

    // "Options"/"TrashDays": how many days a deleted contact stays in the
    // trash (Trash::Purge). A new file does not hold it (the four options
    // above are what a new file holds), and a file without it keeps 30; a
    // value that is no number throws as startWithSession().
    int trashDays() const;
    void setTrashDays(int days);

signals:
    void changed(Settings::Key key);

private:
    int number(Key key) const;

    QString filePath_; // empty: the program folder's
};
