#pragma once

#include "duplicates/DuplicateGroup.h"
#include "store/engine/Contact.h"

#include <QtGlobal>

#include <utility>
#include <vector>

class Connection;

// A phone book of made-up people with duplicates seeded in it, and what a
// finder should make of it. Names are drawn from syllables; each person has
// a mobile number and most an e-mail address of their own. Of some people a
// second contact is seeded that is the same person written otherwise:
// - the same name in other letters (Arabic or Persian Yeh and Kaf), with a
//   zero-width non-joiner for the space, with vowel marks, in other letter
//   case (Latin names);
// - the same number written otherwise ("0912 345 6789", "+98 912-345-6789",
//   "۰۹۱۲۳۴۵۶۷۸۹", "0098..."), under another name;
// - the same e-mail address in other letter case, under another name.
// Then offices whose people each have their own mobile but all share the
// office's switchboard, and honest near misses: a name one letter apart, a
// number one digit apart, an address one letter apart, a birthday that many
// share, all of people of their own.
class DuplicateBookGenerator
{
public:
    struct Book
    {
        // IDs from 1 up, in that order.
        std::vector<Contact> Contacts;
        // Each seeded pair and the one reason that joins it.
        std::vector<std::pair<DuplicateGroup::Reason, std::pair<qint64, qint64>>> Seeded;
        // The contacts of each office, joined by its switchboard alone.
        std::vector<std::vector<qint64>> Offices;
        // The contacts that are close to another but no one's duplicate.
        std::vector<qint64> NearMisses;
    };

    // A book of about People people (more contacts), the same for a seed.
    static Book Make(int People, unsigned Seed);

    // Writes the contacts into the empty phone book of Db with their IDs,
    // in the first category, in one transaction.
    static void Write(const Book& Made, Connection& Db);
};
