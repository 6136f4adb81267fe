#pragma once

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

// Action codes the dispatcher answers a guard with.
namespace ActionCode {
inline constexpr int End = 3;        // end the program at once
inline constexpr int Retry = 4;      // run the failing statement again
inline constexpr int Skip = 5;       // go on with the next statement
inline constexpr int Ignore = 6;     // never reaches a guard: the dispatcher makes it 5
inline constexpr int SendReport = 8; // report, then ask again
} // namespace ActionCode

// The guard of one procedure. Each statement runs through it with its line
// number; a failing statement is reported to vbwDispatchError with the
// procedure's where-information, and the answer is obeyed:
//
//     bool ClsDataBase::CheckCatEmpty(qint64 CatID, Connection& Xcon)
//     {
//         Guard g(Module, QStringLiteral("CheckCatEmpty(Function)"));
//         bool found = false;
//         const Sql sql = g.value(8, [] { return Sql("select ..."); });
//         const Recordset rs = g.value(9, [&] { return opened(sql, Xcon, {CatID}); });
//         if (g.test(10, [&] { return !rs.EOF(); }))
//             g(11, [&] { found = true; });
//         return found;
//     }
//
// After a leave answer every later statement of the procedure is passed over
// and test() is false, so the procedure returns what its result holds. The
// exit hook runs once, when the guard goes out of scope.
//
// The rules every procedure follows
//
// Line numbers. A report names the procedure and the line of the failing
// statement, and the reader finds that number written at the statement itself:
// g(9, ...), g.test(11, ...), g.value(8, ...). A helper never runs statements
// of its caller's guard, since its numbers would then stand away from the
// procedure they belong to. Numbers restart in each procedure: line 1 arms the
// guard and lines 2 to 7 are the entry hook (the constructor), so a
// procedure's own statements are numbered from 8, one number per statement in
// source order; a statement repeated in a loop keeps its one number. The
// protection module (vbwProtector) numbers on through the whole module.
//
// Every event handler is a guarded procedure: each slot, each lambda
// connected to a signal, each timer tick and each event override opens a
// Guard of its own, named after its window or class and itself, for example
// ("FrmDataLink", "CmdTest_Click(Sub)"). Its failures are then reported with
// its own names, and a failure inside a dialog stays inside the dialog with
// its Retry and Skip.
//
// No guard, or a skip-errors region (SkipErrors() up to Arm() or the end of
// the procedure), only where the program's design names one, for example:
// ReadFromINI, FileExists, IsFirstInstance, ReleaseInstanceMutex,
// WriteRegistry and DeleteRegistry are unguarded (their failures belong to the
// statement that calls them); the dispatcher and the error dialog with its
// widgets carry no guard; the connection dialog of start-up (ModMain.Main,
// line 22) and the trace log's vbwSendLog skip their errors. An event handler
// named unguarded whose failing steps are skipped opens a Guard(Silent{}).
// Small helpers without an event of their own stay unguarded: their failures
// are their caller's.
//
// A failure travels to the nearest statement on its own call chain and never
// through an event loop. A crash inside a dialog's exec, a message box or
// QEventLoop::exec whose nearest statement began outside that loop is reported
// and ends the program (see StatementFrame.h); so does an exception that
// leaves an event handler (GuardedApplication.h). A statement therefore waits
// for events with a QEventLoop or a dialog, never with
// QCoreApplication::processEvents, whose events the guard cannot tell apart
// from the statement's own call chain.
class Guard
{
public:
    // A procedure of the application: project "KelvadZaduzIrav", module such as
    // "ClsDataBase", procedure text such as "GetAllCats(Function)".
    Guard(QString module, QString procedure);

    // A procedure of the protection module: project "سلام", module
    // "vbwProtector", the bare procedure name, no entry or exit hooks.
    struct Protector {};
    Guard(Protector, QString procedure);

    // A handler that has no guard but passes over its failing steps (the
    // banner's timer tick): no where-information, no entry or exit hooks,
    // every failing statement skipped without a report. Its statements still
    // give a crash a frame to stop at.
    struct Silent {};
    explicit Guard(Silent);

    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    template <class Statement>
    void operator()(int line, Statement&& statement)
    {
        Run(line, &call<std::remove_reference_t<Statement>>,
            const_cast<void*>(static_cast<const void*>(std::addressof(statement))));
    }

    // A condition: true when it holds, and also when it failed and was
    // skipped (the body of the conditional then runs, as the next statement).
    template <class Condition>
    bool test(int line, Condition&& condition)
    {
        bool holds = false;
        auto evaluate = [&] { holds = condition(); };
        switch (Run(line, &call<decltype(evaluate)>, &evaluate)) {
        case Outcome::Completed: return holds;
        case Outcome::Skipped: return true;
        case Outcome::Left: return false;
        }
        return false;
    }

    // A statement that gives a value: the value, or an empty one (T{}) when
    // the statement failed and was skipped or the procedure was left. It suits
    // a new variable, whose value before the statement is empty too:
    //     const Sql sql = g.value(8, [&] { return ...; });
    template <class Statement>
    auto value(int line, Statement&& statement) -> std::decay_t<decltype(statement())>
    {
        std::decay_t<decltype(statement())> result{};
        auto evaluate = [&] { result = statement(); };
        Run(line, &call<decltype(evaluate)>, &evaluate);
        return result;
    }

    // From here on failing statements are passed over silently, until Arm().
    void SkipErrors() { skipping_ = true; }
    void Arm() { skipping_ = false; }

    // True once a leave answer was obeyed.
    bool Left() const { return left_; }

private:
    enum class Outcome { Completed, Skipped, Left };

    template <class F>
    static void call(void* f)
    {
        (*static_cast<F*>(f))();
    }

    Outcome Run(int line, void (*call)(void*), void* statement);

    QString project_;
    QString module_;
    QString procedure_;
    QString traceName_;   // "ClsDataBase.GetAllCats", made only for the hooks
    bool hooked_ = false; // the entry hook ran, so the exit hook must
    bool skipping_ = false;
    bool left_ = false;
};
