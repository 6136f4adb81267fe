#pragma once

#include <QObject>

#include <functional>

class PhoneBook;
class QTimer;

// What other desks change in a shared phone book, or another program in a
// phone-book file, brought to the window: at most four times a second however
// many changes arrive, and never while the user adds or edits a contact
// (Busy), whose boxes a reload would overwrite; the news then waits until the
// edit ends. After the server dropped the connection and it was made again,
// the whole window is read again, as what other desks changed meanwhile was
// not heard.
class OtherDesks : public QObject
{
    Q_OBJECT

public:
    OtherDesks(PhoneBook& Book, std::function<bool()> Busy, QObject* parent);

signals:
    // Contacts changed: the list is to be read again.
    void ContactsStale();
    // Categories or field titles changed, or may have: the window is to be
    // read again as after the settings window.
    void DefinitionsStale();

private:
    void Tmr_Timer();
    void stale(bool& what);

    std::function<bool()> busy_;
    QTimer* timer_;
    bool contacts_ = false;
    bool definitions_ = false;
};
