/*
 * Finds out which logbook file the window should use and opens it. The option is parsed first and
 * its path is then given to openWindowLogbook, which gathers whatever is reported on opening into
 * one notice.
 */
#include "windowlogbook.h"

#include "logbook/logbook.h"
#include "logbook/logbookrecorder.h"

#include <QStringList>

WindowLogbook openWindowLogbook(const QString &path)
{
    // Opened as tarnwell-cli opens it: a file that must not be touched is left as it is, and the
    // window logs beside it.
    QStringList notices;
    WindowLogbook opened;
    opened.logbook = openLogbookToRecord(path, [&notices](const QString &message) { notices << message; });
    // Several messages become one line with spaces between them; with no message the notice is
    // empty.
    opened.notice = notices.join(QLatin1Char(' '));
    return opened;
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
    // Both forms of the option refuse an empty file, so an empty value here means that the option
    // was not given.
    return {given.isEmpty() ? Logbook::defaultPath() : given, QString()};
}
