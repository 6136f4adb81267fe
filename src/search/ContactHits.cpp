/*
 * Implements ContactHits over one shared Data block: copies point at the same rows, and Append
 * detaches first when shared, so a copy already handed on keeps its rows.
 */
#include "search/ContactHits.h"

#include <algorithm>
#include <string_view>

ContactHits::ContactHits() : data_(std::make_shared<Data>()) {}

QString ContactHits::Name(qsizetype Row) const
{
    const std::string_view name = data_->names.At(std::size_t(Row));
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

ContactHits ContactHits::First(qsizetype Rows) const
{
    ContactHits first;
    const std::size_t rows = std::size_t(std::min(Rows, Count()));
    first.data_->ids.assign(data_->ids.begin(), data_->ids.begin() + std::ptrdiff_t(rows));
    first.data_->names = data_->names.First(rows);
    return first;
}

void ContactHits::Reserve(qsizetype Rows, std::size_t NameBytes)
{
    data_->ids.reserve(std::size_t(Rows));
    data_->names.Reserve(std::size_t(Rows), NameBytes);
}

void ContactHits::Append(qint64 ID, const char* Name, std::size_t Size)
{
    // A shared block is copied before the push, so other holders of the old block never see the
    // new row.
    if (data_.use_count() > 1)
        data_ = std::make_shared<Data>(*data_);
    data_->ids.push_back(ID);
    data_->names.Append(std::string_view(Name, Size));
}
