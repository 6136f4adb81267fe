#pragma once

#include <QString>
#include <QtGlobal>

// "Exception: Access Violation" for 0xC0000005 and so on; "Unknown Exception"
// for a code without a text.
QString vbwExceptionText(quint32 code);
