#include "store/book/ImportJob.h"

#include "base/Failure.h"
#include "store/book/Connection.h"
#include "store/book/UndoStep.h"
#include "store/engine/ConnectionParts.h"
#include "store/engine/DataErrors.h"

namespace {

// Thrown through the work when the job is cancelled: it leaves the
// transaction uncommitted.
struct Stopped
{};

} // namespace

ImportJob::ImportJob(const Connection& Xcon, Work work)
    : connectionText_(Xcon.ReaderConnectionText()), work_(std::move(work))
{
    if (!Xcon.IsOpen())
        throw Failure(DataErrors::ObjectClosed, QStringLiteral("The phone book to import into is not open."));
}

bool ImportJob::Run()
{
    done_ = 0;
    total_ = 0;
    added_.clear();
    QList<qint64> added;
    // Closed before it commits, the connection leaves the book as it was:
    // the engine rolls the transaction back.
    Connection book;
    book.Open(connectionText_);
    if (book.ReadOnly())
        throw Failure(DataErrors::ReadOnlyBook, book.ReadOnlyReason());
    book.SetListeners({.Contact =
                           [&added](qint64 id, bool elsewhere) {
                               if (!elsewhere)
                                   added << id;
                           },
                       .Definitions = {},
                       // Made again, the connection would go on outside the
                       // transaction, with the contacts before lost.
                       .Reconnected =
                           [] {
                               throw Failure(DataErrors::ServerNotReached,
                                             QStringLiteral("The server dropped the connection during the import; "
                                                            "nothing was imported."));
                           },
                       .OwnWrite = {}});
    // The whole import is one step of the undo list. Its transaction begins
    // at once: on a file with the write lock, so that the import never fails
    // half way for another program's write.
    UndoStep step(book, QStringLiteral("import"));
    step.Start();
    try {
        work_(book, [this](qint64 done, qint64 total) {
            if (cancelled_)
                throw Stopped();
            done_ = done;
            total_ = total;
        });
    } catch (const Stopped&) {
        return false;
    }
    if (cancelled_)
        return false;
    step.Commit();
    added_ = std::move(added);
    return true;
}

void ImportJob::Announce(Connection& Xcon) const
{
    for (const qint64 id : added_)
        Xcon.NoteContactChange(id);
}
