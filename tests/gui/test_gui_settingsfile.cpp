// The Tools menu's settings files: a unit's settings saved through the file dialog, and a file applied
// through its comparison page, on a simulated serial unit and on a demo unit.

#include "guifixture.h"

#include "model/devicestate.h"
#include "session/devicesession.h"
#include "session/modelcontroller.h"

#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

// Saves a unit's settings to JSON through the Tools menu, edits that text, and applies it through
// the open dialog and the comparison page, checking the status line and the rows at each stage.
// The first test keeps what it saved from the simulated serial unit, and the later serial tests
// build their files from it, so they depend on running after it and stop early if it is missing.
// Each applied file sets its own gain floor, so it differs from what earlier tests wrote. The
// renaming test comes last because it leaves the unit under another name.
class TestGuiSettingsFile : public GuiFixture
{
    Q_OBJECT

    QTemporaryDir m_files;
    // Counts the folders made under m_files by both writing and saving. It is raised before use,
    // so the first folder is "1" and no number comes twice.
    int m_folders = 0;
    // What the first test saved from the bda unit: the later ones apply edited copies.
    QByteArray m_bdaSaved;

    // Searches from the window's content item, and so also finds what lies outside the workspace,
    // such as the file dialog's list entries and the buttons of the settings page.
    QQuickItem *shownItem(const QString &name) { return findIn(m_window->contentItem(), name, true); }

    // A folder of its own holding the one file, so that the open dialog lists it first.
    QString writeFile(const QString &name, const QByteArray &text)
    {
        // Returns an empty path if the file cannot be opened or is written short. Empty text is
        // written as an empty file and does not count as a failure. The file is closed when the
        // function returns, before the dialog gets to read it.
        const QString folder = m_files.filePath(QString::number(++m_folders));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
        return path;
    }

    // Picks the file in the open dialog as a person does: its folder, the file in the list, Open.
    void chooseInOpenDialog(const QString &path)
    {
        // A failed check in this helper returns from the helper alone. The test is then marked as
        // failed, but its caller goes on to its own next check.
        QObject *dialog = settingsObject("settingsOpenDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        // The list fills anew for the folder: the delegate is looked up each time.
        const QString name = QFileInfo(path).fileName();
        // Looks at the first entry of the list only, which is why writeFile gives each file a
        // folder of its own. Comparing the name as well keeps an entry left from the previous
        // folder from being taken for the new one.
        auto listed = [this, &name] {
            QQuickItem *item = shownItem(QStringLiteral("fileDialogDelegate0"));
            return item && item->property("fileName").toString() == name ? item : nullptr;
        };
        QTRY_VERIFY(listed());
        // The list may still replace its entries shortly after the name first appears. The pause
        // lets it settle, and the second lookup avoids clicking an item that has been removed
        // meanwhile.
        QTest::qWait(100);
        QQuickItem *file = listed();
        QVERIFY(file);
        click(file);
        QQuickItem *open = nullptr;
        // The assignment is part of the retried check, so the variable holds the button found by
        // the attempt that succeeded.
        QTRY_VERIFY((open = dialogButton(file, {QStringLiteral("Open")})));
        // Clicking the entry has to select the file before Open can be used, so the button is
        // awaited rather than clicked at once.
        QTRY_VERIFY(open->isEnabled());
        click(open);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // Opens the Tools menu's "Apply settings..." and picks the file; the page then opens.
    void applyThroughDrawer(const QString &path)
    {
        // The page being open does not mean that the comparison is ready: the unit is still being
        // read at first. Callers therefore wait for a status text or for the Apply button before
        // they look at rows.
        openTools();
        click(findItem(QStringLiteral("toolApplySettings")));
        chooseInOpenDialog(path);
        QTRY_VERIFY(pageOpened());
    }

    bool pageOpened()
    {
        // A page that does not exist yet counts as closed, so this can be polled before the first
        // file is applied.
        QObject *page = settingsObject("settingsApplyPage");
        return page && page->property("opened").toBool();
    }

    QString status() { return textOf(QStringLiteral("settingsStatus")); }

    // What the page's row of a setting shows: its label and key, unit, file, and applying or the
    // result.
    QStringList row(const QString &setting) { return shownTexts(QStringLiteral("settingsRow_") + setting); }

    bool highlighted(const QString &setting)
    {
        // A row is marked by its background: a colour with alpha 0 is invisible and means no mark.
        // A row that is not found also gives false, so the tests read the row's texts as well.
        QQuickItem *item = shownItem(QStringLiteral("settingsRow_") + setting);
        return item && item->property("color").value<QColor>().alpha() > 0;
    }

    // Null when no such button is found, which the tests take to mean that the page offers nothing
    // to apply: a refused file, a demo unit, or changes already written.
    QQuickItem *applyButton() { return shownItem(QStringLiteral("settingsApplyButton")); }

    void closePage()
    {
        click(shownItem(QStringLiteral("settingsCloseButton")));
        QTRY_VERIFY(!pageOpened());
    }

    // The unit's own settings, saved through the drawer into a file of the test's.
    QByteArray saveThroughDrawer(const QString &suggested, const QString &shot)
    {
        // Returns the saved bytes, or an empty array if the message does not come or names another
        // file; callers check for that. The file gets a new folder, so the fixed name saved.json
        // never meets an earlier one.
        const QString folder = m_files.filePath(QString::number(++m_folders));
        QDir().mkpath(folder);
        openTools();
        click(findItem(QStringLiteral("toolSaveSettings")));
        saveThroughFileDialog(settingsObject("settingsSaveDialog"), suggested, folder, QStringLiteral("saved.json"),
                              shot);
        const QString path = folder + QStringLiteral("/saved.json");
        // The QTRY macros return without a value when they fail, which a function with a result
        // cannot do, so the wait uses qWaitFor and its outcome is handled by hand.
        if (!QTest::qWaitFor(
                [this] { return textOf(QStringLiteral("transientText")).startsWith(QLatin1String("Saved")); }, 10000))
            return QByteArray();
        // Only the start and the end of the message are compared; the part between "Saved" and
        // "settings to" is left open. The end holds the full path, which ties the message to this
        // save.
        if (!textOf(QStringLiteral("transientText")).endsWith(QStringLiteral(" settings to ") + path))
            return QByteArray();
        return fileText(path).toUtf8();
    }

    WorkspacePresenter *connectSerial(const QString &family)
    {
        // Gives the workspace once the port is listed, the unit is identified and its name has
        // been read, each within 10 s, and null as soon as one of these fails. The order matters:
        // connecting needs the listed port, and the name arrives after identification.
        m_app->home()->selectSource(0);
        if (!QTest::qWaitFor([&] { return listsPort(portOf(family)); }, 10000))
            return nullptr;
        WorkspacePresenter *ws = connectTo(portOf(family));
        if (!ws || !QTest::qWaitFor([this] { return !m_route->session().controller()->identifying(); }, 10000))
            return nullptr;
        // The suggested file name starts with the unit's name, which a later read brings.
        const bool named = QTest::qWaitFor([this] { return m_route->state().unit.identity.deviceName.has_value(); },
                                           10000);
        return named ? ws : nullptr;
    }

    static QByteArray edited(QByteArray text, const QByteArray &from, const QByteArray &to)
    {
        // Works on its own copy, so the saved text stays as it was. If the part to replace is
        // absent the result is empty, not the unchanged text: a changed file format then makes the
        // test fail instead of applying an unedited file.
        return text.contains(from) ? text.replace(from, to) : QByteArray();
    }

    // The saved text with the gain floor set to value, whatever the unit held.
    static QByteArray withGainFloor(const QByteArray &saved, const char *value)
    {
        // Turns "gain-floor": 10, into "gain-floor": 8.5, for the value 8.5. The pattern takes any
        // plain number, negative ones like -30 included, and needs the space after the colon and
        // the comma after the number. Without a match the text comes back unchanged. The value
        // goes in without quotes, so it stays a JSON number.
        QString text = QString::fromUtf8(saved);
        text.replace(QRegularExpression(QStringLiteral("\"gain-floor\": [-0-9.]+,")),
                     QStringLiteral("\"gain-floor\": %1,").arg(QLatin1String(value)));
        return text.toUtf8();
    }

private slots:
    // Saved from a serial unit, edited, applied: the comparison, Apply, what the unit took.
    void saveThenApplyOnASerialUnit()
    {
        WorkspacePresenter *ws = connectSerial(QStringLiteral("bda"));
        QVERIFY(ws);
        openTools();
        QCOMPARE(textOf(QStringLiteral("toolSaveSettings")), QStringLiteral("Save settings..."));
        QCOMPARE(textOf(QStringLiteral("toolApplySettings")), QStringLiteral("Apply settings..."));
        shoot(QStringLiteral("tools-settings-entries"));
        // The menu and then the drawer are closed and awaited, so that the save below starts from
        // a closed drawer and goes through the whole path itself.
        QMetaObject::invokeMethod(toolsMenu(), "close");
        QTRY_VERIFY(toolsMenuGone());
        QMetaObject::invokeMethod(drawer(), "close");
        QTRY_COMPARE(drawer()->property("position").toReal(), 0.0);

        const QByteArray saved = saveThroughDrawer(QStringLiteral("Tunnel_A_bay_3-settings.json"),
                                                   QStringLiteral("settings-save-dialog"));
        QVERIFY(!saved.isEmpty());
        // Text that does not parse gives an empty object, and the comparisons below then fail on
        // missing values.
        const QJsonObject file = QJsonDocument::fromJson(saved).object();
        QCOMPARE(file[QStringLiteral("format")].toString(), QStringLiteral("tarnwell-settings"));
        const QJsonObject source = file[QStringLiteral("source")].toObject();
        QCOMPARE(source[QStringLiteral("family")].toString(), QStringLiteral("bda"));
        QCOMPARE(source[QStringLiteral("deviceName")].toString(), QStringLiteral("Tunnel_A_bay_3"));
        QCOMPARE(source[QStringLiteral("serialNumber")].toString(),
                 m_route->state().unit.identity.serialNumber.value_or(QString()));
        const QJsonObject settings = file[QStringLiteral("settings")].toObject();
        // JSON does not tell 10 from 10.0, so this holds whichever way the number is written in
        // the file.
        QCOMPARE(settings[QStringLiteral("gain-floor")], QJsonValue(10));
        QCOMPARE(settings[QStringLiteral("name")], QJsonValue(QStringLiteral("Tunnel_A_bay_3")));
        // Reached only when every check above has held, since a failed one returns from the test.
        // The later tests therefore never work from a file with wrong contents.
        m_bdaSaved = saved;

        // Only the gain floor differs from what the unit holds, 8.5 against 10.0, hence the one
        // setting in the status text and the name listed as unchanged.
        const QString path = writeFile(QStringLiteral("bay3.json"), withGainFloor(saved, "8.5"));
        applyThroughDrawer(path);
        QTRY_COMPARE_WITH_TIMEOUT(status(),
                                  QStringLiteral("Apply writes 1 setting(s) to the unit and reads them back."), 10000);
        QCOMPARE(textOf(QStringLiteral("settingsFileName")), QStringLiteral("bay3.json"));
        QCOMPARE(row(QStringLiteral("gain-floor")),
                 (QStringList{"Downlink gain floor (dB)", "gain-floor", "10.0", "8.5", "change"}));
        QCOMPARE(row(QStringLiteral("name")),
                 (QStringList{"Name", "name", "Tunnel_A_bay_3", "Tunnel_A_bay_3", "unchanged"}));
        QVERIFY(highlighted(QStringLiteral("gain-floor")));
        QVERIFY(!highlighted(QStringLiteral("name")));
        QVERIFY(applyButton());
        shoot(QStringLiteral("settings-comparison"));

        click(applyButton());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Every change was written and read back."), 10000);
        // The unit's column still shows 10.0 after the write: the page keeps the value it was
        // compared with, and only the last text turns from "change" into the result.
        QCOMPARE(row(QStringLiteral("gain-floor")),
                 (QStringList{"Downlink gain floor (dB)", "gain-floor", "10.0", "8.5", "written and read back"}));
        QCOMPARE(row(QStringLiteral("name")),
                 (QStringList{"Name", "name", "Tunnel_A_bay_3", "Tunnel_A_bay_3", "unchanged"}));
        // After a completed apply the button is gone, so the same changes cannot be sent twice
        // from this page.
        QVERIFY(!applyButton());
        shoot(QStringLiteral("settings-result"));
        closePage();

        // The unit holds it: the Amplifier screen's row reads it from the unit.
        ws->selectTab(1);
        // The page's own report is not taken as proof: the value is also looked up on another
        // screen.
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(QStringLiteral("gainFloorRow")), QStringLiteral("8.5"), 10000);
        checkNoQmlWarnings();
        leave(ws);
    }

    // A file the tool refuses shows its one message and offers no Apply.
    void refusedFileShowsItsMessage_data()
    {
        // The first two columns are a replacement made in the saved text; the third lists the
        // parts that the message must contain. Parts are used where the rest may vary, as with the
        // column number of the JSON error.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("message");
        // Dropping the comma after the version leaves two members without a separator, so the text
        // no longer parses.
        QTest::newRow("broken JSON") << QByteArray("\"version\": 1,") << QByteArray("\"version\": 1")
                                     << QStringList{"line 4, column", "not JSON"};
        QTest::newRow("another format") << QByteArray("\"tarnwell-settings\"") << QByteArray("\"other\"")
                                        << QStringList{"format: \"other\" is not \"tarnwell-settings\""};
        // The file stays valid JSON with every original setting in place; the one added key is
        // enough for the whole file to be refused.
        QTest::newRow("unknown key") << QByteArray("\"settings\": {")
                                     << QByteArray("\"settings\": {\n    \"gain-ceiling\": 3,")
                                     << QStringList{"settings.gain-ceiling: unknown key"};
        QTest::newRow("another family") << QByteArray("\"family\": \"bda\"") << QByteArray("\"family\": \"mx2\"")
                                        << QStringList{"saved from a unit of the family mx2; this unit is of the "
                                                       "family bda; nothing is written."};
        // "gain-floor": whatever the unit holds, set to the value.
        QTest::newRow("outside the unit's bounds") << QByteArray("gain-floor") << QByteArray("99")
                                                   << QStringList{"gain-floor = 99.0 is refused for this unit"};
    }
    void refusedFileShowsItsMessage()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, message);
        WorkspacePresenter *ws = connectSerial(QStringLiteral("bda"));
        QVERIFY(ws);
        const QByteArray saved = m_bdaSaved;
        QVERIFY(!saved.isEmpty());
        // A "from" of gain-floor is a marker and not text to replace: the number behind the key is
        // set to "to" whatever it was. The 99 is a well-formed number, so the file can be read and
        // is refused only for its value.
        const QByteArray text = from == "gain-floor" ? withGainFloor(saved, to.constData()) : edited(saved, from, to);
        const QString path = writeFile(QStringLiteral("refused.json"), text);
        applyThroughDrawer(path);
        // Waits for any final status, not for the expected one. A wrong message then fails below
        // with its text printed, where a wait for the right one would just time out.
        QTRY_VERIFY_WITH_TIMEOUT(!status().isEmpty() && status() != QLatin1String("Reading the unit..."), 10000);
        // Every refusal names the full path of the file, whatever the reason.
        QVERIFY2(status().contains(path), qPrintable(status()));
        for (const QString &part : message)
            QVERIFY2(status().contains(part), qPrintable(status()));
        QVERIFY(!applyButton());
        // One picture is enough for all the rows, so only the first takes it.
        if (QTest::currentDataTag() == QLatin1String("broken JSON"))
            shoot(QStringLiteral("settings-refused-file"));
        closePage();
        checkNoQmlWarnings();
        leave(ws);
    }

    // A demo unit saves its settings; applying shows the comparison and says it cannot be written.
    void demoUnitCannotBeWritten()
    {
        m_app->home()->selectSource(1);
        WorkspacePresenter *ws = connectTo(QStringLiteral("Coaxer"));
        QVERIFY(ws);
        QTRY_VERIFY(m_route->state().amplifier.gainControl.downlink.gainFloor.has_value());
        // The expected name comes from the session's own suggestion, since this test does not fix
        // what the demo unit is called.
        const QByteArray saved = saveThroughDrawer(m_route->settingsFile()->suggestedName(),
                                                   QStringLiteral("settings-save-dialog-demo"));
        QVERIFY(!saved.isEmpty());
        const QJsonObject settings = QJsonDocument::fromJson(saved).object()[QStringLiteral("settings")].toObject();
        QCOMPARE(settings[QStringLiteral("gain-floor")], QJsonValue(-30));

        const QString path = writeFile(QStringLiteral("demo.json"), withGainFloor(saved, "5.5"));
        applyThroughDrawer(path);
        QTRY_COMPARE(status(), QStringLiteral("A demo unit cannot be written."));
        // The comparison is worked out as for a writable unit, with the row marked as a change
        // from -30.0 to 5.5. Only the status text and the absent button show that it cannot be
        // carried out.
        QCOMPARE(row(QStringLiteral("gain-floor")),
                 (QStringList{"Downlink gain floor (dB)", "gain-floor", "-30.0", "5.5", "change"}));
        QVERIFY(highlighted(QStringLiteral("gain-floor")));
        QVERIFY(!applyButton());
        shoot(QStringLiteral("settings-demo"));
        closePage();
        // The state still holds the demo's own value, so showing the comparison has not altered
        // it.
        QCOMPARE(m_route->state().amplifier.gainControl.downlink.gainFloor, std::optional(-30.0));
        checkNoQmlWarnings();
        leave(ws);
        // Puts the home screen back on the serial source for the tests that follow.
        m_app->home()->selectSource(0);
    }

    // The Tools menu's entries and Apply through the accessibility Press action.
    void pressActionWorksTheEntriesAndApply()
    {
        WorkspacePresenter *ws = connectSerial(QStringLiteral("bda"));
        QVERIFY(ws);
        const QByteArray saved = m_bdaSaved;
        QVERIFY(!saved.isEmpty());
        const QString path = writeFile(QStringLiteral("press.json"), withGainFloor(saved, "6.5"));

        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        pressAccessibly("drawerTools");
        QTRY_VERIFY(toolsMenuOpen());
        pressAccessibly("toolSaveSettings");
        QObject *saveDialog = settingsObject("settingsSaveDialog");
        QTRY_VERIFY(saveDialog->property("visible").toBool());
        // This part is about the entry opening its dialog, so the dialog is turned down and
        // nothing is saved. Saving itself is covered by the first test.
        QMetaObject::invokeMethod(saveDialog, "reject");
        QTRY_VERIFY(!saveDialog->property("visible").toBool());

        // The way through the drawer is taken again from the start, because choosing an entry
        // closes the menu.
        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        pressAccessibly("drawerTools");
        QTRY_VERIFY(toolsMenuOpen());
        pressAccessibly("toolApplySettings");
        chooseInOpenDialog(path);
        QTRY_VERIFY(pageOpened());
        // The button appears once the unit has been read and compared, which can take longer than
        // opening the page; pressing before that would have no target.
        QTRY_VERIFY_WITH_TIMEOUT(applyButton(), 10000);
        pressAccessibly(applyButton());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Every change was written and read back."), 10000);
        QCOMPARE(row(QStringLiteral("gain-floor")).last(), QStringLiteral("written and read back"));
        pressAccessibly(shownItem(QStringLiteral("settingsCloseButton")));
        QTRY_VERIFY(!pageOpened());
        checkNoQmlWarnings();
        leave(ws);
    }

    // With the keyboard alone: Tab to Tools, Space opens the menu, Down to the entry, Enter opens
    // the dialog; on the page Tab reaches Apply, Space presses it, Escape closes the page.
    void keyboardAlone()
    {
        WorkspacePresenter *ws = connectSerial(QStringLiteral("bda"));
        QVERIFY(ws);
        const QByteArray saved = m_bdaSaved;
        QVERIFY(!saved.isEmpty());
        const QString path = writeFile(QStringLiteral("keys.json"), withGainFloor(saved, "4.5"));
        // If Tab never reaches the item, the failure prints the name of what has the focus, which
        // shows where the chain of focus went.
        QVERIFY2(tabTo(findItem(QStringLiteral("menuButton"))), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QVERIFY2(tabTo(findItem(QStringLiteral("drawerTools"))), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(toolsMenuOpen());
        // Inside the open menu the arrow keys move between the entries, whereas Tab is used for
        // the drawer and the page.
        QVERIFY2(arrowTo(findItem(QStringLiteral("toolApplySettings"))), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Return);
        // The file dialog itself is worked with the mouse through the shared helper; the keys
        // cover the steps before and after it.
        chooseInOpenDialog(path);
        QTRY_VERIFY(pageOpened());
        QTRY_VERIFY_WITH_TIMEOUT(applyButton(), 10000);
        QVERIFY2(tabTo(applyButton()), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Every change was written and read back."), 10000);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!pageOpened());
        // Escape was used up by the page: it closed that and did not also leave the workspace
        // behind it.
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));
        checkNoQmlWarnings();
        leave(ws);
    }

    // A new name is written last; the result page says the connection ends, and it does, 3 s
    // later, with the Maintenance screen's message.
    void newNameEndsTheConnection()
    {
        WorkspacePresenter *ws = connectSerial(QStringLiteral("bda"));
        QVERIFY(ws);
        const QByteArray saved = m_bdaSaved;
        QVERIFY(!saved.isEmpty());
        // Both edits are needed for the count of 2 checked below. If the name is not found in the
        // saved text, the inner call gives empty text, the outer one passes it on, and the status
        // never reaches that count.
        const QByteArray text = withGainFloor(edited(saved, "\"name\": \"Tunnel_A_bay_3\"", "\"name\": \"Bay_9\""),
                                              "7.5");
        applyThroughDrawer(writeFile(QStringLiteral("rename.json"), text));
        QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(QLatin1String("Apply writes 2 setting(s)")), 10000);
        // The user is told about the restart before pressing Apply, not only afterwards.
        QVERIFY2(status().endsWith(QLatin1String("the unit then restarts and the connection ends.")),
                 qPrintable(status()));
        click(applyButton());
        // The retry waits for the end of the message, and the comparison after it then checks the
        // whole text once. A wrong wording in the first part is thus shown in full.
        QTRY_VERIFY_WITH_TIMEOUT(status().endsWith(QLatin1String("the connection ends in 3 s.")), 10000);
        QCOMPARE(status(), QStringLiteral("Every change was written; the unit restarts with its new name, and the "
                                          "connection ends in 3 s."));
        // The gain floor is still read back although the unit is about to restart, which is
        // possible because the name is written after it. The name has no read-back, and its result
        // says so.
        QCOMPARE(row(QStringLiteral("gain-floor")).last(), QStringLiteral("written and read back"));
        QCOMPARE(row(QStringLiteral("name")),
                 (QStringList{"Name", "name", "Tunnel_A_bay_3", "Bay_9", "written; the unit restarts"}));
        QCOMPARE(textOf(QStringLiteral("transientText")), QStringLiteral("Device name modified, module rebooting..."));
        shoot(QStringLiteral("settings-result-restart"));
        // The 8 s leave ample room for the announced 3 s. The workspace closes by itself and the
        // home screen returns, so there is nothing left for this test to leave.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 8000);
        QTRY_VERIFY(findItem(QStringLiteral("homeScreen"))->isVisible());
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiSettingsFile>(argc, argv);
}
#include "test_gui_settingsfile.moc"
