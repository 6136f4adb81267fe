#pragma once

#include <QtGlobal>

#include <string>

// One contact as the search keeps it: its ID, its name as stored (UTF-8) and
// the folded texts of its name, twenty fields and description, each ended by
// a NUL byte; a column without value is left out.
struct ContactText
{
    qint64 ID = 0;
    bool NameNull = false;
    std::string Name;
    std::string Text;
};
