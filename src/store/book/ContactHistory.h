#pragma once

#include "store/book/ClsDataBase.h"
#include "store/engine/Contact.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

class Connection;

// Every saved version of a contact, as the change log kept it: each add and
// each edit, by any desk or program, for as long as the log is kept (it is
// never cut short).
namespace ContactHistory {

struct Version
{
    qint64 Seq = 0;    // the change log's entry of the save
    QDateTime SavedAt; // UTC
    QString Desk;      // empty for another program's save on a file
    Contact Saved;
};

// Newest first; empty for a contact never saved since the log began.
QList<Version> Of(Connection& Xcon, qint64 ContactID);

// Saves the name, the fields and the description of the version Seq over
// the contact, as its editor saves (ClsDataBase::EditShownContact), so the
// restore is a step of the undo list of its own; its category stays. Fails
// with DataErrors::NoCurrentRow when Seq is no version of the contact.
EditResult Restore(Connection& Xcon, qint64 ContactID, qint64 Seq);

} // namespace ContactHistory
