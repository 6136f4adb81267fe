#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// Contacts that are probably one person, and why.
struct DuplicateGroup
{
    // What two contacts of the group share.
    enum class Reason {
        Name,
        Number,
        Email,
    };

    // One text the group's contacts share: the name (as the first of them
    // stores it), the number's digits or the e-mail address (UTF-8), and the
    // contacts that hold it.
    struct Shared
    {
        Reason Why = Reason::Name;
        std::string Text;
        std::vector<qint64> IDs;
    };

    // In ID order.
    std::vector<qint64> IDs;
    std::vector<Shared> Shares;
    // The contacts of one number or address that many contacts share (an
    // office's switchboard or mailbox): shown, but never proposed for
    // merging.
    bool Weak = false;
};
