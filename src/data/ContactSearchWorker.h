#pragma once

#include "data/ContactHits.h"
#include "data/ContactIndex.h"
#include "data/ContactReader.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// The contact search's own thread. It reads every contact's texts into a
// ContactIndex in short steps, answering searches from the database until
// the texts are all in; then it answers from memory. Only the latest request
// (the ticket in Latest) is worked on: an older one is dropped, and abandoned
// as soon as a newer one is made.
class ContactSearchWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype Screenful = 256;
    // Contacts read in one step: a few milliseconds, so searches and the
    // program's writes never wait long for the reading.
    static constexpr int ContactsPerStep = 5000;

    explicit ContactSearchWorker(std::shared_ptr<std::atomic<quint64>> Latest);
    ~ContactSearchWorker() override;

public slots:
    // Forgets everything and starts reading the contacts of the phone book
    // the connection text names, over a connection of its own.
    void Open(const QString& ConnectionText);
    // The contacts with these IDs were added, edited or deleted.
    void Patch(const QList<qint64>& IDs);
    // The contacts of Text (with All, every contact), in list order.
    void Search(quint64 Ticket, const QString& Text, bool All);

signals:
    // The first screenful of the result (Complete false) as soon as there is
    // one, then the whole result (Complete true).
    void Found(quint64 Ticket, const ContactHits& Hits, bool Complete);
    // Every contact is in memory.
    void Loaded(qint64 Contacts);
    void Failed(int Number, const QString& Description);

private slots:
    void loadMore();

private:
    void applyPatches(const std::vector<qint64>& ids);

    std::shared_ptr<std::atomic<quint64>> latest_;
    std::unique_ptr<ContactReader> reader_;
    ContactIndex index_;
    bool loaded_ = false;
    std::vector<ContactText> loading_;
    qint64 loadedUpTo_ = 0;
    std::vector<qint64> patchedWhileLoading_;
};
