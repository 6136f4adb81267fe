#pragma once

#include "store/engine/Schema.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// One contact of a phone book, as the store, the windows, the formats and the
// imports pass it to each other: its name (null when it has none), its twenty
// fields in field order (Schema::Field) and its description, empty where they
// have no value. ID is 0 for a contact not in a phone book yet; CatID is
// empty where the category is not known yet (an import chooses it).
struct Contact
{
    qint64 ID = 0;
    std::optional<qint64> CatID;
    QString Name;
    std::array<QString, Schema::FieldCount> Fields;
    QString Description;
};
