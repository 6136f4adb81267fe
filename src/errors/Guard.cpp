/*
 * Runs each statement of a guarded procedure through AttemptStatement, passes a failure with the
 * guard's names and line to the dispatcher, and obeys the answer. The constructor and destructor
 * call the trace hooks when procedure tracing is on.
 */
#include "errors/Guard.h"

#include "base/AppInfo.h"
#include "errors/StatementFrame.h"
#include "errors/vbwErrHandler.h"
#include "errors/vbwProtector.h"

#include <cstdlib>

namespace {

// "GetAllCats(Function)" -> "GetAllCats"
QString bareName(const QString& procedure)
{
    const qsizetype paren = procedure.indexOf(QLatin1Char('('));
    return paren < 0 ? procedure : procedure.left(paren);
}

} // namespace

Guard::Guard(QString module, QString procedure)
    : project_(AppInfo::ProjectText)
    , module_(std::move(module))
    , procedure_(std::move(procedure))
{
    if (vbwProtector::TraceProcedures) {
        // Records that the entry hook ran, so the destructor calls the exit hook only then.
        hooked_ = true;
        traceName_ = module_ + QLatin1Char('.') + bareName(procedure_);
        vbwProtector::vbwProcIn(traceName_, vbwProtector::TraceParameters ? QStringLiteral("()") : QString());
    }
}

Guard::Guard(Protector, QString procedure)
    : project_(QStringLiteral("سلام"))
    , module_(QStringLiteral("vbwProtector"))
    , procedure_(std::move(procedure))
{
}

Guard::Guard(Silent)
    : skipping_(true)
{
}

Guard::~Guard()
{
    if (hooked_)
        vbwProtector::vbwProcOut(traceName_);
}

Guard::Outcome Guard::Run(int line, void (*call)(void*), void* statement)
{
    // After a leave answer, no later statement of the procedure runs.
    if (left_)
        return Outcome::Left;
    for (;;) {
        const std::optional<Failure> failure = AttemptStatement(call, statement);
        if (!failure)
            return Outcome::Completed;
        if (skipping_)
            return Outcome::Skipped;

        qint32 number = failure->Number();
        int code = 0;
        // The first call carries the real number. Each SendReport answer is followed by a call
        // with -1, which sends the report and asks again.
        do {
            code = vbwErrHandler::vbwDispatchError(number, failure->Description(), project_, module_, procedure_, line);
            number = -1;
        } while (code == ActionCode::SendReport);

        switch (code) {
        case ActionCode::End:
            vbwErrHandler::vbwEndProgram();
        case ActionCode::Retry:
            continue;
        case ActionCode::Skip:
            return Outcome::Skipped;
        // Any other answer, 0 among them, leaves the procedure.
        default:
            left_ = true;
            return Outcome::Left;
        }
    }
}
