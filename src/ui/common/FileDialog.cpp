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

FileDialog::Choice chosen(QWidget* parent, const FileDialog::Request& asked)
{
    if (responder())
        return responder()(asked);
    QFileDialog dialog(parent, asked.Title, QString(), asked.Filters.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("ObjCommonDialog"));
    dialog.setAccessibleName(asked.Title);
    if (asked.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!asked.DefaultSuffix.isEmpty())
            dialog.setDefaultSuffix(asked.DefaultSuffix);
        if (!asked.ProposedName.isEmpty())
            dialog.selectFile(asked.ProposedName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {dialog.selectedFiles().value(0), dialog.selectedNameFilter()};
}

// The program writes a file in place of a symbolic link, never through it
// (ReplacedFile); the user who chose a link is told so before it is replaced.
bool linkReplacingConfirmed(const QString& path)
{
    const QFileInfo link(path);
    if (!link.isSymLink())
        return true;
    return MsgBox::Ask(MsgBox::Confirmation(
        QStringLiteral("«%1» يک پيوند به «%2» است.\nفايل به جاي خود پيوند نوشته مي شود و «%2» دست نخورده مي ماند.\n"
                       "آيا ادامه مي دهيد ؟")
            .arg(link.fileName(), QDir::toNativeSeparators(link.symLinkTarget()))));
}

} // namespace

FileDialog::Choice FileDialog::Ask(QWidget* Parent, const Request& Asked)
{
    Choice choice = chosen(Parent, Asked);
    if (Asked.Save && !choice.Path.isEmpty() && !linkReplacingConfirmed(choice.Path))
        return {};
    return choice;
}

void FileDialog::SetResponder(Responder Answer)
{
    responder() = std::move(Answer);
}
