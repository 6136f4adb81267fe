#include "store/engine/ContactReader.h"

#include "text/ListOrder.h"
#include "text/NameCollation.h"
#include "text/SearchFold.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>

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

namespace {

// Contacts read at once among the names that begin with the same letters:
// when there are more, the names are read a letter further.
constexpr std::size_t NamesAtOnce = 1024;

bool inListOrder(const ContactReader::FoundContact& A, const ContactReader::FoundContact& B)
{
    return ListOrder::Before(A.Key, A.ID, B.Key, B.ID);
}

void pass(const std::vector<ContactReader::FoundContact>& Contacts, std::size_t From, std::size_t To,
          const ContactReader::HitSink& Hit)
{
    for (std::size_t contact = From; contact < To; ++contact)
        Hit(Contacts[contact].ID, Contacts[contact].NameNull ? nullptr : Contacts[contact].Name.data(),
            Contacts[contact].Name.size());
}

} // namespace

bool ContactReader::ReadListHead(std::vector<FoundContact>& Head, const std::function<bool()>& KeepGoing)
{
    // The names not read yet, by the least ListOrder key any of them can
    // have: those that begin with Prefix, to be read (Open false), or to be
    // read a letter further (Open true: those that are Prefix itself, and
    // the names after each next letter).
    struct Unread
    {
        std::string Prefix;
        bool Open = false;
    };
    std::multimap<std::string, Unread> unread;
    unread.emplace(ListOrder::Key(std::string_view()), Unread{std::string(), true});
    ReadUnnamed(Head);
    // The contacts read before which no contact not read yet can come.
    const auto placed = [&] {
        if (unread.empty())
            return Head.size();
        const std::string& bound = unread.begin()->first;
        return std::size_t(
            std::count_if(Head.begin(), Head.end(), [&](const FoundContact& contact) { return contact.Key < bound; }));
    };
    while (!unread.empty() && placed() < Screenful) {
        if (!KeepGoing())
            return false;
        auto first = unread.begin();
        const std::string bound = first->first;
        const Unread names = std::move(first->second);
        unread.erase(first);
        if (!names.Open) {
            const std::size_t before = Head.size();
            if (ReadBeginningWith(names.Prefix, NamesAtOnce, Head) < NamesAtOnce)
                continue;
            Head.resize(before);
            unread.emplace(bound, Unread{names.Prefix, true});
            continue;
        }
        ReadNamed(names.Prefix, Head);
        // The names after each next letter in turn, up to the first one
        // found after From.
        std::string from = names.Prefix;
        bool beyond = false;
        while (const std::optional<std::string> name = NextName(names.Prefix, from, beyond)) {
            const std::string_view rest = std::string_view(*name).substr(names.Prefix.size());
            const NameCollation::Letter letter = NameCollation::FirstLetter(names.Prefix, rest);
            beyond = true;
            if (letter.Broken) {
                // Whatever follows bytes that start no letter, the names
                // are read; a name that ends in the first bytes of a letter
                // is read alone, for longer names may hold the letter whole.
                from = names.Prefix + std::string(rest.substr(0, letter.Size + 1));
                if (rest.size() > letter.Size) {
                    ReadBeginningWith(from, 0, Head);
                } else {
                    ReadNamed(from, Head);
                    beyond = false;
                }
                continue;
            }
            from = names.Prefix + std::string(rest.substr(0, letter.Size));
            if (letter.Least.empty()) {
                ReadBeginningWith(from, 0, Head);
                continue;
            }
            std::string least;
            for (const std::string& sequence : letter.Least) {
                std::string key = ListOrder::Key(names.Prefix + sequence);
                if (least.empty() || key < least)
                    least = std::move(key);
            }
            unread.emplace(std::move(least), Unread{from, false});
        }
    }
    if (!KeepGoing())
        return false;
    std::sort(Head.begin(), Head.end(), &inListOrder);
    if (!unread.empty()) {
        const std::string& bound = unread.begin()->first;
        Head.erase(
            std::find_if(Head.begin(), Head.end(), [&](const FoundContact& contact) { return contact.Key >= bound; }),
            Head.end());
    }
    return true;
}

bool ContactReader::PassListHead(std::vector<FoundContact>& Head, const HitSink& Hit,
                                 const std::function<bool()>& KeepGoing)
{
    if (!ReadListHead(Head, KeepGoing))
        return false;
    pass(Head, 0, Head.size(), Hit);
    return true;
}

void ContactReader::PassInListOrder(std::vector<FoundContact>& Contacts, const HitSink& Hit,
                                    const std::vector<FoundContact>& Head)
{
    if (!Head.empty()) {
        std::unordered_set<qint64> passed;
        for (const FoundContact& contact : Head)
            passed.insert(contact.ID);
        std::erase_if(Contacts, [&](const FoundContact& contact) { return passed.count(contact.ID) != 0; });
    }
    const std::size_t screenful = std::min(Contacts.size(), Screenful);
    std::partial_sort(Contacts.begin(), Contacts.begin() + std::ptrdiff_t(screenful), Contacts.end(), &inListOrder);
    pass(Contacts, 0, screenful, Hit);
    std::sort(Contacts.begin() + std::ptrdiff_t(screenful), Contacts.end(), &inListOrder);
    pass(Contacts, screenful, Contacts.size(), Hit);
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
