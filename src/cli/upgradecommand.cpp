// upgrade: the firmware upgrade through the session. This build carries no firmware
// upgrader yet, so the command says so; once the session has its firmware operations, this
// file is where they are run.

#include "cli/commands.h"
#include "cli/commandsupport.h"

int runUpgrade(const QCommandLineParser &parser)
{
    Target target;
    if (auto error = parseTarget(parser, false, target))
        return reportError(*error);
    return reportError({CliExit::refused, QStringLiteral("firmware upgrade is not available in this build")});
}
