/*
 * Runs civetweb and passes each request to the pages object, then writes the reply out as HTTP.
 * The constructor takes hold of the library, listen() starts the server's threads, and the
 * destructor stops them before it lets the library go. The pages object travels to the request
 * handler as civetweb's user data, so it must outlive the server and bear calls from several
 * threads at once.
 */
#include "metricsserver.h"

#include "cli/metricspages.h"

#include <QByteArray>
#include <civetweb.h>
#include <string>

namespace {

// Covers the statuses MetricsPages returns; a new one needs its case here or goes out as "Error".
const char *reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Error";
    }
}

// Every request of every path ends here, so civetweb serves no file of its own.
int onRequest(mg_connection *connection)
{
    const mg_request_info *request = mg_get_request_info(connection);
    auto *pages = static_cast<MetricsPages *>(request->user_data);
    const QString method = QString::fromLatin1(request->request_method);
    // civetweb leaves query_string null when the URL has no "?", hence the empty text in its
    // place.
    const HttpReply reply = pages->answer(method, QString::fromUtf8(request->local_uri),
                                          QString::fromUtf8(request->query_string ? request->query_string : ""));
    // HTTP requires a 405 reply to name the methods that are allowed.
    const std::string allow = reply.status == 405 ? "Allow: GET, HEAD\r\n" : "";
    mg_printf(connection,
              "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\n%sCache-Control: no-store\r\n"
              "Connection: close\r\n\r\n",
              reply.status, reasonPhrase(reply.status), reply.contentType.c_str(), reply.body.size(), allow.c_str());
    // HEAD gets the same headers as GET, including the length of the body it does not receive.
    if (method != QLatin1String("HEAD"))
        mg_write(connection, reply.body.data(), reply.body.size());
    // A value above 0 tells civetweb the request is dealt with; 0 would let it go on to handle the
    // request itself.
    return reply.status;
}

// One text per thread, so servers started on different threads do not mix up their messages and no
// lock is needed.
thread_local std::string t_firstLog;

int onLog(const mg_connection *, const char *message)
{
    // The first says why ("cannot bind to ...: Address already in use"), the last only that it failed.
    if (t_firstLog.empty())
        t_firstLog = message;
    return 1; // said by the caller in its own words, or not at all
}

} // namespace

MetricsServer::MetricsServer(MetricsPages &pages) : m_pages(pages)
{
    // civetweb's library counts its users: the last one out frees what it holds.
    mg_init_library(0);
}

MetricsServer::~MetricsServer()
{
    // mg_stop waits for the server's threads to end, so no request can still be using m_pages
    // afterwards.
    if (m_context)
        mg_stop(m_context);
    mg_exit_library();
}

std::optional<QString> MetricsServer::listen(const QString &address)
{
    // These strings own the text that the options array points into, so they must live until
    // mg_start returns.
    const QByteArray ports = address.toUtf8();
    const std::string timeout = std::to_string(kReadTimeoutMs);
    const std::string requestBytes = std::to_string(kMaxRequestBytes);
    const std::string threads = std::to_string(kConnections);
    // Names and values alternate, and the null pointer ends the list.
    const char *options[] = {"listening_ports",
                             ports.constData(),
                             "num_threads",
                             threads.c_str(),
                             "request_timeout_ms",
                             timeout.c_str(),
                             "max_request_size",
                             requestBytes.c_str(),
                             "enable_keep_alive",
                             "no",
                             nullptr};
    mg_callbacks callbacks{};
    callbacks.begin_request = onRequest;
    callbacks.log_message = onLog;
    // Cleared so that a failure reports its own first message and not one left from an earlier
    // start on this thread.
    t_firstLog.clear();
    m_context = mg_start(&callbacks, &m_pages, options);
    if (!m_context)
        return QString::fromStdString(t_firstLog.empty() ? std::string("the web server did not start") : t_firstLog);
    return std::nullopt;
}

// Gives the actual port when listen() was asked for port 0, and -1 when the server is not running.
// With several listening ports, the first one counts.
int MetricsServer::port() const
{
    mg_server_port ports[4] = {};
    if (!m_context || mg_get_server_ports(m_context, 4, ports) < 1)
        return -1;
    return ports[0].port;
}
