/*
 * Turns a command line that names several ports into one command line per unit. It sorts the raw
 * arguments into options and positional words itself, using the command's own option list to tell
 * which options take a value. The port's place among the words comes from the command's usage
 * text.
 */
#include "portarguments.h"

#include "cli/commandline.h"

#include <algorithm>

namespace {

// The positional words before PORT in the command's arguments ("save|apply PORT FILE": one).
int wordsBeforePort(const Command &command)
{
    const QStringList words = QString::fromUtf8(command.arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto port = std::find(words.begin(), words.end(), QStringLiteral("PORT"));
    return port == words.end() ? 0 : int(port - words.begin());
}

// Indexes of the positional arguments among a command line's arguments.
std::vector<qsizetype> positionalIndexes(const Command &command, const QStringList &arguments)
{
    const std::vector<QCommandLineOption> options = commandOptions(command);
    std::vector<qsizetype> out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // All that follows "--" is positional; the "--" itself is not recorded.
        if (arg == QLatin1String("--")) {
            for (++i; i < arguments.size(); ++i)
                out.push_back(i);
            break;
        }
        // A lone "-" and an empty argument count as words, not options.
        if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-'))) {
            out.push_back(i);
            continue;
        }
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        if (name.contains(QLatin1Char('=')))
            continue; // --name=value
        // For "--seconds 60 COM3", where seconds has a value name, 60 is skipped and only index 2
        // is positional. An option missing from the list is taken to have no value.
        const bool withValue = std::any_of(options.begin(), options.end(), [&name](const QCommandLineOption &o) {
            return o.names().contains(name) && !o.valueName().isEmpty();
        });
        if (withValue)
            ++i; // its value
    }
    return out;
}

} // namespace

QStringList portArguments(const Command &command, const QStringList &positional, const QStringList &listedPorts)
{
    const bool onlyPorts = qstrcmp(command.arguments, "PORT") == 0;
    QStringList out;
    for (const QString &arg : positional) {
        if (onlyPorts || listedPorts.contains(arg))
            out << arg;
    }
    return out;
}

// With usage "save|apply PORT FILE", ports COM3 and COM4, and --json as a plain switch, "apply
// COM3 COM4 a.json --json" becomes "--json -- apply COM4 a.json" for COM4.
QStringList oneUnitArguments(const Command &command, const QStringList &arguments, const QStringList &ports,
                             const QString &port)
{
    const std::vector<qsizetype> positional = positionalIndexes(command, arguments);
    QStringList options;
    QStringList words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Compared by index, not by text, so an option's value that happens to equal a port's name
        // stays with its option.
        if (std::find(positional.begin(), positional.end(), i) == positional.end())
            options << arguments[i];
        else if (!ports.contains(arguments[i]))
            words << arguments[i];
    }
    // The smaller of the two keeps the insertion inside the list when fewer words were given than
    // stand before PORT.
    words.insert(std::min<qsizetype>(wordsBeforePort(command), words.size()), port);
    // A "--" from the user lands among the options; left there, the second one added below would
    // be read as a word.
    options.removeAll(QStringLiteral("--"));
    return options + QStringList{QStringLiteral("--")} + words;
}
