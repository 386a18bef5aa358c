#pragma once

#include <QLibrary>
#include <QString>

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
    // The library's file name on this platform.
    static QString defaultFileName();

    // Throws EIBError "InterBase library %s not found in the path. ..." when the
    // library cannot be loaded, or naming the function when one is missing.
    static std::shared_ptr<const ClientLibrary> load(const QString& fileName = defaultFileName());

    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;
    ~ClientLibrary();

    const ClientApi& api() const { return *FApi; }

private:
    explicit ClientLibrary(const QString& fileName);

    template <typename Function>
    void resolve(Function& function, const char* name);

    QLibrary FLibrary;
    std::unique_ptr<ClientApi> FApi;
};

} // namespace ibx
