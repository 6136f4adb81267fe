/*
 * Answers an import's duplicate-name callback by asking the user on the application's thread, and
 * remembers the answers for one run. Decider's callback blocks the import until ask returns; once
 * an answer for all is set, or the job is cancelled, it stops asking.
 */
#include "ui/import/DuplicateQuestion.h"

#include "base/BackgroundJob.h"
#include "errors/Guard.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const QString Module = QStringLiteral("DuplicateQuestion");

} // namespace

ContactImport::Decide DuplicateQuestion::Decider(BackgroundJob& Job)
{
    return [this, &Job](const QString& name, const QString& existing) {
        // After a cancel with no answer for all, every remaining duplicate is skipped without a
        // box.
        if (forAll_ || Job.Cancelled())
            return forAll_.value_or(ContactImport::OnDuplicate::Skip);
        ContactImport::OnDuplicate answer = ContactImport::OnDuplicate::Skip;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                Guard g(Module, QStringLiteral("Ask(Sub)"));
                g(8, [&] { answer = ask(name, existing, Job); });
            },
            QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
        return answer;
    };
}

ContactImport::OnDuplicate DuplicateQuestion::ask(const QString& name, const QString& existing, BackgroundJob& job)
{
    const QString found = name == existing
        ? QStringLiteral("نام «%1» در ليست وجود دارد.").arg(name)
        : QStringLiteral("نام «%1» به صورت «%2» در ليست وجود دارد.").arg(name, existing);
    // Only an answered question sets last_, so the offer comes at the second duplicate, and only
    // once: a Yes fixes forAll_, and a No means each later duplicate is asked on its own.
    if (last_ && !offeredForAll_) {
        offeredForAll_ = true;
        if (MsgBox::Ask(MsgBox::Confirmation(
                found
                + QStringLiteral("\nپاسخ قبلي براي اين مخاطب و همه مخاطبين تکراري بعدي هم داده شود؟ (براي همه)"))))
            return *(forAll_ = last_);
    }
    MsgBox::Request question =
        MsgBox::Confirmation(found
                             + QStringLiteral("\nشماره ها و اطلاعاتي که مخاطب ليست ندارد به آن اضافه شود؟\n"
                                              "«بله»: به مخاطب ليست اضافه مي شود؛ «خير»: اين مخاطب وارد نمي شود."));
    question.action = QStringLiteral("انصراف");
    const MsgBox::Answer answer = MsgBox::Show(question);
    if (answer == MsgBox::Answer::Action) {
        job.Cancel();
        return ContactImport::OnDuplicate::Skip;
    }
    // Any answer other than Yes, such as closing the box, skips the contact.
    last_ = answer == MsgBox::Answer::Yes ? ContactImport::OnDuplicate::Merge : ContactImport::OnDuplicate::Skip;
    return *last_;
}
