/*
 * Starts the window program in a fixed order: version and help, the theme and logbook options, the
 * Qt application, the app-wide objects and last the QML engine. A wrong option ends the program
 * with status 2 before a display is needed, and a main window that fails to load ends it with 1. A
 * notice from opening the logbook is printed at once and held until the window can show it too.
 */
#include "app/appcontroller.h"
#include "app/themeoption.h"
#include "app/transientmessage.h"
#include "app/uiengine.h"
#include "app/windowlogbook.h"
#include "link/seriallink.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <cstdio>
#include <cstring>

namespace {

// --version and --help answer on the terminal, before any window or display is opened.
// Returns the exit code when one of them was asked for.
std::optional<int> answerCommandLine(int argc, char *argv[])
{
    // The first match from the left wins, so "--help --version" prints only the help. Other
    // arguments are passed over without a check, so "--theme --help" also prints the help and not
    // the error about a missing value.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("tarnwell-connect %s\n", TW_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: tarnwell-connect [--theme light|dark|system] [--logbook FILE] [--version] [--help]\n\n"
                        "Configures and diagnoses the units of a coaxial radio distribution line over the\n"
                        "unit's USB service port. Everything else happens in the window.\n\n"
                        "Options:\n"
                        "  --theme THEME       the window's theme: light, dark, or system (the default:\n"
                        "                      the operating system's setting; Qt 6.4 cannot tell that\n"
                        "                      most Linux desktops are dark, so ask for dark there)\n"
                        "  --logbook FILE      the logbook every connection is kept in (default: TW_LOGBOOK,\n"
                        "                      else logbook.sqlite in the user's data folder)\n"
                        "  -v, --version       print the version and exit\n"
                        "  -h, --help          print this help and exit\n\n"
                        "Environment:\n"
                        "  LIBSERIALPORT_PATH  the serial library: a file, a folder holding it, or a name\n"
                        "  TW_THEME            the theme, as --theme takes it; --theme wins over it\n"
                        "  TW_LOGBOOK          the logbook file; --logbook wins over it\n\n"
                        "Exit status: 0 when the window is closed; 1 when it cannot be shown; 2 for an\n"
                        "unknown --theme or a --logbook without its file.\n");
            return 0;
        }
    }
    return std::nullopt;
}

// Long enough to read a path or two.
constexpr int kLogbookNoticeMs = 10'000;

} // namespace

int main(int argc, char *argv[])
{
    if (const auto code = answerCommandLine(argc, argv))
        return *code;
    // The options are read before the application object exists, so the list is built from argv,
    // which is in the local 8-bit encoding.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto asked = themeFromCommandLine(arguments, qEnvironmentVariable(kThemeVariable));
    // A string in the variant is the error message; otherwise it holds the theme.
    if (const QString *error = std::get_if<QString>(&asked)) {
        std::fprintf(stderr, "tarnwell-connect: %s\n", qPrintable(*error));
        return 2;
    }
    const ThemeOption theme = std::get<ThemeOption>(asked);
    const LogbookOption logbook = logbookFromCommandLine(arguments);
    if (!logbook.error.isEmpty()) {
        std::fprintf(stderr, "tarnwell-connect: %s\n", qPrintable(logbook.error));
        return 2;
    }
    // A warning does not stop the start: TW_THEME=blue is reported here and the window opens in
    // the system's theme.
    if (!theme.warning.isEmpty())
        std::fprintf(stderr, "tarnwell-connect: %s\n", qPrintable(theme.warning));
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tarnwell Connect"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    // versionText() reads this value back, so the window and --version give the same version.
    QGuiApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));

    AppController app(std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH")));
    // A logbook that cannot be used is said once, in the window; the program works on without it.
    const QString logbookNotice = app.useLogbook(logbook.path);
    if (!logbookNotice.isEmpty())
        std::fprintf(stderr, "tarnwell-connect: %s\n", qPrintable(logbookNotice));
    // Declared after app, so it is destroyed first, while the objects its QML is bound to still
    // exist.
    QQmlApplicationEngine engine;
    // This must come before load, because Main.qml's required properties are set when its root
    // object is created.
    setUpUiEngine(engine, app, theme.theme);
    engine.load(QUrl(QString::fromLatin1(kMainQml)));
    // load() returns nothing; an empty list of root objects is the sign that it failed.
    if (engine.rootObjects().isEmpty())
        return 1;
    if (!logbookNotice.isEmpty())
        app.messages()->show(logbookNotice, kLogbookNoticeMs);
    return QGuiApplication::exec();
}
