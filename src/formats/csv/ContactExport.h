#pragma once

#include "store/engine/Schema.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <string>

class Connection;
class ExportJob;
class Recordset;

// The export file of the phone book: UTF-8 text without a byte-order mark,
// every line ended by CR LF. Line 1 is Header; then one line per contact
// with its 24 values in the header's order, joined by commas: its ID, name,
// twenty fields, description and category (AppendValue).
namespace ContactExport {

namespace Detail {
template <std::size_t... Index>
constexpr std::array<Schema::Identifier, sizeof...(Index) + 2> columns(std::index_sequence<Index...>)
{
    return {Schema::ID, Schema::SearchedColumns[Index]..., Schema::CatID};
}
} // namespace Detail

// The columns of the file, in its order.
inline constexpr auto Columns = Detail::columns(std::make_index_sequence<Schema::SearchedColumns.size()>());

// "ID,Name,Field1,...,Field20,Description,CatID".
extern const QString Header;

// The category-box entry that stands for every contact.
inline const QString AllCategories = QStringLiteral("همه");

// A byte that puts the value holding it in double quotes: a comma, a double
// quote, CR or LF.
constexpr bool Quotes(unsigned char Byte)
{
    return Byte == ',' || Byte == '"' || Byte == '\r' || Byte == '\n';
}
// Appends one value (UTF-8) as the file holds it: in double quotes with its
// quotes doubled when it holds a byte that Quotes, so that CSV readers see it
// as one value, else as it is.
void AppendValue(std::string& Out, QByteArrayView Value);
// Appends the value in double quotes with its quotes doubled, for a writer
// that has found a byte that Quotes in it already.
void AppendQuoted(std::string& Out, QByteArrayView Value);

// The contacts of a category-box entry, as the export lists them: every
// contact ordered by name for AllCategories, else the category's contacts in
// the database's order. The other writers of contacts (vCard, the printed
// list) read them here.
void ReadCategory(const QString& Category, Recordset& Records, Connection& Xcon);

// Runs an export's job (ExportJob::Run) and gives back its failure; where it
// runs and what is shown meanwhile is the runner's choice (the export link
// runs it off the window thread behind a progress window).
using Runner = std::function<void(ExportJob& Job)>;

} // namespace ContactExport

// Writes the contacts of the category named Category into FileName: every
// contact ordered by name for "همه", else the category's contacts in the
// database's order. The file is written beside its final place and renamed
// over it at the end, so an earlier file stays whole until the new one is
// complete; a symbolic link in its place is replaced by the file, and what
// it points to stays as it was. A file that cannot be written is reported, with its path and
// the system's reason, to the guard of this procedure. The job is run by Run,
// or here without one; a job cancelled leaves the earlier file as it was.
void LstExport(const QString& FileName, const QString& Category, Connection& Xcon,
               const ContactExport::Runner& Run = {});
