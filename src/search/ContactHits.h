#pragma once

#include "text/PackedStrings.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

// Contacts found by a search, in name order: ID and name of each. Copies
// share the rows, so a result passes between threads and into a list model
// without copying them; names become QString only when asked for.
class ContactHits
{
public:
    ContactHits();

    qsizetype Count() const { return qsizetype(data_->ids.size()); }
    qint64 ID(qsizetype Row) const { return data_->ids[std::size_t(Row)]; }
    QString Name(qsizetype Row) const;
    // A copy of the first Rows rows (all when there are fewer).
    ContactHits First(qsizetype Rows) const;

    // Room for Rows rows whose names take NameBytes bytes.
    void Reserve(qsizetype Rows, std::size_t NameBytes);
    void Append(qint64 ID, const char* Name, std::size_t Size);

private:
    struct Data
    {
        std::vector<qint64> ids;
        PackedStrings names;
    };
    std::shared_ptr<Data> data_;
};

Q_DECLARE_METATYPE(ContactHits)
