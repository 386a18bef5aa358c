#pragma once

// Takes the current folder out of the places the process looks for a library it
// loads by name, so that a file left in the folder a host starts the program from
// never runs inside it; the program's own folder, the system folders and PATH stay,
// in that order. Called first in main, before anything is loaded.
void KeepCurrentFolderOutOfLibrarySearch();
