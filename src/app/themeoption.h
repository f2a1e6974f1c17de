#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The window's theme: the operating system's setting (the default), or light or dark whatever
// the system says. Qt 6.4 cannot tell on most Linux desktops that the system is dark, so a
// technician asks for the dark theme with --theme dark or TW_THEME=dark.
enum class ThemeChoice { system, light, dark };

inline constexpr const char *kThemeVariable = "TW_THEME";

struct ThemeOption
{
    ThemeChoice theme = ThemeChoice::system;
    // A value in the environment that is none of the three: said on standard error, the
    // program then starts in the default theme.
    QString warning;
};

// "light", "dark" or "system" (any case, spaces around ignored).
std::optional<ThemeChoice> parseTheme(const QString &text);
// How QML's Material style names it: "light", "dark", "system".
QString themeName(ThemeChoice theme);

// The theme asked for by the program's arguments (argv[0] first): "--theme dark" or
// "--theme=dark", the last one counting; otherwise the environment variable's value (empty when
// unset). An argument whose value is missing or unknown is the error message to print before
// exiting with status 2.
std::variant<ThemeOption, QString> themeFromCommandLine(const QStringList &arguments, const QString &environment);
