#include "data/Keyring.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace Keyring {

namespace {

// A keyring that asks its user to unlock it waits for them; one that does not
// answer at all must not hold the program up for ever.
constexpr int AnswerWait = 120 * 1000;

// Runs the job and waits for it in a local event loop. A job that did not
// finish in time is left to delete itself when it does.
Answer run(QKeychain::Job* job, const QString& Account)
{
    job->setAutoDelete(false);
    // Never the plain-text file QtKeychain would otherwise fall back to.
    job->setInsecureFallback(false);
    job->setKey(Account);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(AnswerWait, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    Answer answer;
    if (!finished) {
        job->disconnect(&loop);
        job->setAutoDelete(true);
        answer.Reason = QStringLiteral("The keyring did not answer within %1 seconds.").arg(AnswerWait / 1000);
        return answer;
    }
    const std::unique_ptr<QKeychain::Job> done(job);
    switch (job->error()) {
    case QKeychain::NoError:
        answer.Outcome = State::Stored;
        if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
            answer.Password = read->textData();
        break;
    case QKeychain::EntryNotFound: answer.Outcome = State::NotStored; break;
    default: answer.Reason = job->errorString(); break;
    }
    return answer;
}

} // namespace

Answer Read(const QString& Account)
{
    return run(new QKeychain::ReadPasswordJob(Service), Account);
}

Answer Write(const QString& Account, const QString& Password)
{
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setTextData(Password);
    Answer answer = run(job, Account);
    if (answer.Outcome == State::NotStored)
        answer.Outcome = State::Unavailable;
    return answer;
}

Answer Forget(const QString& Account)
{
    Answer answer = run(new QKeychain::DeletePasswordJob(Service), Account);
    if (answer.Outcome == State::Stored)
        answer.Outcome = State::NotStored;
    return answer;
}

} // namespace Keyring
