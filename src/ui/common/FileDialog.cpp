/*
 * Shows the open and save dialogs from one function, or passes the request to a responder that
 * tests install. Both paths go through the same symbolic-link confirmation for saves. The
 * responder is a function-local static, so it lives from its first use until it is replaced.
 */
#include "ui/common/FileDialog.h"

#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

FileDialog::Responder& responder()
{
    static FileDialog::Responder current;
    return current;
}

// The program writes a file in place of a symbolic link, never through it
// (ReplacedFile): the user who chose a link to save to is told so first, and
// No takes back the choice.
FileDialog::Choice confirmed(const FileDialog::Request& asked, FileDialog::Choice choice)
{
    const QFileInfo link(choice.Path);
    // Opening, a cancelled dialog (empty path) or a target that is not a link passes through
    // unchanged.
    if (!asked.Save || choice.Path.isEmpty() || !link.isSymLink())
        return choice;
    const bool replace = MsgBox::Ask(MsgBox::Confirmation(
        QStringLiteral("«%1» يک پيوند به «%2» است.\nفايل به جاي خود پيوند نوشته مي شود و «%2» دست نخورده مي ماند.\n"
                       "آيا ادامه مي دهيد ؟")
            .arg(link.fileName(), QDir::toNativeSeparators(link.symLinkTarget()))));
    // An empty Choice makes a No look the same as a cancel to the caller.
    return replace ? choice : FileDialog::Choice{};
}

} // namespace

FileDialog::Choice FileDialog::Ask(QWidget* Parent, const Request& Asked)
{
    if (responder())
        return confirmed(Asked, responder()(Asked));
    // QFileDialog takes its filters joined by ";;": {"Text (*.txt)", "All (*)"} becomes "Text
    // (*.txt);;All (*)".
    QFileDialog dialog(Parent, Asked.Title, QString(), Asked.Filters.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("ObjCommonDialog"));
    dialog.setAccessibleName(Asked.Title);
    if (Asked.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!Asked.DefaultSuffix.isEmpty())
            dialog.setDefaultSuffix(Asked.DefaultSuffix);
        if (!Asked.ProposedName.isEmpty())
            dialog.selectFile(Asked.ProposedName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return confirmed(Asked, {dialog.selectedFiles().value(0), dialog.selectedNameFilter()});
}

void FileDialog::SetResponder(Responder Answer)
{
    responder() = std::move(Answer);
}
