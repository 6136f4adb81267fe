/*
 * Chooses the reader for a connection text and holds helpers its readers share. Open parses the
 * text: a server connection gets a ServerContactReader, the SQLite provider gets a
 * SqliteContactReader on the data source, and any other provider fails with ProviderNotFound.
 * Found turns one row into a FoundContact with a collation key. PassInListOrder sorts the found
 * contacts and passes them to a sink. AddColumn folds one column into a contact's search text.
 */
#include "data/ContactReader.h"

#include "base/Failure.h"
#include "data/ConnectionParts.h"
#include "data/ContactSearch.h"
#include "data/DataErrors.h"
#include "data/NameCollation.h"
#include "data/SearchFold.h"
#include "data/ServerContactReader.h"
#include "data/SqliteContactReader.h"

#include <algorithm>

std::unique_ptr<ContactReader> ContactReader::Open(const QString& ConnectionText)
{
    const ConnectionParts parts = ParseConnectionText(ConnectionText);
    if (parts.IsServer())
        return std::make_unique<ServerContactReader>(parts);
    // The provider name is compared without regard to case, so "sqlite" is taken as well.
    if (parts.Provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        throw Failure(
            DataErrors::ProviderNotFound,
            QStringLiteral("The search cannot read a phone book of the provider \"%1\".").arg(parts.Provider));
    return std::make_unique<SqliteContactReader>(parts.DataSource);
}

ContactReader::~ContactReader() = default;

ContactReader::FoundContact ContactReader::Found(qint64 ID, const char* Name, std::size_t Size)
{
    FoundContact contact;
    contact.ID = ID;
    contact.NameNull = Name == nullptr;
    if (Name) {
        contact.Name.assign(Name, Size);
        // The '\1' prefix puts every named contact after those with a null name, whose Key stays
        // empty, because an empty key compares below any key that starts with '\1'.
        contact.Key = '\1' + NameCollation::SortKey(contact.Name);
    }
    return contact;
}

void ContactReader::PassInListOrder(std::vector<FoundContact>& Contacts, const HitSink& Hit)
{
    const auto inListOrder = [](const FoundContact& a, const FoundContact& b) {
        const int byName = a.Key.compare(b.Key);
        return byName < 0 || (byName == 0 && a.ID < b.ID);
    };
    // This is the end of the first screenful, capped at the vector's size. With 100 contacts and a
    // larger Screenful it is the end, and the second sort and pass then work on an empty range.
    const auto screenful =
        Contacts.begin() + std::ptrdiff_t(std::min(Contacts.size(), std::size_t(ContactSearch::Screenful)));
    const auto pass = [&](auto first, auto last) {
        for (auto contact = first; contact != last; ++contact)
            Hit(contact->ID, contact->NameNull ? nullptr : contact->Name.data(), contact->Name.size());
    };
    // Only the first screenful is sorted and passed before the rest is sorted, so the caller gets
    // its first batch sooner. Equal keys are ordered by ID, so the order is the same on every run.
    std::partial_sort(Contacts.begin(), screenful, Contacts.end(), inListOrder);
    pass(Contacts.begin(), screenful);
    std::sort(screenful, Contacts.end(), inListOrder);
    pass(screenful, Contacts.end());
}

void ContactReader::AddColumn(ContactText& Contact, bool IsName, const char* Text, std::size_t Size)
{
    if (IsName)
        Contact.NameNull = Text == nullptr;
    // A null column adds nothing to Text. Only the name column records that it was null.
    if (!Text)
        return;
    if (IsName)
        Contact.Name.assign(Text, Size);
    SearchFold::Append(Contact.Text, Text, Size);
    // Each column's folded text is ended by a NUL, which separates it from the next column's text
    // in Text.
    Contact.Text.push_back('\0');
}
