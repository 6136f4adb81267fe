#pragma once

#include "base/Failure.h"

class QSqlError;

// The failure for an error of the database engine: the engine's own error
// number and text.
Failure EngineFailure(const QSqlError& Error);
