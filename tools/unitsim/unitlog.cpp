/*
 * Keeps a bounded list of lines, dropping the oldest beyond the limit, and passes each new one to
 * the sink if set.
 */
#include "unitlog.h"

#include <algorithm>

void UnitLog::write(const QString &line)
{
    m_lines.push_back(line);
    if (m_lines.size() > kKeptLines)
        m_lines.pop_front();
    if (m_sink)
        m_sink(line);
}

int UnitLog::count(QStringView text) const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(), [&](const QString &l) { return l.contains(text); }));
}
