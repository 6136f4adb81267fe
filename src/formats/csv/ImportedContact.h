#pragma once

#include "store/engine/Schema.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// A contact read from a file to import (an Access phone book or an export
// file), before it is written into a phone book. Where names the row or
// line it came from, for the report; Problem says what could not be read
// (with ID 0 the contact cannot be kept, else it is kept as read).
struct ImportedContact
{
    qint64 ID = 0;
    QString Name;
    std::array<QString, Schema::FieldCount> Fields;
    QString Description;
    std::optional<qint64> CatID;
    QString Where;
    QString Problem;
};
