#pragma once

#include "duplicates/DuplicateGroup.h"
#include "store/engine/ContactText.h"
#include "text/PackedStrings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Finds the contacts that are probably one person: the same name once
// folded (NameKey), the same phone number however it was written
// (PhoneDigits), the same e-mail address in any letter case. The links are
// joined into groups, so that a contact with one person's name and another
// contact with its number make one group of three.
//
// A number or an e-mail address that many contacts share is an office's
// (its switchboard, its mailbox), not a person's: the contacts it joins make
// a weak group of their own, which is shown after the others and never
// proposed for merging. A name, or a number or address few contacts share,
// makes a strong link.
//
// Why it is built so: a million contacts give a few million keys, each kept
// as its hash, its contact and its text in one buffer, then sorted, so that
// every run of one key is found without a hash table's many small
// allocations; a finder per thread takes half the book and sorts its keys
// there, and one merges the other's sorted keys into its own before it
// groups.
class DuplicateFinder
{
public:
    // A number or address is this many contacts' at least: an office's, a
    // weak link. A person's two entries, or two people of one home, share a
    // number; a third sharing it is seldom the same person.
    static constexpr std::size_t SwitchboardContacts = 3;
    // A run of fewer digits is no phone number: an extension, a house
    // number, a year. Iranian numbers have eight digits without the area
    // code, mobiles eleven.
    static constexpr std::size_t NumberDigits = 7;

    // Room for about this many contacts, so that the keys of a million are
    // not copied again and again as they grow.
    void Reserve(std::size_t Contacts);
    // Takes a contact's keys.
    void Add(const ContactText& Contact);
    // Sorts the keys taken so far: on the thread that added them, it leaves
    // Take and Groups only a merge of sorted keys.
    void SortKeys();
    // Takes every contact of another finder.
    void Take(DuplicateFinder&& Other);
    qint64 Count() const { return qint64(ids_.size()); }

    // The groups: the strong ones first, each in the order of its first
    // contact's ID, then the weak ones.
    std::vector<DuplicateGroup> Groups();

private:
    // Sixteen bytes, a million contacts' keys are sorted and merged in
    // place: the kind (DuplicateGroup::Reason) is kept in the hash's lowest
    // two bits.
    struct Key
    {
        std::uint64_t Hash;
        std::uint32_t Contact;
        std::uint32_t Text;
    };
    void addKey(DuplicateGroup::Reason Why, std::string_view Text);
    // The keys' order: by kind and hash, text, then contact.
    bool before(const Key& a, const Key& b) const;

    std::vector<qint64> ids_;
    PackedStrings names_;
    std::vector<Key> keys_;
    PackedStrings texts_;
    bool sorted_ = true;
};
