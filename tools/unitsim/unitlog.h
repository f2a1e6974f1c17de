#pragma once

// What the unit writes to its debug output: frames it dropped, requests it refused. The last
// lines are kept for tests to read; a sink (the unit program's standard error) sees each line
// as it is written.

#include <QString>
#include <deque>
#include <functional>

class UnitLog
{
public:
    static constexpr std::size_t kKeptLines = 200;
    using Sink = std::function<void(const QString &)>;

    void write(const QString &line);
    const std::deque<QString> &lines() const { return m_lines; }
    // How many of the kept lines contain text.
    int count(QStringView text) const;
    void clear() { m_lines.clear(); }
    void setSink(Sink sink) { m_sink = std::move(sink); }

private:
    std::deque<QString> m_lines;
    Sink m_sink;
};
