#include "search/ContactIndex.h"

#include "text/LikePattern.h"
#include "text/ListOrder.h"
#include "text/PackedStrings.h"
#include "text/PhoneDigits.h"
#include "text/SearchText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr std::size_t BlockRows = 1024;      // rows of a block when built
constexpr std::size_t MostBlockRows = 2048;  // a block with more is split
constexpr unsigned FilterBits = 14;          // 16384 bits, 2 KiB a block
constexpr std::size_t FilterWords = (std::size_t(1) << FilterBits) / 64;
constexpr std::size_t GroupRows = 64;        // rows of a group inside a block
constexpr unsigned GroupBits = 14;           // 16384 bits, 2 KiB a group
constexpr std::size_t GroupWords = (std::size_t(1) << GroupBits) / 64;

using Filter = std::array<std::uint64_t, FilterWords>;
using GroupFilter = std::array<std::uint64_t, GroupWords>;

// The key of a row: empty for a name without value, otherwise a byte 1 and
// the name as stored, so that no value comes before every text.
std::string rowKey(const ContactText& contact)
{
    return contact.NameNull ? std::string() : '\1' + contact.Name;
}

// The name of a row key; none for no value.
std::optional<std::string_view> nameOf(std::string_view key)
{
    return key.empty() ? std::nullopt : std::optional(key.substr(1));
}

bool before(std::string_view keyA, qint64 idA, std::string_view keyB, qint64 idB)
{
    return ListOrder::NameBefore(nameOf(keyA), idA, nameOf(keyB), idB);
}

std::size_t filterBit(char32_t a, char32_t b)
{
    return std::size_t(((std::uint64_t(a) << 32 | b) * 0x9E3779B97F4A7C15ull) >> (64 - FilterBits));
}

// Calls visit(previous, current) for each character of the text: the bytes
// of its UTF-8 sequence packed into one char32_t, first byte highest (not its
// code point; the filters only need one distinct value a character). Previous
// is 0 at the start of each NUL-ended piece.
template <class Visit>
void forEachPair(const char* text, std::size_t size, Visit visit)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    char32_t previous = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char b = s[i];
        if (b == 0) {
            previous = 0;
            ++i;
            continue;
        }
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t c = b;
        for (std::size_t k = 1; k < length && i + k < size; ++k)
            c = (c << 8) | s[i + k];
        visit(previous, c);
        previous = c;
        i += length;
    }
}

void addRowToGroup(GroupFilter& filter, const char* text, std::size_t size)
{
    std::uint64_t quads[4] = {0, 0, 0, 0};
    int held = 0;
    forEachPair(text, size, [&](char32_t previous, char32_t c) {
        if (previous == 0)
            held = 0;
        quads[0] = quads[1];
        quads[1] = quads[2];
        quads[2] = quads[3];
        quads[3] = c;
        if (held < 4)
            ++held;
        if (held == 4) {
            const std::uint64_t mixed =
                ((quads[0] * 0x9E3779B97F4A7C15ull) ^ (quads[1] * 0xC2B2AE3D27D4EB4Full) ^
                 (quads[2] * 0x165667B19E3779F9ull) ^ (quads[3] * 0x27D4EB2F165667C5ull)) * 0x9E3779B97F4A7C15ull;
            const std::size_t bit = std::size_t(mixed >> (64 - GroupBits));
            filter[bit / 64] |= std::uint64_t(1) << (bit % 64);
        }
    });
}

void addToFilter(Filter& filter, const char* text, std::size_t size)
{
    forEachPair(text, size, [&](char32_t previous, char32_t c) {
        const std::size_t one = filterBit(c, 0);
        filter[one / 64] |= std::uint64_t(1) << (one % 64);
        if (previous != 0) {
            const std::size_t two = filterBit(previous, c);
            filter[two / 64] |= std::uint64_t(1) << (two % 64);
        }
    });
}

// The bits every block holding all the runs has set.
Filter filterOf(const std::vector<std::string>& runs)
{
    Filter filter{};
    for (const std::string& run : runs)
        addToFilter(filter, run.data(), run.size());
    return filter;
}

// The bits every group holding all the runs has set; none when no run is
// four letters long.
GroupFilter groupFilterOf(const std::vector<std::string>& runs)
{
    GroupFilter filter{};
    for (const std::string& run : runs)
        addRowToGroup(filter, run.data(), run.size());
    return filter;
}

template <class Bits>
bool holdsAll(const Bits& have, const Bits& wanted)
{
    for (std::size_t w = 0; w < wanted.size(); ++w)
        if ((have[w] & wanted[w]) != wanted[w])
            return false;
    return true;
}

// The digits of the numbers of a row's folded texts (PhoneDigits).
std::string numbersOf(std::string_view text)
{
    std::string numbers;
    PhoneDigits::AppendNumbers(numbers, text);
    return numbers;
}

// One way a search finds rows: a Like pattern over the rows' texts, or the
// digits of a number (Pattern null) over their numbers; with the bits that
// every block and group holding it has set.
struct Probe
{
    const LikePattern* Pattern = nullptr;
    std::string Literal;
    bool Plain = true;
    bool InNumbers = false;
    Filter Wanted{};
    GroupFilter WantedInGroup{};
    bool ByGroup = false;

    Probe(const LikePattern* pattern, const std::vector<std::string>& runs, std::string literal, bool plain,
          bool inNumbers)
        : Pattern(pattern), Literal(std::move(literal)), Plain(plain), InNumbers(inNumbers), Wanted(filterOf(runs)),
          WantedInGroup(groupFilterOf(runs)), ByGroup(WantedInGroup != GroupFilter{})
    {}
};

// The probes of a search: its Like pattern, and for a number its digits in
// the numbers. A number typed as bare digits finds in the numbers all that
// its pattern finds in the texts (the texts' runs of digits are among the
// numbers): the numbers alone are searched, a fraction of the texts' bytes.
std::vector<Probe> probesOf(const SearchText& search)
{
    const LikePattern& like = search.Like();
    const std::string& digits = search.Digits();
    std::vector<Probe> probes;
    if (!like.Plain() || like.Literal() != digits)
        probes.emplace_back(&like, like.Runs(), like.Literal(), like.Plain(), false);
    if (!digits.empty())
        probes.emplace_back(nullptr, std::vector{digits}, digits, true, true);
    return probes;
}

} // namespace

struct ContactIndex::Block
{
    std::vector<qint64> ids;
    // Each row's folded texts, its key (rowKey) and its numbers (numbersOf).
    PackedStrings texts;
    PackedStrings keys;
    PackedStrings numbers;
    // The letters and pairs of the texts and the numbers.
    Filter filter{};
    // For each GroupRows rows, the runs of four letters their texts and
    // numbers hold.
    std::vector<GroupFilter> groups;

    std::size_t rows() const { return ids.size(); }
    std::string_view key(std::size_t row) const { return keys.At(row); }
    // The name as stored: the key without its first byte.
    std::string_view name(std::size_t row) const
    {
        const std::string_view k = key(row);
        return k.empty() ? k : k.substr(1);
    }
    std::string_view rowText(std::size_t row) const { return texts.At(row); }

    // Adds the texts and numbers of the row to the group it is in now.
    void addToGroup(std::size_t row)
    {
        const std::size_t group = row / GroupRows;
        if (groups.size() <= group)
            groups.resize(group + 1, GroupFilter{});
        for (const std::string_view t : {rowText(row), numbers.At(row)})
            addRowToGroup(groups[group], t.data(), t.size());
    }

    void addBits(std::string_view t, std::string_view n)
    {
        addToFilter(filter, t.data(), t.size());
        addToFilter(filter, n.data(), n.size());
    }

    void append(qint64 id, std::string_view k, std::string_view t, std::string_view n)
    {
        ids.push_back(id);
        texts.Append(t);
        keys.Append(k);
        numbers.Append(n);
        addBits(t, n);
        addToGroup(ids.size() - 1);
    }

    void insert(std::size_t row, qint64 id, std::string_view k, std::string_view t, std::string_view n)
    {
        ids.insert(ids.begin() + std::ptrdiff_t(row), id);
        texts.Insert(row, t);
        keys.Insert(row, k);
        numbers.Insert(row, n);
        addBits(t, n);
        // The new row, and each row pushed into the next group, join their group.
        addToGroup(row);
        for (std::size_t r = (row / GroupRows + 1) * GroupRows; r < ids.size(); r += GroupRows)
            addToGroup(r);
    }

    // The row's bits stay set in the block's filter and in its group's: they
    // may be shared with other rows, so clearing them would mean reading the
    // rest of the block again.
    void erase(std::size_t row)
    {
        ids.erase(ids.begin() + std::ptrdiff_t(row));
        texts.Erase(row);
        keys.Erase(row);
        numbers.Erase(row);
        // Each row pulled back into the group before joins it.
        for (std::size_t r = (row / GroupRows + 1) * GroupRows - 1; r < ids.size(); r += GroupRows)
            addToGroup(r);
    }

    std::size_t rowOf(qint64 id) const
    {
        return std::size_t(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }

    // Marks in found the rows the probe finds.
    void scan(const Probe& probe, std::vector<std::uint64_t>& found) const
    {
        const PackedStrings& strings = probe.InNumbers ? numbers : texts;
        const char* text = strings.Data();
        const auto mark = [&](std::size_t row) { found[row / 64] |= std::uint64_t(1) << (row % 64); };
        // The rows from first up to last (not included) may hold the probe's text.
        const auto scanRows = [&](std::size_t first, std::size_t last) {
            if (first >= last)
                return;
            if (probe.Literal.empty()) {
                for (std::size_t row = first; row < last; ++row) {
                    const std::string_view t = strings.At(row);
                    if (probe.Pattern->MatchesRow(t.data(), t.size()))
                        mark(row);
                }
                return;
            }
            // Jumps from one place holding the literal to the next; the row there
            // matches when the probe is only the literal, otherwise it is tested.
            std::size_t from = strings.Start(first);
            const std::size_t end = strings.End(last - 1);
            while (from < end) {
                const void* place = memmem(text + from, end - from, probe.Literal.data(), probe.Literal.size());
                if (!place)
                    break;
                const std::size_t offset = std::size_t(static_cast<const char*>(place) - text);
                const std::size_t row = strings.IndexAt(offset);
                const std::string_view t = strings.At(row);
                if (probe.Plain || probe.Pattern->MatchesRow(t.data(), t.size()))
                    mark(row);
                from = strings.End(row);
            }
        };
        if (!probe.ByGroup) {
            scanRows(0, rows());
            return;
        }
        // Runs of neighbouring groups that may hold the probe's text, scanned together.
        std::size_t group = 0;
        while (group < groups.size()) {
            if (!holdsAll(groups[group], probe.WantedInGroup)) {
                ++group;
                continue;
            }
            std::size_t last = group + 1;
            while (last < groups.size() && holdsAll(groups[last], probe.WantedInGroup))
                ++last;
            scanRows(group * GroupRows, std::min(last * GroupRows, rows()));
            group = last;
        }
    }
};

ContactIndex::ContactIndex() = default;
ContactIndex::~ContactIndex() = default;

void ContactIndex::Build(std::vector<ContactText> Contacts)
{
    blocks_.clear();
    blockOf_.clear();
    nameBytes_ = 0;
    std::vector<std::size_t> order(Contacts.size());
    {
        // Sorted by the names' keys in the list's order, without comparing
        // names one pair at a time. The keys' first eight bytes, held beside
        // each row, settle most comparisons without a look at the keys
        // themselves (half the time of sorting the keys at a million
        // contacts).
        std::vector<std::string> sortKeys(Contacts.size());
        struct Row
        {
            std::uint64_t head;
            std::size_t index;
        };
        std::vector<Row> rows(Contacts.size());
        for (std::size_t i = 0; i < Contacts.size(); ++i) {
            sortKeys[i] =
                ListOrder::Key(Contacts[i].NameNull ? std::nullopt : std::optional<std::string_view>(Contacts[i].Name));
            std::uint64_t head = 0;
            for (std::size_t byte = 0; byte < 8; ++byte)
                head = head << 8 | (byte < sortKeys[i].size() ? static_cast<unsigned char>(sortKeys[i][byte]) : 0);
            rows[i] = {head, i};
        }
        std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            if (a.head != b.head)
                return a.head < b.head;
            return ListOrder::Before(sortKeys[a.index], Contacts[a.index].ID, sortKeys[b.index], Contacts[b.index].ID);
        });
        for (std::size_t n = 0; n < rows.size(); ++n)
            order[n] = rows[n].index;
    }
    blockOf_.reserve(Contacts.size());
    for (std::size_t first = 0; first < order.size(); first += BlockRows) {
        const std::size_t last = std::min(order.size(), first + BlockRows);
        auto block = std::make_unique<Block>();
        std::size_t textBytes = 0;
        std::size_t keyBytes = 0;
        for (std::size_t n = first; n < last; ++n) {
            textBytes += Contacts[order[n]].Text.size();
            keyBytes += Contacts[order[n]].Name.size() + 1;
        }
        block->ids.reserve(last - first);
        block->texts.Reserve(last - first, textBytes);
        block->keys.Reserve(last - first, keyBytes);
        block->groups.reserve((last - first + GroupRows - 1) / GroupRows);
        for (std::size_t n = first; n < last; ++n) {
            ContactText& contact = Contacts[order[n]];
            if (!blockOf_.emplace(contact.ID, block.get()).second)
                continue;
            block->append(contact.ID, rowKey(contact), contact.Text, numbersOf(contact.Text));
            nameBytes_ += contact.Name.size();
            std::string().swap(contact.Text);
        }
        if (block->rows() > 0)
            blocks_.push_back(std::move(block));
    }
}

std::size_t ContactIndex::blockFor(std::string_view key, qint64 id) const
{
    // The first block whose last row comes after the contact; else the last.
    std::size_t low = 0;
    std::size_t high = blocks_.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const Block& block = *blocks_[middle];
        const std::size_t last = block.rows() - 1;
        if (before(block.key(last), block.ids[last], key, id))
            low = middle + 1;
        else
            high = middle;
    }
    return std::min(low, blocks_.size() - 1);
}

void ContactIndex::Put(ContactText Contact)
{
    Remove(Contact.ID);
    const std::string key = rowKey(Contact);
    nameBytes_ += Contact.Name.size();
    if (blocks_.empty()) {
        blocks_.push_back(std::make_unique<Block>());
        blocks_.back()->append(Contact.ID, key, Contact.Text, numbersOf(Contact.Text));
        blockOf_[Contact.ID] = blocks_.back().get();
        return;
    }
    const std::size_t at = blockFor(key, Contact.ID);
    Block& block = *blocks_[at];
    std::size_t low = 0;
    std::size_t high = block.rows();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (before(block.key(middle), block.ids[middle], key, Contact.ID))
            low = middle + 1;
        else
            high = middle;
    }
    block.insert(low, Contact.ID, key, Contact.Text, numbersOf(Contact.Text));
    blockOf_[Contact.ID] = &block;
    if (block.rows() > MostBlockRows)
        split(at);
}

void ContactIndex::split(std::size_t at)
{
    Block& full = *blocks_[at];
    auto first = std::make_unique<Block>();
    auto second = std::make_unique<Block>();
    const std::size_t half = full.rows() / 2;
    for (std::size_t row = 0; row < full.rows(); ++row) {
        Block& target = row < half ? *first : *second;
        target.append(full.ids[row], full.key(row), full.rowText(row), full.numbers.At(row));
        blockOf_[full.ids[row]] = &target;
    }
    blocks_[at] = std::move(first);
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(at) + 1, std::move(second));
}

void ContactIndex::Remove(qint64 ID)
{
    const auto found = blockOf_.find(ID);
    if (found == blockOf_.end())
        return;
    Block* block = found->second;
    blockOf_.erase(found);
    const std::size_t row = block->rowOf(ID);
    nameBytes_ -= block->name(row).size();
    block->erase(row);
    if (block->rows() == 0)
        blocks_.erase(std::find_if(blocks_.begin(), blocks_.end(),
                                   [&](const std::unique_ptr<Block>& b) { return b.get() == block; }));
}

namespace {

template <class T>
void appendRaw(std::string& out, const T* values, std::size_t count)
{
    out.append(reinterpret_cast<const char*>(values), count * sizeof(T));
}

// Reads stored values off the front of the bytes; false when too few are left.
class Taker
{
public:
    explicit Taker(std::string_view bytes) : rest_(bytes) {}
    template <class T>
    bool values(T* into, std::size_t count)
    {
        if (count > rest_.size() / sizeof(T))
            return false;
        std::memcpy(into, rest_.data(), count * sizeof(T));
        rest_.remove_prefix(count * sizeof(T));
        return true;
    }
    bool bytes(std::size_t count, std::string_view& into)
    {
        if (count > rest_.size())
            return false;
        into = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

} // namespace

void ContactIndex::Reserve(std::size_t Contacts)
{
    blockOf_.reserve(Contacts);
    blocks_.reserve(Contacts / BlockRows + 1);
}

// A block: its rows, the bytes of its texts, of its keys and of its numbers,
// its groups (five 64-bit counts), then the IDs, the texts' ends, the keys'
// ends, the numbers' ends, the texts, the keys, the numbers, the block's
// filter and the groups' filters.
void ContactIndex::AppendBlock(std::size_t Block, std::string& Out) const
{
    const ContactIndex::Block& block = *blocks_[Block];
    const std::uint64_t counts[5] = {block.rows(), block.texts.Bytes(), block.keys.Bytes(), block.numbers.Bytes(),
                                     block.groups.size()};
    appendRaw(Out, counts, 5);
    appendRaw(Out, block.ids.data(), block.rows());
    appendRaw(Out, block.texts.Ends().data(), block.rows());
    appendRaw(Out, block.keys.Ends().data(), block.rows());
    appendRaw(Out, block.numbers.Ends().data(), block.rows());
    Out.append(block.texts.Data(), block.texts.Bytes());
    Out.append(block.keys.Data(), block.keys.Bytes());
    Out.append(block.numbers.Data(), block.numbers.Bytes());
    appendRaw(Out, block.filter.data(), block.filter.size());
    for (const GroupFilter& group : block.groups)
        appendRaw(Out, group.data(), group.size());
}

bool ContactIndex::TakeBlock(std::string_view Bytes)
{
    Taker taker(Bytes);
    std::uint64_t counts[5] = {};
    if (!taker.values(counts, 5))
        return false;
    const std::uint64_t rows = counts[0];
    if (rows == 0 || rows > MostBlockRows || counts[4] != (rows + GroupRows - 1) / GroupRows)
        return false;
    auto block = std::make_unique<ContactIndex::Block>();
    block->ids.resize(rows);
    std::vector<std::size_t> textEnds(rows);
    std::vector<std::size_t> keyEnds(rows);
    std::vector<std::size_t> numberEnds(rows);
    std::string_view texts;
    std::string_view keys;
    std::string_view numbers;
    block->groups.resize(counts[4]);
    if (!taker.values(block->ids.data(), rows) || !taker.values(textEnds.data(), rows)
        || !taker.values(keyEnds.data(), rows) || !taker.values(numberEnds.data(), rows)
        || !taker.bytes(counts[1], texts) || !taker.bytes(counts[2], keys) || !taker.bytes(counts[3], numbers)
        || !taker.values(block->filter.data(), block->filter.size()))
        return false;
    for (GroupFilter& group : block->groups)
        if (!taker.values(group.data(), group.size()))
            return false;
    if (!taker.atEnd() || !block->texts.Assign(texts, textEnds.data(), rows)
        || !block->keys.Assign(keys, keyEnds.data(), rows) || !block->numbers.Assign(numbers, numberEnds.data(), rows))
        return false;
    // Each text of a row, and each number, ends with its NUL byte.
    const auto ended = [](std::string_view texts) { return texts.empty() || texts.back() == '\0'; };
    std::size_t names = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string_view key = block->key(row);
        if (!key.empty() && key.front() != '\1')
            return false;
        if (!ended(block->texts.At(row)) || !ended(block->numbers.At(row)))
            return false;
        names += block->name(row).size();
    }
    // Every ID once in the whole index.
    std::size_t added = 0;
    for (; added < rows; ++added)
        if (!blockOf_.emplace(block->ids[added], block.get()).second)
            break;
    if (added < rows) {
        for (std::size_t row = 0; row < added; ++row)
            blockOf_.erase(block->ids[row]);
        return false;
    }
    nameBytes_ += names;
    blocks_.push_back(std::move(block));
    return true;
}

bool ContactIndex::Scan(const SearchText* Search, const HitSink& Hit, const std::function<bool()>& KeepGoing) const
{
    const std::vector<Probe> probes = Search ? probesOf(*Search) : std::vector<Probe>();
    // The rows of a block that some probe found, a bit each.
    std::vector<std::uint64_t> found;
    for (const auto& owned : blocks_) {
        if (!KeepGoing())
            return false;
        const Block& block = *owned;
        if (!Search) {
            for (std::size_t row = 0; row < block.rows(); ++row)
                Hit(block.ids[row], block.name(row));
            continue;
        }
        found.assign((block.rows() + 63) / 64, 0);
        for (const Probe& probe : probes)
            if (holdsAll(block.filter, probe.Wanted))
                block.scan(probe, found);
        for (std::size_t word = 0; word < found.size(); ++word)
            for (std::uint64_t bits = found[word]; bits != 0; bits &= bits - 1) {
                const std::size_t row = word * 64 + std::size_t(__builtin_ctzll(bits));
                Hit(block.ids[row], block.name(row));
            }
    }
    return true;
}
