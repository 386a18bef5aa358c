#pragma once

#include "ApiHandle.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>

namespace ibx {

struct ClientApi;

// The InterBase-API client library, loaded at run time so that a machine without it
// gets an error report instead of a loader failure. An attachment loads one on its
// first open and shares it with the attachments made from it (TIBDatabase::sameLogin,
// adopt), so the library outlives every attachment that calls it.
class ClientLibrary {
public:
    // The library's file names on this platform, in the order they are tried
    // (ClientLibraryPosix.cpp, ClientLibraryWindows.cpp).
    static QStringList defaultFileNames();
    // The files one of those names stands for, in the order they are tried: on
    // Windows every file of a bare name along the search, by its full path.
    static QStringList candidatesFor(const QString& fileName);

    // The first of the names that loads and has every function the program cannot do
    // without (none given: the platform's own, defaultFileNames); a name that does not load, or lacks one of them, is
    // freed and gives way to the next. fb_cancel_operation may be missing (ClientApi). Throws EIBError "InterBase
    // library %s not found in the path. ..." naming the first when no name serves.
    static std::shared_ptr<const ClientLibrary> load(const QStringList& fileNames = {});

    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;
    ~ClientLibrary();

    const ClientApi& api() const { return *FApi; }

private:
    explicit ClientLibrary(const QStringList& fileNames);

    bool resolveRequiredFunctions();
    template <typename Function>
    bool resolve(Function& function, const char* name);

    QLibrary FLibrary;
    std::unique_ptr<ClientApi> FApi;
};

} // namespace ibx
