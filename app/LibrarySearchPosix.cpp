#include "LibrarySearch.h"

// dlopen looks in the current folder only when a path or LD_LIBRARY_PATH says so.
void KeepCurrentFolderOutOfLibrarySearch() {}
