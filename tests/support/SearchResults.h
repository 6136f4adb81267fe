#pragma once

#include "search/ContactHits.h"
#include "search/ContactSearch.h"

#include <QList>
#include <QSignalSpy>

// The IDs of a search's result, in its order.
inline QList<qint64> ids(const ContactHits& hits)
{
    QList<qint64> found;
    for (qsizetype row = 0; row < hits.Count(); ++row)
        found << hits.ID(row);
    return found;
}

// The whole result of the latest request of the search; none after ten
// seconds without it.
inline ContactHits waitForResult(ContactSearch& search)
{
    QSignalSpy found(&search, &ContactSearch::Found);
    while (found.isEmpty() || !found.last().at(2).toBool())
        if (!found.wait(10000))
            return {};
    return found.last().at(1).value<ContactHits>();
}
