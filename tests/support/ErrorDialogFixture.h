#pragma once

#include "ScriptedErrorDialog.h"

#include <QString>
#include <QTest>

#include <memory>

// A test function's error dialog, for tests in which no failure may pass
// unexpected: init() starts it, the test reaches it through ->, and cleanup()
// ends with VERIFY_NO_UNEXPECTED_ERROR. A cleanup that must end the dialog
// before it resets the rest (a failure there is no test's) calls End() first.
class ErrorDialogFixture
{
public:
    // A fresh dialog, answering as a ScriptedErrorDialog made without answers.
    void Start()
    {
        dialog_ = std::make_unique<ScriptedErrorDialog>();
        unexpected_.clear();
    }
    ScriptedErrorDialog* operator->() const { return dialog_.get(); }

    // Removes the dialog, keeping what its first showing reported; once is
    // enough.
    void End()
    {
        if (!dialog_)
            return;
        unexpected_ = dialog_->Unexpected();
        dialog_.reset();
    }

    // What the first showing of the ended dialog reported, as
    // "<procedure> <description>"; empty when it never showed.
    QString Unexpected() const { return unexpected_; }

private:
    std::unique_ptr<ScriptedErrorDialog> dialog_;
    QString unexpected_;
};

// Ends the fixture's dialog and fails the test function with what it
// reported, when it showed. A macro, since QVERIFY2 leaves the function it
// stands in: it goes last in cleanup().
#define VERIFY_NO_UNEXPECTED_ERROR(fixture)                                                                            \
    do {                                                                                                               \
        (fixture).End();                                                                                               \
        QVERIFY2((fixture).Unexpected().isEmpty(), qPrintable((fixture).Unexpected()));                                \
    } while (false)
