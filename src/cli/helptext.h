#pragma once

#include <QString>

struct Command;

// The help texts, all built from the command table and the list of settings.
QString programHelp();
QString commandHelp(const Command &command);
// The same text as a man page (roff).
QString manPage();
