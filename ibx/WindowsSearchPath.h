#pragma once

#include <QString>
#include <QStringList>

// The folders of a Windows PATH value that the search for the client library may
// look in: only the fully qualified ones, a drive letter with a colon and a
// backslash ("C:\Firebird") or a UNC path ("\\server\share\Firebird"), forward
// slashes taken as backslashes. Every other entry names a folder by the current one
// ("." and "bin"), by the current folder of a drive ("Z:." and "Z:bin") or by the
// root of the current drive ("\bin"), and would bring the folder a host starts the
// program from back into the search. Entries are trimmed of blanks and double
// quotes, in the order of PATH. Text handling only, so it is tested on Linux as well.
namespace ibx::WindowsSearchPath {

QStringList fullyQualifiedFolders(const QString& pathValue);

} // namespace ibx::WindowsSearchPath
