#pragma once

#include "store/engine/ContactText.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class SearchText;

// Every contact's folded texts in memory, in the order of the contact list
// (ListOrder). Not for several threads.
//
// Why it is built so:
// - Rows sit in blocks of about 1024 (built so, split above 2048), each
//   block's texts and keys back to back (PackedStrings). A search reads memory
//   in list order, so its first screenful comes from the first blocks; a save
//   moves one block's bytes, not a million rows'.
// - Each block has a bitmap of the letters and letter pairs its texts hold
//   (16384 hashed bits); a search skips a block that lacks a bit its text
//   needs. This serves texts of one and two letters too.
// - Each 64 rows of a block have a bitmap of the runs of four letters they
//   hold; a text with such a run scans only the groups that may hold it.
// - Beside its texts, each row keeps the digits of the phone numbers they
//   hold (PhoneDigits), where a number typed is looked for: a few bytes a
//   contact, so a number typed as bare digits reads far fewer bytes than the
//   texts. The bitmaps hold the numbers' letters too.
// - The texts are read by ContactReader, on SQLite's own interface or
//   libpq's COPY, not QSqlQuery: the bytes come as UTF-8 and are folded where
//   they lie, with no QVariant or QString for each of 22 columns of every
//   row, over a read-only connection of the search's thread.
// - Not FTS5: its trigram tokenizer cannot find a text of one or two letters,
//   which every search starts with as it is typed, and its other tokenizers
//   find words, not text inside a word as the search statement's Like does.
// - Bits are never cleared when a row leaves: another row may share them, and
//   a stale bit costs only the scan of a block or group that finds nothing.
//   A split builds both halves' bitmaps afresh.
// The figures that chose the block size, the bitmaps and the reader were not
// recorded; make bench times the search today (the Search rows).
class ContactIndex
{
public:
    ContactIndex();
    ~ContactIndex();

    // Replaces everything with these contacts, in any order.
    void Build(std::vector<ContactText> Contacts);
    // Adds the contact or replaces the one with its ID.
    void Put(ContactText Contact);
    void Remove(qint64 ID);
    qint64 Count() const { return qint64(blockOf_.size()); }
    // The bytes of every contact's name as stored.
    std::size_t NameBytes() const { return nameBytes_; }

    // Passes each contact the search text finds (ID, name as stored) to Hit,
    // in list order; with Search null, every contact. Between blocks asks
    // KeepGoing and returns false at once when it says no.
    using HitSink = std::function<void(qint64 ID, std::string_view Name)>;
    bool Scan(const SearchText* Search, const HitSink& Hit, const std::function<bool()>& KeepGoing) const;

    // The blocks as they lie, for the search's cache file (ContactCache): a
    // block's IDs, texts, keys and bitmaps, stored and taken back without
    // sorting or hashing anything again. The layout's version changes with
    // anything AppendBlock writes (the bitmaps' sizes and hashes among them).
    static constexpr std::uint32_t LayoutVersion = 2;
    std::size_t BlockCount() const { return blocks_.size(); }
    // Room for this many contacts, to be taken in blocks.
    void Reserve(std::size_t Contacts);
    // Appends block number Block to Out.
    void AppendBlock(std::size_t Block, std::string& Out) const;
    // Adds a block that AppendBlock stored after the last block; the blocks
    // must come back in the order they were stored. False, with nothing
    // changed, when the bytes are no such block or hold a contact already in.
    bool TakeBlock(std::string_view Bytes);

private:
    struct Block;

    std::size_t blockFor(std::string_view key, qint64 id) const;
    void split(std::size_t block);

    std::vector<std::unique_ptr<Block>> blocks_;
    std::unordered_map<qint64, Block*> blockOf_;
    std::size_t nameBytes_ = 0;
};
