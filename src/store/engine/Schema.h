#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>
#include <utility>

// The names of the phone book's tables and columns. Code that names a table
// or a column takes it from here: a statement (through Sql), a read of a
// row's value, the export's header.
namespace Schema {

// The fields a contact has: columns Field1 to Field20 of tblPhones, each
// described by Field<n>Name, Field<n>Align and Field<n>Active in the one row
// of tblFieldName.
inline constexpr int FieldCount = 20;

class Identifier;
constexpr Identifier Field(int Number);
constexpr Identifier FieldName(int Number);
constexpr Identifier FieldAlign(int Number);
constexpr Identifier FieldActive(int Number);

// The name of a table or a column: written out here, or made from a field
// number, never from a text.
class Identifier
{
public:
    template <std::size_t N>
    consteval Identifier(const char (&Text)[N]) : head_(Text, qsizetype(N - 1))
    {
        if (Text[N - 1] != '\0')
            throw "a name is a string literal";
    }

    // "Name", "Field12", "Field12Name".
    QString Text() const
    {
        if (!numbered_)
            return head_;
        return QString(head_) + QString::number(number_) + tail_;
    }
    operator QString() const { return Text(); }

private:
    constexpr Identifier(int number, QLatin1StringView tail)
        : head_(QLatin1StringView("Field")), numbered_(true), number_(number), tail_(tail)
    {
    }
    friend constexpr Identifier Field(int Number);
    friend constexpr Identifier FieldName(int Number);
    friend constexpr Identifier FieldAlign(int Number);
    friend constexpr Identifier FieldActive(int Number);

    QLatin1StringView head_;
    bool numbered_ = false;
    int number_ = 0;
    QLatin1StringView tail_;
};

// Tables.
inline constexpr Identifier tblPhones{"tblPhones"};
inline constexpr Identifier tblCategory{"tblCategory"};
inline constexpr Identifier tblFieldName{"tblFieldName"};

// Columns of tblPhones (ID, Name, Field1 to Field20, Description, CatID) and
// of tblCategory (ID, CatName).
inline constexpr Identifier ID{"ID"};
inline constexpr Identifier Name{"Name"};
inline constexpr Identifier Description{"Description"};
inline constexpr Identifier CatID{"CatID"};
inline constexpr Identifier CatName{"CatName"};

// A contact's field: Field<Number> of tblPhones.
constexpr Identifier Field(int Number)
{
    return Identifier(Number, {});
}

// A field's definition in tblFieldName: its title, its alignment code and
// whether the contact editor shows it.
constexpr Identifier FieldName(int Number)
{
    return Identifier(Number, QLatin1StringView("Name"));
}
constexpr Identifier FieldAlign(int Number)
{
    return Identifier(Number, QLatin1StringView("Align"));
}
constexpr Identifier FieldActive(int Number)
{
    return Identifier(Number, QLatin1StringView("Active"));
}

namespace Detail {
template <std::size_t... Index>
constexpr std::array<Identifier, sizeof...(Index) + 2> searchedColumns(std::index_sequence<Index...>)
{
    return {Name, Field(int(Index) + 1)..., Description};
}
} // namespace Detail

// The columns a search reads and looks in, in this order: the name, the
// twenty fields and the description.
inline constexpr auto SearchedColumns = Detail::searchedColumns(std::make_index_sequence<FieldCount>());

} // namespace Schema

// One field as tblFieldName defines it: its number (1 to Schema::FieldCount),
// its title, its alignment code and whether the contact editor shows it.
struct FieldDefinition
{
    int Number = 0;
    QString Title;
    int Align = -1;
    bool Active = false;
    bool operator==(const FieldDefinition&) const = default;
};
