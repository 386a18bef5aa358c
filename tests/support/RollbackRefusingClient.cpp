// The real client library with one fault: a rollback is refused, as when a cancel
// arrives while it runs, and the transaction stays active. The environment variable
// CORVELLA_REFUSED_ROLLBACKS says how many rollbacks from now are refused ("always":
// every one). Loaded in place of the client by file name; every other function
// resolves to the real library, which this module depends on.

#include <ibase.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function* realFunction(const char* name)
{
    static void* const library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    return reinterpret_cast<Function*>(dlsym(library, name));
}

constexpr const char* Refusals = "CORVELLA_REFUSED_ROLLBACKS";

bool refuseThisOne()
{
    const char* left = std::getenv(Refusals);
    if (!left)
        return false;
    if (std::strcmp(left, "always") == 0)
        return true;
    const int count = std::atoi(left);
    if (count <= 0)
        return false;
    setenv(Refusals, std::to_string(count - 1).c_str(), 1);
    return true;
}

} // namespace

extern "C" ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* transaction)
{
    static auto* const rollback = realFunction<decltype(isc_rollback_transaction)>("isc_rollback_transaction");
    if (!refuseThisOne())
        return rollback(status, transaction);
    status[0] = isc_arg_gds;
    status[1] = isc_cancelled;
    status[2] = isc_arg_end;
    return status[1];
}
