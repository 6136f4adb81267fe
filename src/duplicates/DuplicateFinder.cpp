/*
 * Builds keys from each contact's folded text: the name before the first NUL, each phone number of
 * seven digits or more that is no date, and each e-mail address. Each key is a hash carrying its
 * kind, a contact index and an index into a packed text buffer, and sorting puts every key's
 * holders side by side. Take merges another finder's sorted keys into these. Groups turns each run
 * held by two contacts or more into a link: strong links are joined with union-find, and each weak
 * one stays a group of its own.
 */
#include "duplicates/DuplicateFinder.h"

#include "text/NameKey.h"
#include "text/PhoneDigits.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using Reason = DuplicateGroup::Reason;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A date written with its parts ("1360/01/15", "15-1-1360"): a birthday,
// however many contacts share it, is no phone number.
bool isDate(std::string_view written)
{
    // Counts the digits of up to three parts. A non-digit before a part's first digit is passed
    // over, so a doubled separator does not start a new part.
    std::size_t parts[3] = {};
    std::size_t part = 0;
    for (const char c : written) {
        if (isDigit(c)) {
            ++parts[part];
        } else if (parts[part] > 0) {
            if (c != '/' && c != '-' && c != '.')
                return false;
            // A separator after the third part would begin a fourth: no date.
            if (++part == 3)
                return false;
        }
    }
    if (part != 2)
        return false;
    const auto day = [](std::size_t n) { return n >= 1 && n <= 2; };
    // A four-digit year comes first or last, with day and month of one or two digits. "1360/01/15"
    // counts 4, 2, 2 and is a date; "021-66-1234" counts 3, 2, 4 and stays a number.
    return (parts[0] == 4 && day(parts[1]) && day(parts[2])) || (day(parts[0]) && day(parts[1]) && parts[2] == 4);
}

bool inLocalPart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || std::strchr("._%+-'", c);
}

bool inDomain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '-';
}

// Calls visit with each e-mail address of the folded texts, in small letters.
template <class Visit>
void forEachEmail(std::string_view folded, Visit visit)
{
    // Reused for every address: the view handed to visit is valid only until the next one.
    thread_local std::string address;
    for (std::size_t at = folded.find('@'); at != std::string_view::npos; at = folded.find('@', at + 1)) {
        std::size_t begin = at;
        // The walk back stops at a NUL, which separates the contact's texts, so an address never
        // reaches into the field before it.
        while (begin > 0 && folded[begin - 1] != '\0' && inLocalPart(folded[begin - 1]))
            --begin;
        std::size_t end = at + 1;
        while (end < folded.size() && inDomain(folded[end]))
            ++end;
        while (end > at + 1 && (folded[end - 1] == '.' || folded[end - 1] == '-'))
            --end;
        const std::string_view domain = folded.substr(at + 1, end - at - 1);
        const std::size_t dot = domain.find('.');
        if (begin == at || dot == 0 || dot == std::string_view::npos)
            continue;
        address.assign(folded.substr(begin, end - begin));
        for (char& c : address)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        visit(std::string_view(address));
    }
}

// Contacts joined by links, as sets that are merged (union-find).
class Sets
{
public:
    explicit Sets(std::size_t Count) : parent_(Count)
    {
        for (std::size_t i = 0; i < Count; ++i)
            parent_[i] = std::uint32_t(i);
    }
    std::uint32_t Find(std::uint32_t i)
    {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void Join(std::uint32_t a, std::uint32_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b)
            parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::uint32_t> parent_;
};

// A key's kind, kept in its hash's lowest bits.
constexpr std::uint64_t KindBits = 3;

Reason kindOf(std::uint64_t hash)
{
    // Reason values must fit in the two bits. Keys of different kinds never share a hash, and
    // equal texts of one kind always do.
    return Reason(hash & KindBits);
}

} // namespace

void DuplicateFinder::addKey(Reason Why, std::string_view Text)
{
    // The key belongs to the contact last pushed onto ids_, so Add records the ID before any key.
    // The text's index is the one Append is about to give it.
    const std::uint64_t hash = (std::hash<std::string_view>()(Text) & ~KindBits) | std::uint64_t(Why);
    keys_.push_back({hash, std::uint32_t(ids_.size() - 1), std::uint32_t(texts_.Count())});
    texts_.Append(Text);
}

void DuplicateFinder::Reserve(std::size_t Contacts)
{
    // A name and up to five numbers and addresses a contact, more than a
    // phone book holds on the whole: room only reserved is never touched.
    constexpr std::size_t KeysPerContact = 6;
    constexpr std::size_t BytesPerKey = 16;
    constexpr std::size_t BytesPerName = 24;
    ids_.reserve(Contacts);
    names_.Reserve(Contacts, Contacts * BytesPerName);
    keys_.reserve(Contacts * KeysPerContact);
    texts_.Reserve(Contacts * KeysPerContact, Contacts * KeysPerContact * BytesPerKey);
}

void DuplicateFinder::Add(const ContactText& Contact)
{
    ids_.push_back(Contact.ID);
    names_.Append(Contact.Name);
    const std::string_view text = Contact.Text;
    if (!Contact.NameNull) {
        // NameKey may reduce the name to nothing, which gives no key.
        const std::string name = NameKey::OfFolded(text.substr(0, text.find('\0')));
        if (!name.empty())
            addKey(Reason::Name, name);
    }
    // A number or address the contact holds twice gives two keys, which
    // stand side by side once sorted.
    PhoneDigits::ForEachNumber(text, [&](std::string_view digits, std::string_view written) {
        if (digits.size() >= NumberDigits && !isDate(written))
            addKey(Reason::Number, digits);
    });
    forEachEmail(text, [&](std::string_view address) { addKey(Reason::Email, address); });
    sorted_ = false;
}

bool DuplicateFinder::before(const Key& a, const Key& b) const
{
    if (a.Hash != b.Hash)
        return a.Hash < b.Hash;
    // Hashes can collide, so the text separates different keys of one hash, and the contact index
    // orders the holders of one key.
    const int order = texts_.At(a.Text).compare(texts_.At(b.Text));
    return order != 0 ? order < 0 : a.Contact < b.Contact;
}

void DuplicateFinder::SortKeys()
{
    if (!sorted_)
        std::sort(keys_.begin(), keys_.end(), [this](const Key& a, const Key& b) { return before(a, b); });
    sorted_ = true;
}

void DuplicateFinder::Take(DuplicateFinder&& Other)
{
    const auto contacts = std::uint32_t(ids_.size());
    const auto texts = std::uint32_t(texts_.Count());
    names_.Reserve(names_.Count() + Other.names_.Count(), names_.Bytes() + Other.names_.Bytes());
    texts_.Reserve(texts_.Count() + Other.texts_.Count(), texts_.Bytes() + Other.texts_.Bytes());
    ids_.insert(ids_.end(), Other.ids_.begin(), Other.ids_.end());
    for (std::size_t i = 0; i < Other.names_.Count(); ++i)
        names_.Append(Other.names_.At(i));
    for (std::size_t i = 0; i < Other.texts_.Count(); ++i)
        texts_.Append(Other.texts_.At(i));
    SortKeys();
    // Other is sorted with its own text indices, before they are shifted. The shifted keys then
    // point into texts_, where Other's texts were just appended in order, so before compares both
    // sides alike.
    Other.SortKeys();
    for (Key& key : Other.keys_) {
        key.Contact += contacts;
        key.Text += texts;
    }
    // Merged from the back, in the room the keys have: no second copy of
    // them all.
    std::size_t mine = keys_.size();
    std::size_t others = Other.keys_.size();
    keys_.resize(mine + others);
    // Fills from the end with the larger of the two last keys. Once Other's keys run out, the keys
    // of this finder still left already sit in place.
    for (std::size_t to = keys_.size(); others > 0;) {
        if (mine > 0 && before(Other.keys_[others - 1], keys_[mine - 1]))
            keys_[--to] = keys_[--mine];
        else
            keys_[--to] = Other.keys_[--others];
    }
    Other = DuplicateFinder();
}

std::vector<DuplicateGroup> DuplicateFinder::Groups()
{
    SortKeys();
    const std::vector<Key>& keys = keys_;
    const auto textOf = [&](const Key& key) { return texts_.At(key.Text); };

    // Every run of one key held by two contacts or more is a link: the
    // strong ones are joined into groups. Each weak one is a group of its
    // own: the people of one switchboard stay one list, where joining
    // switchboards through the people who have two would make one list of
    // a whole building.
    struct Run
    {
        std::size_t Begin;
        std::size_t End;
        bool Weak;
    };
    std::vector<Run> runs;
    Sets strong(ids_.size());
    // A run is every key with one hash and one text, that is one kind and one value.
    for (std::size_t begin = 0, end = 0; begin < keys.size(); begin = end) {
        for (end = begin + 1;
             end < keys.size() && keys[end].Hash == keys[begin].Hash && textOf(keys[end]) == textOf(keys[begin]);
             ++end) {
        }
        std::size_t contacts = 1;
        // Within a run the keys are ordered by contact, so a contact holding the key twice counts
        // once: contacts 5, 5 and 9 count 2, a strong link.
        for (std::size_t i = begin + 1; i < end; ++i)
            contacts += keys[i].Contact != keys[i - 1].Contact ? 1 : 0;
        if (contacts < 2)
            continue;
        // A name never makes a weak link, however many contacts share it; a number or address held
        // by three contacts or more does.
        const bool weak = kindOf(keys[begin].Hash) != Reason::Name && contacts >= SwitchboardContacts;
        if (!weak)
            for (std::size_t i = begin + 1; i < end; ++i)
                strong.Join(keys[begin].Contact, keys[i].Contact);
        runs.push_back({begin, end, weak});
    }

    std::vector<DuplicateGroup> groups;
    std::vector<std::int32_t> groupAt(ids_.size(), -1);
    const auto sharedOf = [&](const Run& run) {
        DuplicateGroup::Shared shared;
        shared.Why = kindOf(keys[run.Begin].Hash);
        // A name share shows the first holder's name as stored, not its folded key.
        shared.Text = shared.Why == Reason::Name ? names_.At(keys[run.Begin].Contact) : textOf(keys[run.Begin]);
        for (std::size_t i = run.Begin; i < run.End; ++i)
            shared.IDs.push_back(ids_[keys[i].Contact]);
        std::sort(shared.IDs.begin(), shared.IDs.end());
        shared.IDs.erase(std::unique(shared.IDs.begin(), shared.IDs.end()), shared.IDs.end());
        return shared;
    };
    for (const Run& run : runs) {
        if (run.Weak)
            continue;
        // Every strong run is filed under its set's root, so all runs of one set land in one
        // group.
        std::int32_t& at = groupAt[strong.Find(keys[run.Begin].Contact)];
        if (at < 0) {
            at = std::int32_t(groups.size());
            groups.emplace_back();
        }
        DuplicateGroup& group = groups[std::size_t(at)];
        group.Shares.push_back(sharedOf(run));
        group.IDs.insert(group.IDs.end(), group.Shares.back().IDs.begin(), group.Shares.back().IDs.end());
    }
    // A weak group whose contacts all stand in one strong group tells
    // nothing more.
    for (const Run& run : runs) {
        if (!run.Weak)
            continue;
        const std::int32_t first = groupAt[strong.Find(keys[run.Begin].Contact)];
        // A weak run is dropped only when its first contact is in a strong group and every other
        // holder is in that same group.
        const bool within = first >= 0
            && std::all_of(keys.begin() + std::ptrdiff_t(run.Begin) + 1, keys.begin() + std::ptrdiff_t(run.End),
                           [&](const Key& key) { return groupAt[strong.Find(key.Contact)] == first; });
        if (within)
            continue;
        DuplicateGroup group;
        group.Weak = true;
        group.Shares.push_back(sharedOf(run));
        group.IDs = group.Shares.back().IDs;
        groups.push_back(std::move(group));
    }
    for (DuplicateGroup& group : groups) {
        std::sort(group.IDs.begin(), group.IDs.end());
        group.IDs.erase(std::unique(group.IDs.begin(), group.IDs.end()), group.IDs.end());
        std::sort(group.Shares.begin(), group.Shares.end(),
                  [](const auto& a, const auto& b) { return a.Why != b.Why ? a.Why < b.Why : a.Text < b.Text; });
    }
    std::sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        // Strong groups come before weak ones, and within each kind by lowest contact ID, which
        // the sort above put first.
        return a.Weak != b.Weak ? b.Weak : a.IDs.front() < b.IDs.front();
    });
    return groups;
}
