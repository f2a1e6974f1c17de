#pragma once

// The web server of tarnwell-cli serve: civetweb, the server prometheus-cpp's exposer runs on,
// with threads of its own so that a scrape never waits on a unit's event loop. A slow or
// half-open client is cut off after the read time-out; a request larger than the cap is
// refused; at most kConnections are served at once, the rest wait in the queue.

#include <QString>
#include <memory>
#include <optional>

struct mg_context;
class MetricsPages;

class MetricsServer
{
public:
    static constexpr int kReadTimeoutMs = 5000;
    static constexpr int kMaxRequestBytes = 8192;
    static constexpr int kConnections = 8;

    explicit MetricsServer(MetricsPages &pages);
    ~MetricsServer();
    MetricsServer(const MetricsServer &) = delete;
    MetricsServer &operator=(const MetricsServer &) = delete;

    // Listens on "127.0.0.1:9847" (port 0: any free one); the error's text when it cannot.
    std::optional<QString> listen(const QString &address);
    // The port listened on.
    int port() const;

private:
    MetricsPages &m_pages;
    mg_context *m_context = nullptr;
};
