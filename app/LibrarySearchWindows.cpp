#include "LibrarySearch.h"

#include <windows.h>

void KeepCurrentFolderOutOfLibrarySearch()
{
    // The empty text, unlike a folder, adds none and removes the current one.
    SetDllDirectoryW(L"");
}
