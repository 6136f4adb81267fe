#pragma once

#include "store/engine/Contact.h"
#include "store/engine/Sql.h"

#include <QVariantList>

// The condition that a contact of tblPhones still holds what a window read of it,
// so that a change made at another desk since is never overwritten unseen.
namespace StillAsShown {

// "Name IS NOT DISTINCT FROM ? and Field1 IS NOT DISTINCT FROM ? ...": every
// searched column still holds the value bound to it, a missing value too.
Sql Condition();
// The values of Shown in the order of the condition (Schema::SearchedColumns),
// bound as read: a null text as a missing value, not as empty text.
QVariantList Values(const Contact& Shown);

} // namespace StillAsShown
