#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>

namespace ibx {

struct ClientApi;

// The handle type of the client library's attachments, transactions and statements.
using ApiHandle = unsigned int;

// The InterBase-API client library, loaded at run time so that a machine without it
// gets an error report instead of a loader failure. Shared by every object made
// from it, so the library outlives every attachment.
class ClientLibrary {
public:
    // The library's file names on this platform, in the order they are tried
    // (PlatformPosix.cpp, PlatformWindows.cpp).
    static QStringList defaultFileNames();

    // The first of the names that loads. Throws EIBError "InterBase library %s not
    // found in the path. ..." naming the first when none loads, or naming the function
    // when one is missing from the library that loaded.
    static std::shared_ptr<const ClientLibrary> load(const QStringList& fileNames = defaultFileNames());

    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;
    ~ClientLibrary();

    const ClientApi& api() const { return *FApi; }

private:
    explicit ClientLibrary(const QStringList& fileNames);

    template <typename Function>
    void resolve(Function& function, const char* name);

    QLibrary FLibrary;
    std::unique_ptr<ClientApi> FApi;
};

} // namespace ibx
