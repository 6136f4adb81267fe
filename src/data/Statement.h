#pragma once

#include "data/Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Runs one SQL statement (Statement) on an open database with Values bound to its
// placeholders in order, and returns it standing before its first row. On a
// file the query only walks forward, so a result is never read into memory as
// a whole; on a server the whole result arrives with the statement.
// A text value is never bound as null: an empty text stays an empty text.
// Fails with the engine's error when the statement is refused.
QSqlQuery RunStatement(const QSqlDatabase& Db, const Sql& Statement, const QVariantList& Values);
