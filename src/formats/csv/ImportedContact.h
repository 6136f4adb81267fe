#pragma once

#include "store/engine/Contact.h"

#include <QString>

// A contact read from a file to import (an Access phone book, an export file
// or a vCard file), before it is written into a phone book. Where names the
// row, line or card it came from, for the report; Problem says what could not
// be read (with ID 0 the contact cannot be kept, else it is kept as read).
struct ImportedContact : Contact
{
    QString Where;
    QString Problem;
};
