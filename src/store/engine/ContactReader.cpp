#include "store/engine/ContactReader.h"

#include "text/ListOrder.h"
#include "text/SearchFold.h"

#include <algorithm>
#include <optional>
#include <string_view>

ContactReader::~ContactReader() = default;

ContactReader::FoundContact ContactReader::Found(qint64 ID, const char* Name, std::size_t Size)
{
    FoundContact contact;
    contact.ID = ID;
    contact.NameNull = Name == nullptr;
    if (Name)
        contact.Name.assign(Name, Size);
    contact.Key = ListOrder::Key(Name ? std::optional<std::string_view>(contact.Name) : std::nullopt);
    return contact;
}

void ContactReader::PassInListOrder(std::vector<FoundContact>& Contacts, const HitSink& Hit)
{
    const auto inListOrder = [](const FoundContact& a, const FoundContact& b) {
        return ListOrder::Before(a.Key, a.ID, b.Key, b.ID);
    };
    const auto screenful =
        Contacts.begin() + std::ptrdiff_t(std::min(Contacts.size(), Screenful));
    const auto pass = [&](auto first, auto last) {
        for (auto contact = first; contact != last; ++contact)
            Hit(contact->ID, contact->NameNull ? nullptr : contact->Name.data(), contact->Name.size());
    };
    std::partial_sort(Contacts.begin(), screenful, Contacts.end(), inListOrder);
    pass(Contacts.begin(), screenful);
    std::sort(screenful, Contacts.end(), inListOrder);
    pass(screenful, Contacts.end());
}

void ContactReader::AddColumn(ContactText& Contact, bool IsName, const char* Text, std::size_t Size)
{
    if (IsName)
        Contact.NameNull = Text == nullptr;
    if (!Text)
        return;
    if (IsName)
        Contact.Name.assign(Text, Size);
    SearchFold::Append(Contact.Text, Text, Size);
    Contact.Text.push_back('\0');
}
