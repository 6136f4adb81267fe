#pragma once

#include <QString>

// A desktop whose keyring takes every call and never answers, as one does
// that waits for a prompt nobody can see: a private D-Bus session (its own
// dbus-daemon, never the user's) where the Secret Service's name
// (org.freedesktop.secrets) belongs to an object that swallows each call.
//
// A process's keyring client keeps the first session bus it met, so the
// test runs the checks in a child process of its own program:
//
//     void keyringThatNeverAnswers()
//     {
//         if (!SilentKeyring::Inside()) {
//             const QString failure = SilentKeyring::Run(QTest::currentTestFunction());
//             QVERIFY2(failure.isEmpty(), qPrintable(failure));
//             return;
//         }
//         ... the checks, on the silent keyring
//     }
namespace SilentKeyring {

// This process is the child that Run started.
bool Inside();

// Runs the test function Function of this program in a child process on the
// silent keyring, without the variable PHONEBOOK_TEST_KEYRING; empty when it
// passed, else what went wrong with the child's output.
QString Run(const QString& Function);

} // namespace SilentKeyring
