#pragma once

// The library's private side: what a port handle holds and the per-thread error state.

#include "vserial.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

struct sp_port_config
{
    int baudrate = -1;
    int bits = -1;
    int stopbits = -1;
    int parity = SP_PARITY_INVALID;
    int flowcontrol = -1;
    int dtr = SP_DTR_INVALID;
};

// One handle on a simulated unit's socket. The reader thread (wait, input count, read) and
// the user-interface thread (write, drain, close) use the same handle: every field is touched
// under the mutex, and sp_wait polls a copy of the socket taken under it.
struct sp_port
{
    std::string name;        // the socket's full path
    std::string description; // "Simulated <family> unit"

    mutable std::mutex mutex;
    int socket = -1;       // the connection while open
    int mode = 0;          // sp_mode of the open connection
    sp_port_config config; // as last applied
    // When the line has sent the last byte written: a real port's output leaves at the baud
    // rate, and a drain lasts until it has.
    std::chrono::steady_clock::time_point lineFreeAt{};
    // Sockets of earlier connections: shut down at sp_close (which wakes any waiter) but only
    // released in sp_free_port, so a waiter never polls a descriptor number that was reused.
    std::vector<int> retired;
};

namespace Vserial {

// Records the failure for this thread and returns result, for "return fail(...)".
sp_return fail(sp_return result, int code, const std::string &message);
// The same with the message of the system error code.
sp_return failWithErrno(sp_return result, int code, const std::string &what);

sp_port *makePort(const std::string &path);
// The folder searched for sockets: $TW_VSERIAL_DIR or the default.
std::string portDirectory();

} // namespace Vserial
