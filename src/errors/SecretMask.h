#pragma once

#include <QString>

// The text with the value of every password part of a connection text
// ("Password=...", "Pwd=...", "Jet OLEDB:Database Password=..."), matched
// without regard to case, replaced by asterisks. Reports and the trace log
// pass everything they write through it.
QString MaskSecrets(const QString& text);
