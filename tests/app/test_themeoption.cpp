// The window's theme as the program is asked for it: --theme on its command line, then TW_THEME,
// then the operating system's setting.

#include "app/themeoption.h"

#include <QTest>

// Makes the enum known to Qt's meta-type system, through which addColumn and QFETCH pass their
// values. The macro has to stand at global scope.
Q_DECLARE_METATYPE(ThemeChoice)

class TestThemeOption : public QObject
{
    Q_OBJECT
private slots:
    // Each row holds what is asked and what should come of it. Only the environment can lead to a
    // warning; an option that cannot be followed is an error instead, as refused_data() shows.
    void chosen_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program's name
        QTest::addColumn<QString>("environment");
        QTest::addColumn<ThemeChoice>("theme");
        QTest::addColumn<QString>("warning");
        using T = ThemeChoice;
        QTest::newRow("nothing asked") << QStringList{} << "" << T::system << "";
        QTest::newRow("--theme dark") << QStringList{"--theme", "dark"} << "" << T::dark << "";
        QTest::newRow("--theme=light") << QStringList{"--theme=light"} << "" << T::light << "";
        QTest::newRow("any case") << QStringList{"--theme", "DARK"} << "" << T::dark << "";
        // Asking for system is a choice of its own and beats the dark environment; it does not
        // count as nothing asked.
        QTest::newRow("--theme system") << QStringList{"--theme", "system"} << "dark" << T::system << "";
        // Both spellings set the same option, so the later light replaces dark.
        QTest::newRow("the last one counts") << QStringList{"--theme", "dark", "--theme=light"} << "" << T::light << "";
        // Arguments meant for others, here -platform and its value, are passed over without an
        // error.
        QTest::newRow("among Qt's own") << QStringList{"-platform", "xcb", "--theme", "dark"} << "" << T::dark << "";
        QTest::newRow("environment") << QStringList{} << "dark" << T::dark << "";
        // Blanks around the value and its case are ignored, so " Light " is light.
        QTest::newRow("environment, spaces") << QStringList{} << " Light " << T::light << "";
        QTest::newRow("option over environment") << QStringList{"--theme", "light"} << "dark" << T::light << "";
        QTest::newRow("environment unknown")
            << QStringList{} << "purple" << T::system
            << "TW_THEME takes light, dark or system, not \"purple\"; the system's theme is used";
        // The option settles the theme, so the unusable environment value brings no warning.
        QTest::newRow("environment unknown, option given")
            << QStringList{"--theme", "dark"} << "purple" << T::dark << "";
    }
    void chosen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(ThemeChoice, theme);
        QFETCH(QString, warning);
        const auto result = themeFromCommandLine(QStringList{"tarnwell-connect"} + arguments, environment);
        // Looked at before std::get, which would throw on the wrong alternative; an unexpected
        // refusal thus fails the row with its own message.
        if (const QString *error = std::get_if<QString>(&result))
            QFAIL(qPrintable(*error));
        const ThemeOption option = std::get<ThemeOption>(result);
        QCOMPARE(option.theme, theme);
        QCOMPARE(option.warning, warning);
    }

    // An option the program cannot follow ends it before any window, with this message.
    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringList{"--theme", "purple"}
                                 << "--theme takes light, dark or system, not \"purple\"";
        // Nothing after the equals sign is still a value, though an unknown one, while a bare
        // --theme has no value: hence two different messages.
        QTest::newRow("empty") << QStringList{"--theme="} << "--theme takes light, dark or system, not \"\"";
        QTest::newRow("missing") << QStringList{"--theme"} << "--theme needs a value: light, dark or system";
        // An earlier good value does not make up for a later bad one.
        QTest::newRow("unknown after a good one")
            << QStringList{"--theme", "dark", "--theme", "dim"} << "--theme takes light, dark or system, not \"dim\"";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // The environment holds a usable value here, to show that a refused option does not fall
        // back to it.
        const auto result = themeFromCommandLine(QStringList{"tarnwell-connect"} + arguments, QStringLiteral("dark"));
        QVERIFY(std::holds_alternative<QString>(result));
        const QString error = std::get<QString>(result);
        QCOMPARE(error, message);
    }

    void names()
    {
        // Whatever themeName() writes, parseTheme() must read back as the same theme.
        for (ThemeChoice theme : {ThemeChoice::system, ThemeChoice::light, ThemeChoice::dark})
            QCOMPARE(parseTheme(themeName(theme)), std::optional(theme));
    }
};

QTEST_GUILESS_MAIN(TestThemeOption)
#include "test_themeoption.moc"
