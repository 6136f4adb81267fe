#pragma once

#include <QString>

// The text of one of the program's own SQL scripts (a resource under
// ":/sql/"); fails with DataErrors::FileNotFound when the program lacks it.
QString SqlScript(const QString& Resource);
