#include "windowlogbook.h"

#include "logbook/logbook.h"

#include <QStringList>

namespace {

bool leftUntouched(LogbookError::Kind kind)
{
    return kind == LogbookError::Kind::notLogbook || kind == LogbookError::Kind::corrupt
           || kind == LogbookError::Kind::newerSchema;
}

} // namespace

WindowLogbook openWindowLogbook(const QString &path)
{
    auto opened = Logbook::open(path, Logbook::Access::write);
    if (auto *logbook = std::get_if<std::unique_ptr<Logbook>>(&opened))
        return {std::move(*logbook), QString()};
    const LogbookError error = std::get<LogbookError>(opened);
    if (!leftUntouched(error.kind))
        return {nullptr, error.message + QStringLiteral(" Nothing is logged in this session.")};
    const QString beside = Logbook::besidePath(path);
    auto second = Logbook::open(beside, Logbook::Access::write);
    if (auto *logbook = std::get_if<std::unique_ptr<Logbook>>(&second))
        return {std::move(*logbook), error.message + QStringLiteral(" The window logs to %1 instead.").arg(beside)};
    return {nullptr, error.message + QLatin1Char(' ') + std::get<LogbookError>(second).message
                         + QStringLiteral(" Nothing is logged in this session.")};
}

LogbookOption logbookFromCommandLine(const QStringList &arguments)
{
    const QString option = QStringLiteral("--logbook");
    QString given;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == option) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return {QString(), option + QStringLiteral(" needs a file")};
            given = arguments.at(++i);
        } else if (argument.startsWith(option + QLatin1Char('='))) {
            given = argument.mid(option.size() + 1);
            if (given.isEmpty())
                return {QString(), option + QStringLiteral(" needs a file")};
        }
    }
    return {given.isEmpty() ? Logbook::defaultPath() : given, QString()};
}
