/*
 * Settles the window's theme from the arguments first and the environment second, and converts
 * between theme names and values. A bad argument gives an error text, while a bad environment
 * value gives the system theme with a warning.
 */
#include "themeoption.h"

#include <optional>

namespace {

const QString kOption = QStringLiteral("--theme");

QString unknownValue(const QString &where, const QString &value)
{
    return QStringLiteral("%1 takes light, dark or system, not \"%2\"").arg(where, value);
}

} // namespace

std::optional<ThemeChoice> parseTheme(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("system"))
        return ThemeChoice::system;
    if (t == QLatin1String("light"))
        return ThemeChoice::light;
    if (t == QLatin1String("dark"))
        return ThemeChoice::dark;
    return std::nullopt;
}

QString themeName(ThemeChoice theme)
{
    switch (theme) {
    case ThemeChoice::light:
        return QStringLiteral("light");
    case ThemeChoice::dark:
        return QStringLiteral("dark");
    case ThemeChoice::system:
        break;
    }
    return QStringLiteral("system");
}

std::variant<ThemeOption, QString> themeFromCommandLine(const QStringList &arguments, const QString &environment)
{
    // Unset differs from empty: "--theme=" stores an empty string, which is then refused as
    // unknown.
    std::optional<QString> given;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == kOption) {
            if (i + 1 >= arguments.size())
                return kOption + QStringLiteral(" needs a value: light, dark or system");
            // Stepping over the value keeps it from being read as an option itself.
            given = arguments.at(++i);
        } else if (argument.startsWith(kOption + QLatin1Char('='))) {
            // For "--theme=dark" the option is 7 characters long, so the value starts at 8 and is
            // "dark".
            given = argument.mid(kOption.size() + 1);
        }
    }
    if (given) {
        // Only the last value is parsed, so "--theme blue --theme dark" is accepted.
        const auto theme = parseTheme(*given);
        if (!theme)
            return unknownValue(kOption, *given);
        return ThemeOption{*theme, QString()};
    }
    // A blank variable counts as unset and gives no warning.
    if (environment.trimmed().isEmpty())
        return ThemeOption{};
    if (const auto theme = parseTheme(environment))
        return ThemeOption{*theme, QString()};
    return ThemeOption{ThemeChoice::system, unknownValue(QString::fromLatin1(kThemeVariable), environment)
                                                + QStringLiteral("; the system's theme is used")};
}
