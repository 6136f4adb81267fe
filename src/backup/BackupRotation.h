#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Which copies of a book's Backups folder are kept: the last 7 daily copies;
// of the daily copies older than these, the newest of each week, for 4 weeks;
// and the last 5 copies made before an operation. Whatever else stands in the
// folder is not the rotation's.
namespace BackupRotation {

inline constexpr int DailyKept = 7;
inline constexpr int WeeklyKept = 4;
inline constexpr int BeforeOperationKept = 5;

struct Copy
{
    QDateTime Made;
    bool Daily = true;
};

// The copies of Copies that go, in the order given.
QList<int> Dropped(const QList<Copy>& Copies);

} // namespace BackupRotation
