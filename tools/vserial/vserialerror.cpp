// The last error, per thread: the reader thread and the user-interface thread each see the
// failures of their own calls.

#include "vserialport.h"

#include <cstdlib>
#include <cstring>

// In the static TLS block (initial-exec), not the dynamic one a loaded library would otherwise
// get: the leak checker of GCC 12's sanitizers faults when it scans a loaded library's dynamic
// TLS after the program's table of TLS blocks has grown (as it does once enough libraries have
// blocks of their own), and the C library keeps room in the static block for a loaded library's
// few bytes.
namespace {
[[gnu::tls_model("initial-exec")]] thread_local int t_code = 0;
[[gnu::tls_model("initial-exec")]] thread_local std::string t_message;
} // namespace

namespace Vserial {

sp_return fail(sp_return result, int code, const std::string &message)
{
    t_code = code;
    t_message = message;
    return result;
}

sp_return failWithErrno(sp_return result, int code, const std::string &what)
{
    return fail(result, code, what + ": " + std::strerror(code));
}

} // namespace Vserial

extern "C" {

int sp_last_error_code(void)
{
    return t_code;
}

char *sp_last_error_message(void)
{
    return strdup(t_code == 0 ? "No error" : t_message.c_str());
}

void sp_free_error_message(char *message)
{
    std::free(message);
}

} // extern "C"
