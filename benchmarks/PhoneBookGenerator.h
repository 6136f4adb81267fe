#pragma once

#include <QString>

// Writes a synthetic phone book of the given number of contacts to Path: a
// copy of the shipped database with ten categories and contacts that look
// like a real user's (Persian names, three to six filled fields of telephone
// and mobile numbers, Persian addresses, e-mail addresses and the like, some
// descriptions). The same count always gives the same phone book.
void GeneratePhoneBook(const QString& ShippedDatabase, const QString& Path, int Contacts);
