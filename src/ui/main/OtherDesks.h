#pragma once

#include <QObject>

#include <functional>

class PhoneBook;
class QTimer;

// What other desks change in a shared phone book, brought to the window: at
// most four times a second however many changes arrive, and never while the
// user adds or edits a contact (Busy), whose boxes a reload would overwrite;
// the news then waits until the edit ends.
class OtherDesks : public QObject
{
    Q_OBJECT

public:
    OtherDesks(PhoneBook& Book, std::function<bool()> Busy, QObject* parent);

signals:
    // Contacts changed: the list is to be read again.
    void ContactsStale();
    // Categories or field titles changed: the window is to be read again as
    // after the settings window.
    void DefinitionsStale();

private:
    void Tmr_Timer();

    std::function<bool()> busy_;
    QTimer* timer_;
    bool contacts_ = false;
    bool definitions_ = false;
};
