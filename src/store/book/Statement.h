#pragma once

#include "store/engine/Engine.h"
#include "store/engine/Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Connection;

// Runs one SQL statement (Statement) on an open database of an engine that
// runs statements by Rules, with Values bound to its placeholders in order,
// and returns it standing before its first row. The query only walks
// forward, so a result is never read into memory as a whole, unless the
// engine reads results whole. A text value is never bound as null: an empty
// text stays an empty text. A text that holds a NUL character, on an engine
// that refuses one, is refused before the statement runs
// (DataErrors::NulInText, RefusedText's reason). Fails with the engine's
// error when the statement is refused.
QSqlQuery RunStatement(const QSqlDatabase& Db, const Engine::StatementRules& Rules, const Sql& Statement,
                       const QVariantList& Values);

// The same on the database of the open connection Xcon, by its engine's rules.
QSqlQuery RunStatement(const Connection& Xcon, const Sql& Statement, const QVariantList& Values);

// Why a phone book does not take one of these values, in Persian; empty when
// it takes every one. A text with a NUL character is refused: a server's
// text cannot hold one. A file keeps it (another program may have written
// one there), yet contacts brought from files (imports) are asked about
// before they are added to either, so that a file gives the same contacts
// whichever phone book it is brought into.
QString RefusedText(const QVariantList& Values);
