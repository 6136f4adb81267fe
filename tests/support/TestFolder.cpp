#include "TestFolder.h"

#include "app/ProgramFolder.h"

TestFolder::TestFolder()
{
    SetProgramFolderForTests(dir_.path());
}

TestFolder::~TestFolder()
{
    SetProgramFolderForTests(QString());
}
