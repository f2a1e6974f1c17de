#pragma once

// What tarnwell-cli serve answers on each path, apart from the web server that carries it:
// /metrics (every unit), /probe?target=SERIAL-OR-PORT (one unit), / (a page naming the units),
// 404 for any other path and 405 for a method other than GET or HEAD. Nothing served writes to
// a unit.

#include <QString>
#include <atomic>
#include <string>

class UnitBoard;

struct HttpReply
{
    int status = 200;
    std::string contentType;
    std::string body;
};

class MetricsPages
{
public:
    explicit MetricsPages(const UnitBoard &board) : m_board(board) {}

    // query: the part after "?", still percent-encoded.
    HttpReply answer(const QString &method, const QString &path, const QString &query);

private:
    HttpReply metrics();
    HttpReply probe(const QString &query);
    HttpReply index() const;

    const UnitBoard &m_board;
    std::atomic<quint64> m_scrapes{0};
};
