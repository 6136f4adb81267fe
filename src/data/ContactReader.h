#pragma once

#include "data/ContactHits.h"
#include "data/ContactText.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

struct sqlite3;

// A read-only connection of the search's own to the phone-book file, for the
// search's thread: reads contacts in the form the search keeps them, and runs
// the search statement over the folded texts while the search has no texts in
// memory yet. Every read is short, so it never keeps the program's own
// connection from writing for long. Fails with the engine's error.
class ContactReader
{
public:
    explicit ContactReader(const QString& FilePath);
    ~ContactReader();
    ContactReader(const ContactReader&) = delete;
    ContactReader& operator=(const ContactReader&) = delete;

    // The number of contacts.
    qint64 Count();
    // Up to Limit contacts with an ID above AfterID, in ID order; the ID of the
    // last one read, or AfterID when there are no more.
    qint64 ReadAfter(qint64 AfterID, int Limit, std::vector<ContactText>& Out);
    // The contacts with these IDs; an ID that no row holds is left out.
    void ReadIDs(const std::vector<qint64>& IDs, std::vector<ContactText>& Out);

    // The contacts of the search text in list order (with All, every contact),
    // passed to Hit: read in windows of IDs, then put in order, the first
    // screenful first. KeepGoing is asked now and then, and the statement
    // abandoned when it says no: the result is then false.
    bool Search(const QString& Text, bool All, const std::function<void(qint64, const char*, std::size_t)>& Hit,
                const std::function<bool()>& KeepGoing);

private:
    struct Statement;
    void fail(const char* what) const;

    sqlite3* db_ = nullptr;
};
