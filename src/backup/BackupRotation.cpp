/*
 * Picks the backup copies to delete. Indexes are sorted newest first, each copy is kept while its
 * kind's quota lasts, and the indexes of the rest are returned in input order.
 */
#include "backup/BackupRotation.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

namespace BackupRotation {

QList<int> Dropped(const QList<Copy>& Copies)
{
    QList<int> newestFirst(Copies.size());
    std::iota(newestFirst.begin(), newestFirst.end(), 0);
    // The sort is stable, so copies of the same time keep their input order.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [&](int a, int b) { return Copies[a].Made > Copies[b].Made; });
    std::set<int> kept;
    int daily = 0;
    int beforeOperation = 0;
    std::set<std::pair<int, int>> weeks;
    for (int n : newestFirst) {
        const Copy& copy = Copies[n];
        if (!copy.Daily) {
            // The post-increment counts every before-operation copy, so only the newest five pass.
            if (beforeOperation++ < BeforeOperationKept)
                kept.insert(n);
        } else if (daily++ < DailyKept) {
            kept.insert(n);
        } else {
            int year = 0;
            const int week = copy.Made.date().weekNumber(&year);
            // A daily copy past the newest seven is kept only when its ISO year and week is new
            // and fewer than four weeks are held. Since the order is newest first, this keeps the
            // newest copy of each of the four latest such weeks.
            if (weeks.size() < WeeklyKept && weeks.insert({year, week}).second)
                kept.insert(n);
        }
    }
    QList<int> dropped;
    for (int n = 0; n < Copies.size(); ++n)
        if (!kept.count(n))
            dropped << n;
    return dropped;
}

} // namespace BackupRotation
