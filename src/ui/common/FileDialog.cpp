#include "ui/common/FileDialog.h"

#include <QFileDialog>

namespace {

FileDialog::Responder& responder()
{
    static FileDialog::Responder current;
    return current;
}

} // namespace

FileDialog::Choice FileDialog::Ask(QWidget* Parent, const Request& Asked)
{
    if (responder())
        return responder()(Asked);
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
    return {dialog.selectedFiles().value(0), dialog.selectedNameFilter()};
}

void FileDialog::SetResponder(Responder Answer)
{
    responder() = std::move(Answer);
}
