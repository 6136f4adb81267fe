#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The program's file dialogs, to open a file or to choose where one is
// saved, in one place so that tests answer them as they answer message boxes.
namespace FileDialog {

struct Request
{
    QString Title;
    // The name filters; the first is chosen at first.
    QStringList Filters;
    bool Save = false;
    // Saving: the name offered, and the suffix a name typed without one gets.
    QString ProposedName;
    QString DefaultSuffix;
};

struct Choice
{
    // Empty when the dialog was cancelled.
    QString Path;
    // The name filter chosen.
    QString Filter;
};

// Shows the dialog (modal, over Parent) and returns the user's choice; opening
// takes an existing file only. A symbolic link chosen to save to is replaced
// by the file, not followed: the user is asked first, and No chooses nothing.
Choice Ask(QWidget* Parent, const Request& Asked);

// Answers every file dialog in place of the user while set; an empty
// function brings the real dialogs back.
using Responder = std::function<Choice(const Request& Asked)>;
void SetResponder(Responder Answer);

} // namespace FileDialog
