/*
 * Holds found contacts as parallel lists: IDs, and each name's end offset into one string of UTF-8
 * bytes. Copies share the same data until Append copies it.
 */
#include "data/ContactHits.h"

#include <algorithm>

ContactHits::ContactHits() : data_(std::make_shared<Data>()) {}

QString ContactHits::Name(qsizetype Row) const
{
    const std::size_t row = std::size_t(Row);
    // With names "AliBo" and ends [3, 5], row 1 starts at 3 and takes 2 bytes, giving "Bo".
    const std::size_t start = row == 0 ? 0 : data_->nameEnds[row - 1];
    return QString::fromUtf8(data_->names.data() + start, qsizetype(data_->nameEnds[row] - start));
}

ContactHits ContactHits::First(qsizetype Rows) const
{
    ContactHits first;
    const std::size_t rows = std::size_t(std::min(Rows, Count()));
    first.data_->ids.assign(data_->ids.begin(), data_->ids.begin() + std::ptrdiff_t(rows));
    first.data_->nameEnds.assign(data_->nameEnds.begin(), data_->nameEnds.begin() + std::ptrdiff_t(rows));
    first.data_->names.assign(data_->names, 0, rows == 0 ? 0 : data_->nameEnds[rows - 1]);
    return first;
}

void ContactHits::Reserve(qsizetype Rows, std::size_t NameBytes)
{
    data_->ids.reserve(std::size_t(Rows));
    data_->nameEnds.reserve(std::size_t(Rows));
    data_->names.reserve(NameBytes);
}

void ContactHits::Append(qint64 ID, const char* Name, std::size_t Size)
{
    // Other copies still see their own rows after this one grows.
    if (data_.use_count() > 1)
        data_ = std::make_shared<Data>(*data_);
    data_->ids.push_back(ID);
    data_->names.append(Name, Size);
    data_->nameEnds.push_back(data_->names.size());
}
