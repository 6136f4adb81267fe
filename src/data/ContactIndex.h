#pragma once

#include "data/ContactText.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class LikePattern;

// Every contact's folded texts in memory, in the order of the contact list:
// a name without value first, then by name in Persian alphabetical order
// (NameCollation), then by ID. The rows sit in blocks of
// about a thousand contacts, each block's texts back to back, so a search
// reads memory in list order and a change moves only one block's bytes. Each
// block keeps a bitmap of the letters and letter pairs its texts hold, so a
// search skips the blocks that cannot hold its text. Not for several threads.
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

    // Passes each found contact (ID, name as stored) to Hit, in list order;
    // with Pattern null, every contact. Between blocks asks KeepGoing and
    // returns false at once when it says no.
    using HitSink = std::function<void(qint64 ID, std::string_view Name)>;
    bool Scan(const LikePattern* Pattern, const HitSink& Hit, const std::function<bool()>& KeepGoing) const;

private:
    struct Block;

    std::size_t blockFor(std::string_view key, qint64 id) const;
    void split(std::size_t block);

    std::vector<std::unique_ptr<Block>> blocks_;
    std::unordered_map<qint64, Block*> blockOf_;
    std::size_t nameBytes_ = 0;
};
