#pragma once

#include <QString>
#include <memory>

class Logbook;

// The window's logbook, opened once at start as tarnwell-cli opens it (openLogbookToRecord): the
// file asked for, or, when that file is not a logbook, is damaged or is of a newer version (left
// untouched), a new one beside it. notice says, naming the files, what went wrong and where the
// window logs, if anywhere; empty when all is well.
struct WindowLogbook
{
    std::unique_ptr<Logbook> logbook; // none: nothing is logged
    QString notice;
};

WindowLogbook openWindowLogbook(const QString &path);

// The logbook file the window was asked for: "--logbook FILE" or "--logbook=FILE" among the
// arguments (argv[0] first; the last one counts), else TW_LOGBOOK, else the user's data folder.
// An option without its file is the error to say before exiting with status 2.
struct LogbookOption
{
    QString path;
    QString error;
};
LogbookOption logbookFromCommandLine(const QStringList &arguments);
