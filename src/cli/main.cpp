// tarnwell-cli: the program's engine without a window. Each command opens a port (or a demo
// unit) with the same session the window runs, does one job and exits with its result.

#include "cli/cliexit.h"
#include "cli/command.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/manyunits.h"
#include "cli/helptext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <memory>

namespace {

QtMessageHandler s_qtHandler = nullptr;

// Standard error carries the tool's own messages (reportError) and nothing of Qt's: a notice
// such as "XDG_RUNTIME_DIR not set" from the report's font set-up means nothing to a technician
// and gets in the way of a script reading the errors. With QT_LOGGING_RULES set, whoever set
// them gets everything, the engine's line trace included.
void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        s_qtHandler(type, context, message);
}

const Command *findCommand(const QString &name)
{
    for (const Command &command : commands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

int runCommand(const Command &command, QStringList arguments)
{
    QCommandLineParser parser;
    arguments.removeAt(1); // the command's name; the parser skips the program name itself
    if (qstrcmp(command.name, "survey") == 0)
        arguments = surveyArguments(arguments);
    if (auto error = parseCommandLine(command, arguments, parser))
        return reportError(*error);
    if (parser.isSet(helpOption())) {
        printLine(commandHelp(command));
        return 0;
    }
    if (const std::optional<int> code = runOnSeveralUnits(command, parser, arguments.mid(1)))
        return *code;
    return command.run(parser);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the application: setting up its platform speaks already.
    s_qtHandler = qInstallMessageHandler(onQtMessage);
    // The report draws its PDF, which needs fonts and so a GUI application; off-screen unless
    // the user names a platform.
    const bool drawing = argc > 1
                         && (qstrcmp(argv[1], "report") == 0
                             || (qstrcmp(argv[1], "survey") == 0 && argc > 2 && qstrcmp(argv[2], "report") == 0));
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = drawing ? std::make_unique<QGuiApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwell-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    // The engine's line trace stays quiet, so standard error holds only the tool's own message;
    // QT_LOGGING_RULES="default.debug=true" brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    const QStringList arguments = QCoreApplication::arguments();
    const QString first = arguments.value(1);
    if (first.isEmpty())
        return reportError({CliExit::usage, QStringLiteral("no command given (see tarnwell-cli --help)")});
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        const Command *command = findCommand(arguments.value(2));
        printLine(command ? commandHelp(*command) : programHelp());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        printLine(QStringLiteral("tarnwell-cli ") + QCoreApplication::applicationVersion());
        return 0;
    }
    if (first == QLatin1String("--man")) {
        printLine(manPage());
        return 0;
    }
    const Command *command = findCommand(first);
    if (!command)
        return reportError({CliExit::usage, QStringLiteral("no command \"%1\" (see tarnwell-cli --help)").arg(first)});
    return runCommand(*command, arguments);
}
