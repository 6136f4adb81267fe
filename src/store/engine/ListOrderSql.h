#pragma once

#include "store/engine/Sql.h"

// The list's order (ListOrder) as a statement's "order by", on both engines:
// persian_key is the program's own function on a phone-book file
// (SqliteNameOrder) and the schema's on a server. A server orders names that
// sort together but are not the same text (ي and ی, a capital and a small
// letter) by their bytes instead of by ID, and its collation can only change
// with its schema: what must follow the list to the last contact on either
// engine sorts with ListOrder itself.
inline const Sql ListOrderSql = Sql("persian_key(Name) asc nulls first, ID asc");
