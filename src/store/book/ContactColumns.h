#pragma once

#include "store/engine/Contact.h"
#include "store/engine/Schema.h"

#include <array>

class Recordset;

// Reads the rows of tblPhones as contacts: the columns are looked up once,
// when the result is opened, and each row is then read by position.
class ContactColumns
{
public:
    // Records: a result of tblPhones's columns ("select *"), open.
    explicit ContactColumns(const Recordset& Records);

    // The contact of the row Records stands on: a column without value is a
    // null text (and an unknown category). Fails past the last row.
    Contact At(const Recordset& Records) const;

private:
    int id_;
    int catId_;
    int name_;
    std::array<int, Schema::FieldCount> fields_;
    int description_;
};
