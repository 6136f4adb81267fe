#include "desktop/Keyring.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

namespace Keyring {

namespace {

QMutex& threadGuard()
{
    static QMutex mutex;
    return mutex;
}

QThread*& runningThread()
{
    static QThread* thread = nullptr;
    return thread;
}

// An object of the keyring's thread, whose events that thread runs.
QObject*& threadContext()
{
    static QObject* context = nullptr;
    return context;
}

// Ends the keyring's thread with the application. A job still waiting for
// the keyring does not hold the thread: the jobs wait for their answers in
// the thread's event loop, which quits at once.
void stopThread()
{
    const QMutexLocker lock(&threadGuard());
    QThread* thread = runningThread();
    runningThread() = nullptr;
    threadContext() = nullptr;
    thread->quit();
    if (thread->wait(AnswerWait))
        delete thread;
}

// An object of the thread every keyring job runs on, started with the first.
QObject* keyringThread()
{
    const QMutexLocker lock(&threadGuard());
    if (!runningThread()) {
        runningThread() = new QThread;
        runningThread()->setObjectName(QStringLiteral("keyring"));
        threadContext() = new QObject;
        threadContext()->moveToThread(runningThread());
        QObject::connect(runningThread(), &QThread::finished, threadContext(), &QObject::deleteLater);
        runningThread()->start();
        qAddPostRoutine(stopThread);
    }
    return threadContext();
}

Answer answerOf(const QKeychain::Job& job)
{
    Answer answer;
    switch (job.error()) {
    case QKeychain::NoError:
        answer.Outcome = State::Stored;
        if (const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(&job))
            answer.Password = read->textData();
        break;
    case QKeychain::EntryNotFound: answer.Outcome = State::NotStored; break;
    default: answer.Reason = job.errorString(); break;
    }
    return answer;
}

// Makes the job with Make on the keyring's thread, runs it there and waits
// for its answer in a local event loop, at most AnswerWait. A job that did
// not finish in time goes on and deletes itself when it does; its answer is
// then dropped. QtKeychain tells what went wrong in the job's error, which
// becomes the answer; nothing on the keyring's thread throws.
Answer run(std::function<QKeychain::Job*()> Make, const QString& Account)
{
    auto promise = std::make_shared<QPromise<Answer>>();
    promise->start();
    QFutureWatcher<Answer> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(promise->future());
    QMetaObject::invokeMethod(
        keyringThread(),
        [Make = std::move(Make), Account, promise] {
            QKeychain::Job* job = Make();
            job->setAutoDelete(true);
            // Never the plain-text file QtKeychain would otherwise fall back to.
            job->setInsecureFallback(false);
            job->setKey(Account);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* done) {
                promise->addResult(answerOf(*done));
                promise->finish();
            });
            job->start();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(AnswerWait, &loop, &QEventLoop::quit);
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QFuture<Answer> future = watcher.future();
    if (future.isFinished() && future.resultCount() > 0)
        return future.result();
    Answer answer;
    answer.Outcome = State::NoAnswer;
    answer.Reason = QStringLiteral("The keyring did not answer within %1 seconds.").arg(AnswerWait / 1000);
    return answer;
}

} // namespace

Answer Read(const QString& Account)
{
    return run([] { return new QKeychain::ReadPasswordJob(Service); }, Account);
}

Answer Write(const QString& Account, const QString& Password)
{
    Answer answer = run(
        [Password] {
            auto* job = new QKeychain::WritePasswordJob(Service);
            job->setTextData(Password);
            return job;
        },
        Account);
    if (answer.Outcome == State::NotStored)
        answer.Outcome = State::Unavailable;
    return answer;
}

Answer Forget(const QString& Account)
{
    Answer answer = run([] { return new QKeychain::DeletePasswordJob(Service); }, Account);
    if (answer.Outcome == State::Stored)
        answer.Outcome = State::NotStored;
    return answer;
}

} // namespace Keyring
