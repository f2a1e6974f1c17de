// Opening, configuring, reading, writing and waiting on a port: a connection to the
// simulated unit's socket.

#include "vserialsettings.h"
#include "vserialport.h"
#include "vserialprotocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDrainLimitMs = 2000;

sp_return notOpen()
{
    return Vserial::fail(SP_ERR_FAIL, EBADF, "Port not open");
}

sp_return nullArgument()
{
    return Vserial::fail(SP_ERR_ARG, EINVAL, "Invalid argument");
}

// How long the line takes to send count characters at the port's settings: a start bit, the
// data bits, the parity bit if any and the stop bits each.
Clock::duration lineTime(long count, const sp_port_config &config)
{
    const int bitsPerCharacter = 1 + config.bits + (config.parity == SP_PARITY_NONE ? 0 : 1) + config.stopbits;
    const double seconds = double(count) * bitsPerCharacter / double(config.baudrate);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A byte count as the library returns it.
sp_return countResult(long count)
{
    return static_cast<sp_return>(count > INT_MAX ? INT_MAX : count);
}

// poll() that goes on after signals until the time is up; timeoutMs < 0 waits without limit.
int pollFor(pollfd *fds, nfds_t count, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? int(left) : 0;
        }
        const int ready = ::poll(fds, count, wait);
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

// Waits for the unit's greeting; false when it closed the connection instead (busy, unplugged)
// or said nothing in time.
bool receiveGreeting(int socket)
{
    char received[VserialProtocol::kGreetingSize];
    std::size_t have = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(VserialProtocol::kGreetingTimeoutMs);
    while (have < sizeof received) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{socket, POLLIN, 0};
        if (pollFor(&p, 1, int(left)) <= 0)
            return false;
        const ssize_t n = ::recv(socket, received + have, sizeof received - have, 0);
        if (n <= 0)
            return false;
        have += std::size_t(n);
    }
    return std::memcmp(received, VserialProtocol::kGreeting, sizeof received) == 0;
}

int connectTo(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    if (::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int saved = errno;
        ::close(s);
        errno = saved;
        return -1;
    }
    return s;
}

// True when the unit has closed its end: nothing left to read and the connection is over.
bool peerClosed(int socket)
{
    pollfd p{socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))
        return true;
    char probe;
    return (p.revents & POLLIN) && ::recv(socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

} // namespace

extern "C" {

sp_return sp_open(sp_port *port, sp_mode flags)
{
    if (!port)
        return nullArgument();
    if (flags != SP_MODE_READ && flags != SP_MODE_WRITE && flags != SP_MODE_READ_WRITE)
        return Vserial::fail(SP_ERR_ARG, EINVAL, "Invalid flags");
    std::lock_guard lock(port->mutex);
    if (port->socket >= 0)
        return Vserial::fail(SP_ERR_ARG, EBUSY, "Port already open");
    const int s = connectTo(port->name);
    if (s < 0)
        return Vserial::failWithErrno(SP_ERR_FAIL, errno, "Port could not be opened");
    if (!receiveGreeting(s)) {
        ::close(s);
        return Vserial::fail(SP_ERR_FAIL, EBUSY, "Port busy: the unit is held by another program or unplugged");
    }
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
    port->socket = s;
    port->mode = flags;
    return SP_OK;
}

sp_return sp_close(sp_port *port)
{
    if (!port)
        return nullArgument();
    std::lock_guard lock(port->mutex);
    if (port->socket < 0)
        return Vserial::fail(SP_ERR_ARG, EBADF, "Port not open");
    // Shut down now (the unit sees the hang-up, a waiter wakes); release with the handle.
    ::shutdown(port->socket, SHUT_RDWR);
    port->retired.push_back(port->socket);
    port->socket = -1;
    port->mode = 0;
    return SP_OK;
}

sp_return sp_new_config(sp_port_config **config_ptr)
{
    if (!config_ptr)
        return nullArgument();
    *config_ptr = new sp_port_config;
    return SP_OK;
}

void sp_free_config(sp_port_config *config)
{
    delete config;
}

sp_return sp_set_config(sp_port *port, const sp_port_config *config)
{
    if (!port || !config)
        return nullArgument();
    std::lock_guard lock(port->mutex);
    if (port->socket < 0)
        return notOpen();
    const sp_port_config merged = Vserial::mergedConfig(port->config, *config);
    const std::string mismatch = Vserial::lineMismatch(merged);
    if (!mismatch.empty())
        return Vserial::fail(SP_ERR_FAIL, EINVAL, "Line settings refused: " + mismatch);
    port->config = merged;
    return SP_OK;
}

sp_return sp_set_config_baudrate(sp_port_config *config, int baudrate)
{
    if (!config || baudrate <= 0)
        return nullArgument();
    config->baudrate = baudrate;
    return SP_OK;
}

sp_return sp_set_config_bits(sp_port_config *config, int bits)
{
    if (!config || bits < 5 || bits > 8)
        return nullArgument();
    config->bits = bits;
    return SP_OK;
}

sp_return sp_set_config_stopbits(sp_port_config *config, int stopbits)
{
    if (!config || stopbits < 1 || stopbits > 2)
        return nullArgument();
    config->stopbits = stopbits;
    return SP_OK;
}

sp_return sp_set_config_parity(sp_port_config *config, sp_parity parity)
{
    if (!config || parity < SP_PARITY_NONE || parity > SP_PARITY_SPACE)
        return nullArgument();
    config->parity = parity;
    return SP_OK;
}

sp_return sp_set_config_flowcontrol(sp_port_config *config, sp_flowcontrol flowcontrol)
{
    if (!config || flowcontrol < SP_FLOWCONTROL_NONE || flowcontrol > SP_FLOWCONTROL_DTRDSR)
        return nullArgument();
    config->flowcontrol = flowcontrol;
    return SP_OK;
}

sp_return sp_set_config_dtr(sp_port_config *config, sp_dtr dtr)
{
    if (!config || dtr < SP_DTR_OFF || dtr > SP_DTR_FLOW_CONTROL)
        return nullArgument();
    config->dtr = dtr;
    return SP_OK;
}

sp_return sp_flush(sp_port *port, sp_buffer buffers)
{
    if (!port)
        return nullArgument();
    std::lock_guard lock(port->mutex);
    if (port->socket < 0)
        return notOpen();
    // Input: drop what has arrived. Output: a socket holds nothing back, nothing to drop.
    if (buffers & SP_BUF_INPUT) {
        char scratch[512];
        while (::recv(port->socket, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
        }
    }
    return SP_OK;
}

sp_return sp_end_break(sp_port *port)
{
    if (!port)
        return nullArgument();
    std::lock_guard lock(port->mutex);
    return port->socket < 0 ? notOpen() : SP_OK;
}

sp_return sp_drain(sp_port *port)
{
    if (!port)
        return nullArgument();
    int socket = -1;
    Clock::time_point lineFree;
    {
        std::lock_guard lock(port->mutex);
        if (port->socket < 0)
            return notOpen();
        socket = port->socket; // a closed socket is only released with the handle
        lineFree = port->lineFreeAt;
    }
    // A port's output drains as fast as the line sends it: as long as the written bytes take
    // at the baud rate.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    std::this_thread::sleep_until(std::min(lineFree, deadline));
    // Written bytes also wait in the socket until the unit has taken them; without this wait a
    // burst of writes would overflow the socket and lose frames that a real line would have
    // carried. A unit that stops reading ends the wait after a while.
    int queued = 0;
    while (::ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return SP_OK;
}

sp_return sp_nonblocking_write(sp_port *port, const void *buf, size_t count)
{
    if (!port || (!buf && count > 0))
        return nullArgument();
    std::lock_guard lock(port->mutex);
    if (port->socket < 0)
        return notOpen();
    if (!(port->mode & SP_MODE_WRITE))
        return Vserial::failWithErrno(SP_ERR_FAIL, EBADF, "Write failed");
    // Bytes sent at other line settings would reach the unit as noise.
    if (!Vserial::lineMismatch(port->config).empty())
        return Vserial::fail(SP_ERR_FAIL, EIO, "Write failed: the line is not set up as the unit's");
    if (count == 0)
        return SP_OK;
    const ssize_t n = ::send(port->socket, buf, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) {
        port->lineFreeAt = std::max(Clock::now(), port->lineFreeAt) + lineTime(long(n), port->config);
        return countResult(n);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return SP_OK;
    return Vserial::failWithErrno(SP_ERR_FAIL, errno, "Write failed");
}

sp_return sp_nonblocking_read(sp_port *port, void *buf, size_t count)
{
    if (!port || (!buf && count > 0))
        return nullArgument();
    std::lock_guard lock(port->mutex);
    if (port->socket < 0)
        return notOpen();
    if (!(port->mode & SP_MODE_READ))
        return Vserial::failWithErrno(SP_ERR_FAIL, EBADF, "Read failed");
    if (count == 0)
        return SP_OK;
    const ssize_t n = ::recv(port->socket, buf, count, MSG_DONTWAIT);
    if (n >= 0)
        return countResult(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return SP_OK;
    return Vserial::failWithErrno(SP_ERR_FAIL, errno, "Read failed");
}

sp_return sp_input_waiting(sp_port *port)
{
    if (!port)
        return nullArgument();
    std::lock_guard lock(port->mutex);
    if (port->socket < 0)
        return notOpen();
    if (!(port->mode & SP_MODE_READ))
        return Vserial::failWithErrno(SP_ERR_FAIL, EBADF, "Input count failed");
    int waiting = 0;
    if (::ioctl(port->socket, FIONREAD, &waiting) != 0)
        return Vserial::failWithErrno(SP_ERR_FAIL, errno, "Input count failed");
    if (waiting > 0)
        return countResult(waiting);
    // Everything read and the unit gone: the port has disappeared, as an unplugged one does.
    if (peerClosed(port->socket))
        return Vserial::fail(SP_ERR_FAIL, EIO, "Port disconnected: the unit closed the line");
    return SP_OK;
}

sp_return sp_new_event_set(sp_event_set **result_ptr)
{
    if (!result_ptr)
        return nullArgument();
    auto *set = static_cast<sp_event_set *>(std::calloc(1, sizeof(sp_event_set)));
    if (!set)
        return Vserial::fail(SP_ERR_MEM, ENOMEM, "Out of memory");
    *result_ptr = set;
    return SP_OK;
}

sp_return sp_add_port_events(sp_event_set *event_set, const sp_port *port, sp_event mask)
{
    if (!event_set || !port)
        return nullArgument();
    // The handles are the port handles themselves: sp_wait polls whatever connection each has.
    const unsigned int n = event_set->count + 1;
    auto *handles = static_cast<const sp_port **>(std::realloc(event_set->handles, n * sizeof(sp_port *)));
    if (!handles)
        return Vserial::fail(SP_ERR_MEM, ENOMEM, "Out of memory");
    event_set->handles = handles;
    auto *masks = static_cast<sp_event *>(std::realloc(event_set->masks, n * sizeof(sp_event)));
    if (!masks)
        return Vserial::fail(SP_ERR_MEM, ENOMEM, "Out of memory");
    event_set->masks = masks;
    handles[n - 1] = port;
    masks[n - 1] = mask;
    event_set->count = n;
    return SP_OK;
}

sp_return sp_wait(sp_event_set *event_set, unsigned int timeout_ms)
{
    if (!event_set)
        return nullArgument();
    const auto *handles = static_cast<const sp_port *const *>(event_set->handles);
    std::vector<pollfd> fds(event_set->count);
    for (unsigned int i = 0; i < event_set->count; ++i) {
        const sp_port *port = handles[i];
        const int mask = event_set->masks[i];
        short events = 0;
        if (mask & SP_EVENT_RX_READY)
            events |= POLLIN;
        if (mask & SP_EVENT_TX_READY)
            events |= POLLOUT;
        if (mask & SP_EVENT_ERROR)
            events |= POLLRDHUP; // hang-up and errors are reported whatever is asked
        std::lock_guard lock(port->mutex);
        fds[i] = pollfd{port->socket, events, 0}; // a closed port (-1) is skipped by poll
    }
    const int timeout = timeout_ms == 0 ? -1 : timeout_ms > INT_MAX ? INT_MAX : int(timeout_ms);
    if (pollFor(fds.data(), fds.size(), timeout) < 0)
        return Vserial::failWithErrno(SP_ERR_FAIL, errno, "Wait failed");
    return SP_OK;
}

void sp_free_event_set(sp_event_set *event_set)
{
    if (!event_set)
        return;
    std::free(event_set->handles);
    std::free(event_set->masks);
    std::free(event_set);
}

} // extern "C"
