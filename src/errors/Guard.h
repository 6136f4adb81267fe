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
//     QString ClsDataBase::Example()
//     {
//         Guard g(QStringLiteral("ClsDataBase"), QStringLiteral("Example(Function)"));
//         QString result;
//         g(8, [&] { sql = ...; });
//         if (g.test(9, [&] { return !rs.EOF(); }))
//             g(10, [&] { result = ...; });
//         return result;
//     }
//
// After a leave answer every later statement of the procedure is passed over
// and test() is false, so the procedure returns what its result holds. The
// exit hook runs once, when the guard goes out of scope.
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
