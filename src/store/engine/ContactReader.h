#pragma once

#include "store/engine/ContactText.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A read-only connection of the search's own to the phone book, for the
// search's thread: reads contacts in the form the search keeps them, and runs
// a search over the folded texts while the search has no texts in memory yet.
// Every read is short, so it never keeps the program's own connection from
// writing for long. Two forms: SqliteContactReader reads a phone-book file,
// ServerContactReader a phone book shared on a PostgreSQL server. Fails with
// the engine's error.
class ContactReader
{
public:
    // Takes each contact found: its ID and its name as stored (UTF-8; null
    // for a name without value).
    using HitSink = std::function<void(qint64 ID, const char* Name, std::size_t Size)>;

    // The rows of the list's first screenful: found in list order before the
    // rest is sorted.
    static constexpr std::size_t Screenful = 256;

    // A contact a search from the database found: its place in the list (its
    // name's ListOrder key), its ID and its name as stored.
    struct FoundContact
    {
        std::string Key;
        qint64 ID = 0;
        bool NameNull = false;
        std::string Name;
    };

    virtual ~ContactReader();
    ContactReader(const ContactReader&) = delete;
    ContactReader& operator=(const ContactReader&) = delete;

    // The number of contacts.
    virtual qint64 Count() = 0;
    // Up to Limit contacts with an ID above AfterID, in ID order; the ID of the
    // last one read, or AfterID when there are no more.
    virtual qint64 ReadAfter(qint64 AfterID, int Limit, std::vector<ContactText>& Out) = 0;
    // The contacts with these IDs; an ID that no row holds is left out.
    virtual void ReadIDs(const std::vector<qint64>& IDs, std::vector<ContactText>& Out) = 0;

    // The contacts of the search text in list order (with All, every contact),
    // passed to Hit: read in windows of IDs, then put in order, the first
    // screenful first. Finds what the search statement finds in the folded
    // texts, and a number typed among their numbers (PhoneDigits). KeepGoing
    // is asked now and then, and the reading abandoned when it says no: the
    // result is then false.
    virtual bool Search(const QString& Text, bool All, const HitSink& Hit, const std::function<bool()>& KeepGoing) = 0;

    // The contacts at the head of the list of every contact, in list order:
    // at least a screenful (every contact of a smaller book), found without
    // putting the whole book in order. The names are read through the index
    // of names a first letter at a time, in the order of the letters, and a
    // letter that begins too many names is opened up by the letter after it;
    // the names whose order the letters cannot tell (no value, or beginning
    // with a mark, a letter read together with the next one, or a byte that
    // starts no letter) are read wherever they are. False when abandoned.
    bool ReadListHead(std::vector<FoundContact>& Head, const std::function<bool()>& KeepGoing);

protected:
    ContactReader() = default;

    // The contact with that ID and name (Name null: no value).
    static FoundContact Found(qint64 ID, const char* Name, std::size_t Size);
    // The list's head (ReadListHead), passed to Hit and kept in Head; false
    // when abandoned.
    bool PassListHead(std::vector<FoundContact>& Head, const HitSink& Hit, const std::function<bool()>& KeepGoing);
    // Passes the contacts to Hit in list order, but for those of Head,
    // passed already: the first screenful is put in order and handed on
    // before the rest.
    static void PassInListOrder(std::vector<FoundContact>& Contacts, const HitSink& Hit,
                                const std::vector<FoundContact>& Head);

    // The names as the index of names holds them, for ReadListHead: in the
    // order of their bytes (a file's index ignores the case of Latin
    // letters), each read adding the contacts found to Out.
    // The contacts without a name, and those whose name is stored as
    // something other than text.
    virtual void ReadUnnamed(std::vector<FoundContact>& Out) = 0;
    // The contacts named Name.
    virtual void ReadNamed(const std::string& Name, std::vector<FoundContact>& Out) = 0;
    // Up to Limit contacts (0: all) whose names begin with Prefix; how many
    // were read.
    virtual std::size_t ReadBeginningWith(const std::string& Prefix, std::size_t Limit,
                                          std::vector<FoundContact>& Out) = 0;
    // The first name, in the index's order, that begins with Prefix and
    // comes after From (with Beyond, after every name that begins with From).
    virtual std::optional<std::string> NextName(const std::string& Prefix, const std::string& From, bool Beyond) = 0;

    // Adds a column's text (Text null: no value) to the contact as the search
    // keeps it; the name is the first column.
    static void AddColumn(ContactText& Contact, bool IsName, const char* Text, std::size_t Size);
};
