#include "cliexit.h"

#include <cstdio>

int reportError(const CliError &error)
{
    QString line = error.message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fputs(qPrintable(QStringLiteral("tarnwell-cli: ") + line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
    return static_cast<int>(error.code);
}

void printLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
