/*
 * Serves the simulated unit as a port on a Unix domain socket, to one client at a time. Bytes read
 * from the client go through answer() to the simulator, and its answers travel through send(),
 * which may hold them back, enqueue(), which may route them over the paced line, and queueOut()
 * into m_out, which pump() empties. Messages from tick() join that path at send(). Notifiers and
 * timers drive all of it, so it needs a running Qt event loop, and listen() or plug() must have
 * opened the socket first.
 */
#include "simserver.h"

#include "vserialprotocol.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Bursts after a pause stay short, as on a real line.
constexpr double kMaxCredit = 64.0;
constexpr int kPumpIntervalMs = 2;

bool makeAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray native = QFile::encodeName(path);
    // The path must leave room for its terminating zero, which the copy below includes, so a path
    // that exactly fills sun_path is refused.
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()) + 1);
    return true;
}

// True when some process is serving the socket at this address.
bool someoneListens(const sockaddr_un &address)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // A socket file outlives the process that made it; only a connection that succeeds shows that
    // somebody still serves it.
    const bool answered = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(probe);
    return answered;
}

QString familyFilePath(const QString &socketPath)
{
    return socketPath + QLatin1String(VserialProtocol::kFamilySuffix);
}

} // namespace

SimServer::SimServer(UnitSimulator &sim, const QString &socketPath, QObject *parent)
    : QObject(parent), m_sim(sim), m_path(socketPath)
{
    m_pumpTimer.setTimerType(Qt::PreciseTimer);
    m_pumpTimer.setInterval(kPumpIntervalMs);
    connect(&m_pumpTimer, &QTimer::timeout, this, &SimServer::pump);
    // The simulator advances by the nominal interval, not by measured time: a 500 ms timer adds
    // 0.5 s with each tick.
    connect(&m_tickTimer, &QTimer::timeout, this, [this] { tick(m_tickTimer.interval() / 1000.0); });
}

SimServer::~SimServer()
{
    // Client first, then the listener. The family file goes only here; unplug() leaves it in
    // place.
    dropClient();
    closeListener();
    QFile::remove(familyFilePath(m_path));
}

bool SimServer::listen(QString *error)
{
    // Written before the socket appears, so whoever finds the port can already read its family. A
    // failure to write it does not stop the unit from listening.
    QFile family(familyFilePath(m_path));
    if (family.open(QIODevice::WriteOnly | QIODevice::Truncate))
        family.write(unitFamilyName(m_sim.family()).toLatin1() + '\n');
    m_plugged = true;
    return openListener(error);
}

bool SimServer::openListener(QString *error)
{
    // Common way out for failures: m_listenFd is back at -1 afterwards, so a later plug() tries
    // again from the start.
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    };
    sockaddr_un address;
    if (!makeAddress(m_path, address))
        return failed(QStringLiteral("Socket path too long: %1").arg(m_path));
    struct stat st
    {
    };
    // lstat() looks at the entry itself, so a symbolic link counts as something other than a
    // socket and is refused, not removed.
    if (::lstat(address.sun_path, &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return failed(QStringLiteral("%1 exists and is not a socket").arg(m_path));
        if (someoneListens(address))
            return failed(QStringLiteral("Another unit is serving %1").arg(m_path));
        ::unlink(address.sun_path); // left behind by a unit that ended without cleaning up
    }
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // The socket is bound and listening under another name and then renamed into place, so that a
    // port is listed only once it can be opened, as a real port is.
    sockaddr_un bound;
    // If the longer name no longer fits into sun_path, the socket is bound directly under its
    // final name.
    const bool renamed = makeAddress(m_path + QLatin1String(".bind"), bound);
    if (!renamed)
        bound = address;
    else
        ::unlink(bound.sun_path);
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr *>(&bound), sizeof bound) != 0
        || ::listen(m_listenFd, 4) != 0 || (renamed && ::rename(bound.sun_path, address.sun_path) != 0)) {
        // The unlink below may overwrite errno, so the cause is kept first.
        const int saved = errno;
        if (renamed)
            ::unlink(bound.sun_path);
        return failed(
            QStringLiteral("Cannot listen on %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(saved))));
    }
    m_listenNotifier = std::make_unique<QSocketNotifier>(m_listenFd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this, &SimServer::acceptClient);
    return true;
}

void SimServer::closeListener()
{
    m_listenNotifier.reset();
    // A second call stops here, as when the destructor runs after unplug(), and so does not remove
    // a socket that another process has made at the path since.
    if (m_listenFd < 0)
        return;
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
}

void SimServer::acceptClient()
{
    for (;;) {
        // The listening socket does not block: the loop takes every waiting connection and ends
        // when accept4() has none left.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return; // nothing more waiting
        if (m_clientFd >= 0) {
            ::close(fd); // one client at a time: the port is held
            continue;
        }
        // A fresh socket takes a few bytes at once.
        if (::send(fd, VserialProtocol::kGreeting, VserialProtocol::kGreetingSize, MSG_NOSIGNAL)
            != ssize_t(VserialProtocol::kGreetingSize)) {
            ::close(fd);
            continue;
        }
        m_clientFd = fd;
        // Answers held back in send() remember this number and are dropped if another client has
        // connected by the time they are due.
        ++m_clientNumber;
        m_clientNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(m_clientNotifier.get(), &QSocketNotifier::activated, this, &SimServer::readClient);
        emit clientConnected();
    }
}

void SimServer::readClient()
{
    char buffer[4096];
    for (;;) {
        // Checked on each pass because answering a chunk can end in pump(), which drops the client
        // when sending fails.
        if (m_clientFd < 0)
            return;
        const ssize_t n = ::recv(m_clientFd, buffer, sizeof buffer, 0);
        if (n > 0) {
            const auto *bytes = reinterpret_cast<const std::uint8_t *>(buffer);
            const Bytes chunk(bytes, bytes + n);
            if (m_line)
                m_line->toUnit(chunk, [this](const Bytes &arrived) { answer(arrived); });
            else
                answer(chunk);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        dropClient(); // closed by the tool, or failed
        return;
    }
}

void SimServer::dropClient()
{
    // Everything still queued for the old client is discarded, so the next one does not receive
    // the rest of a frame. Safe to call without a client; the signal is then not emitted.
    m_clientNotifier.reset();
    m_out.clear();
    m_pumpTimer.stop();
    if (m_line)
        m_line->clear();
    if (m_clientFd < 0)
        return;
    ::close(m_clientFd);
    m_clientFd = -1;
    emit clientDisconnected();
}

void SimServer::unplug()
{
    m_plugged = false;
    dropClient();
    closeListener();
}

bool SimServer::plug(QString *error)
{
    m_plugged = true;
    // A port that is already open counts as success and keeps its client.
    return m_listenFd >= 0 || openListener(error);
}

void SimServer::setTickInterval(int intervalMs)
{
    if (intervalMs <= 0) {
        m_tickTimer.stop();
        return;
    }
    m_tickTimer.start(intervalMs);
}

void SimServer::tick(double seconds)
{
    // The simulator's time runs on without a client and while it is silent; the messages it makes
    // then are dropped before they are framed.
    for (const Bytes &message : m_sim.tick(seconds)) {
        if (m_clientFd >= 0 && !m_sim.silent())
            send(m_sim.frameMessage(message));
    }
}

void SimServer::answer(const Bytes &chunk)
{
    const Bytes answers = m_sim.receiveBytes(chunk);
    // This delay comes before the one in send(), so the two add up: 200 ms here and 50 ms there
    // make about 250 ms.
    if (const int delay = m_sim.firmware().answerDelayMs(); delay > 0 && !answers.empty())
        QTimer::singleShot(delay, this, [this, answers] { send(answers); });
    else
        send(answers);
}

void SimServer::setLinePacing(bool on)
{
    if (!on)
        m_line.reset();
    else if (!m_line)
        m_line = std::make_unique<PacedLine>();
}

void SimServer::send(const Bytes &bytes)
{
    // Without a delay the bytes are queued within the same call, which keeps them in order with
    // what was sent before.
    if (m_answerDelayMs <= 0 || bytes.empty()) {
        enqueue(bytes);
        return;
    }
    QTimer::singleShot(m_answerDelayMs, Qt::PreciseTimer, this, [this, bytes, client = m_clientNumber] {
        if (client == m_clientNumber)
            enqueue(bytes);
    });
}

void SimServer::enqueue(const Bytes &bytes)
{
    if (bytes.empty() || m_clientFd < 0)
        return;
    if (m_line)
        m_line->toClient(bytes, [this](const Bytes &arrived) { queueOut(arrived); });
    else
        queueOut(bytes);
}

void SimServer::queueOut(const Bytes &bytes)
{
    if (bytes.empty() || m_clientFd < 0)
        return;
    // Credit starts from zero with each new burst, so idle time before it earns nothing.
    if (m_out.isEmpty()) {
        m_credit = 0.0;
        m_sinceLastPump.start();
    }
    m_out.append(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    // Sends what it can at once; the timer runs only while something is left over.
    pump();
    if (!m_out.isEmpty() && !m_pumpTimer.isActive())
        m_pumpTimer.start();
}

void SimServer::pump()
{
    if (m_clientFd < 0 || m_out.isEmpty()) {
        m_pumpTimer.stop();
        return;
    }
    qsizetype allowed = m_out.size();
    if (m_pacing && !m_line) {
        // Credit is the number of bytes the line could have carried since the last pump. Only
        // whole bytes are sent: a credit of 2.7 lets 2 go and keeps 0.7 for the next round, so the
        // average pace holds. The paced line does its own timing, hence no credit while m_line is
        // set.
        m_credit = std::min(kMaxCredit, m_credit + double(m_sinceLastPump.restart()) * kLineBytesPerSecond / 1000.0);
        allowed = std::min(allowed, qsizetype(m_credit));
    }
    if (allowed <= 0)
        return;
    // The socket may take fewer bytes than offered; the rest stays in m_out for the next timer
    // round, as it does when the socket is full. MSG_NOSIGNAL turns a closed peer into an error
    // code instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(m_clientFd, m_out.constData(), std::size_t(allowed), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
        m_out.remove(0, qsizetype(n));
        if (m_pacing && !m_line)
            m_credit -= double(n);
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        dropClient();
        return;
    }
    if (m_out.isEmpty())
        m_pumpTimer.stop();
}
