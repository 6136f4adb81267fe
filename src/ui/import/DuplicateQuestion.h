#pragma once

#include "import/ContactImport.h"

#include <optional>

class BackgroundJob;
class QString;

// The question an import asks at a contact whose name the book holds already
// (once folded): Yes adds what the contact brings to the book's contact, No
// skips it, and «انصراف» cancels the import, which then stops as the
// progress window's Cancel stops it. At the second such contact it asks
// once whether the answer before is for it and all the others (براي همه);
// else it asks at each. The import asks from its own thread; the boxes show on
// the window's thread, where the progress window keeps painting, and the
// import waits for the answer.
class DuplicateQuestion
{
public:
    // The decider for the import that Job runs.
    ContactImport::Decide Decider(BackgroundJob& Job);

private:
    ContactImport::OnDuplicate ask(const QString& name, const QString& existing, BackgroundJob& job);

    bool offeredForAll_ = false;
    std::optional<ContactImport::OnDuplicate> last_;   // the answer before
    std::optional<ContactImport::OnDuplicate> forAll_; // the answer for all
};
