#pragma once

#include "search/ContactHits.h"

#include <QtGlobal>

class Connection;

// The contacts of one category for the contact list: the ID and name of
// each, in the order the phone book gives them (ClsDataBase::GetAllPhonesByCat),
// read whole, so the list holds what it shows and no read stays open.
namespace CategoryContacts {

// None when the read failed (which the read reported).
ContactHits Read(qint64 CatID, Connection& Xcon);

} // namespace CategoryContacts
