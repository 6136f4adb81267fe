/*
 * Replaces the error dialog with one that returns 1 at once and counts each showing, so fuzz
 * inputs run unattended.
 */
#include "FuzzCheck.h"

#include "errors/vbwErrHandler.h"

namespace {

class LeavingDialog : public vbwErrHandler::ErrorDialog
{
public:
    int Show() override
    {
        ++showings;
        return 1;
    }
    int showings = 0;
};

LeavingDialog& dialog()
{
    static LeavingDialog d;
    return d;
}

} // namespace

void InstallLeavingErrorDialog()
{
    vbwErrHandler::SetErrorDialog(&dialog());
}

int ErrorDialogShowings()
{
    return dialog().showings;
}
