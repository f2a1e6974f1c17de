#pragma once

#include <QString>

// The tool's exit codes.
enum class CliExit {
    done = 0,
    refused = 1,  // the unit refused, or the write failed
    usage = 2,    // bad usage, or a value a validator refused
    noAnswer = 3, // no answer, or the connection was lost
};

struct CliError
{
    CliExit code;
    QString message;
};

// Writes "tarnwell-cli: <message>" as one line to standard error and yields the exit code.
int reportError(const CliError &error);
// Writes lines to standard output.
void printLine(const QString &line);
