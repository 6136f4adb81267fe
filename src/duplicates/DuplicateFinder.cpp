#include "duplicates/DuplicateFinder.h"

#include "text/NameKey.h"
#include "text/PhoneDigits.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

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
    std::size_t parts[3] = {};
    std::size_t part = 0;
    for (const char c : written) {
        if (isDigit(c)) {
            ++parts[part];
        } else if (parts[part] > 0) {
            if (c != '/' && c != '-' && c != '.')
                return false;
            if (++part == 3)
                return false;
        }
    }
    if (part != 2)
        return false;
    const auto day = [](std::size_t n) { return n >= 1 && n <= 2; };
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
    std::string address;
    for (std::size_t at = folded.find('@'); at != std::string_view::npos; at = folded.find('@', at + 1)) {
        std::size_t begin = at;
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

} // namespace

void DuplicateFinder::addKey(Reason Why, std::string_view Text)
{
    keys_.push_back(
        {std::hash<std::string_view>()(Text), std::uint32_t(ids_.size() - 1), std::uint32_t(texts_.Count()), Why});
    texts_.Append(Text);
}

void DuplicateFinder::Add(const ContactText& Contact)
{
    ids_.push_back(Contact.ID);
    names_.Append(Contact.Name);
    const std::string_view text = Contact.Text;
    if (!Contact.NameNull) {
        const std::string name = NameKey::OfFolded(text.substr(0, text.find('\0')));
        if (!name.empty())
            addKey(Reason::Name, name);
    }
    // A contact that writes one number or address twice holds it once.
    thread_local std::vector<std::string> found;
    const auto addFound = [&](Reason why) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const std::string& one : found)
            addKey(why, one);
        found.clear();
    };
    PhoneDigits::ForEachNumber(text, [&](std::string_view digits, std::string_view written) {
        if (digits.size() >= NumberDigits && !isDate(written))
            found.emplace_back(digits);
    });
    addFound(Reason::Number);
    forEachEmail(text, [&](std::string_view address) { found.emplace_back(address); });
    addFound(Reason::Email);
}

void DuplicateFinder::Take(DuplicateFinder&& Other)
{
    const auto contacts = std::uint32_t(ids_.size());
    const auto texts = std::uint32_t(texts_.Count());
    ids_.insert(ids_.end(), Other.ids_.begin(), Other.ids_.end());
    for (std::size_t i = 0; i < Other.names_.Count(); ++i)
        names_.Append(Other.names_.At(i));
    for (std::size_t i = 0; i < Other.texts_.Count(); ++i)
        texts_.Append(Other.texts_.At(i));
    keys_.reserve(keys_.size() + Other.keys_.size());
    for (Key key : Other.keys_) {
        key.Contact += contacts;
        key.Text += texts;
        keys_.push_back(key);
    }
    Other = DuplicateFinder();
}

std::vector<DuplicateGroup> DuplicateFinder::Groups() const
{
    std::vector<Key> keys = keys_;
    const auto textOf = [&](const Key& key) { return texts_.At(key.Text); };
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.Why != b.Why)
            return a.Why < b.Why;
        if (a.Hash != b.Hash)
            return a.Hash < b.Hash;
        const int order = textOf(a).compare(textOf(b));
        return order != 0 ? order < 0 : a.Contact < b.Contact;
    });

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
    for (std::size_t begin = 0, end = 0; begin < keys.size(); begin = end) {
        for (end = begin + 1; end < keys.size() && keys[end].Why == keys[begin].Why
             && keys[end].Hash == keys[begin].Hash && textOf(keys[end]) == textOf(keys[begin]);
             ++end) {
        }
        if (end - begin < 2)
            continue;
        const bool weak = keys[begin].Why != Reason::Name && end - begin >= SwitchboardContacts;
        if (!weak)
            for (std::size_t i = begin + 1; i < end; ++i)
                strong.Join(keys[begin].Contact, keys[i].Contact);
        runs.push_back({begin, end, weak});
    }

    std::vector<DuplicateGroup> groups;
    std::vector<std::int32_t> groupAt(ids_.size(), -1);
    const auto sharedOf = [&](const Run& run) {
        DuplicateGroup::Shared shared;
        shared.Why = keys[run.Begin].Why;
        shared.Text = shared.Why == Reason::Name ? names_.At(keys[run.Begin].Contact) : textOf(keys[run.Begin]);
        for (std::size_t i = run.Begin; i < run.End; ++i)
            shared.IDs.push_back(ids_[keys[i].Contact]);
        std::sort(shared.IDs.begin(), shared.IDs.end());
        return shared;
    };
    for (const Run& run : runs) {
        if (run.Weak)
            continue;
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
        return a.Weak != b.Weak ? b.Weak : a.IDs.front() < b.IDs.front();
    });
    return groups;
}
