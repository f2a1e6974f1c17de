// The two setting rows as state machines: idle, editing and saving, what the editor holds,
// when the save action runs, and what a locked row allows.

#include "screens/settingrow.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A save action that records what it was given and ends when the test says so.
struct Saves
{
    // What the save actions received, in call order. An empty list therefore proves that the row
    // never started a save.
    QStringList texts;
    QList<int> indices;
    // Completions not yet called. While one waits here its row stays in the saving state, which
    // lets a test look at the row in the middle of a save.
    std::vector<SettingRow::Completion> pending;

    // The returned action keeps a pointer to this object, so the object must stay in place and
    // outlive any row that can still save. The tests declare it before the row, which makes it the
    // last to be destroyed.
    SettingTextRow::SaveAction textAction()
    {
        return [this](const QString &text, SettingRow::Completion done) {
            texts.append(text);
            pending.push_back(std::move(done));
        };
    }
    SettingDropdownRow::SaveAction indexAction()
    {
        return [this](int index, SettingRow::Completion done) {
            indices.append(index);
            pending.push_back(std::move(done));
        };
    }
    // Ends the waiting saves in the order they began. Clearing the list afterwards keeps a second
    // call from running the same completion again.
    void finish()
    {
        for (auto &done : pending)
            done();
        pending.clear();
    }
};

} // namespace

// Each test builds its own row, so no state is carried from one test to the next and their order
// does not matter.
class TestSettingRow : public QObject
{
    Q_OBJECT
private slots:
    void editSaveComplete()
    {
        Saves saves;
        SettingTextRow row(QStringLiteral("Downlink gain floor (dB)"), validateGainFloor, saves.textAction());
        // The arguments are the current value, the pending value and whether the row is locked.
        row.setValues(QStringLiteral("1.0"), QString(), false);
        QCOMPARE(row.state(), QStringLiteral("idle"));

        // One call serves both steps: from idle it opens the editor with the current value, and
        // from editing it validates the text and starts the save.
        row.editOrSave();
        QCOMPARE(row.state(), QStringLiteral("editing"));
        QCOMPARE(row.editorText(), QStringLiteral("1.0"));
        row.setEditorText(QStringLiteral("2.5"));
        QCOMPARE(row.message(), QString());
        row.editOrSave();
        QCOMPARE(row.state(), QStringLiteral("saving"));
        QCOMPARE(saves.texts, QStringList{QStringLiteral("2.5")});

        // Saving ignores the buttons.
        row.editOrSave();
        row.cancel();
        QCOMPARE(row.state(), QStringLiteral("saving"));
        QCOMPARE(saves.texts.size(), 1);

        // New values may arrive during a save. The row shows the pending value but stays in saving
        // until the completion runs.
        row.setValues(QStringLiteral("1.0"), QStringLiteral("2.5"), true);
        QCOMPARE(row.pendingText(), QStringLiteral("2.5"));
        // The row is locked at this point, and the completion still returns it to idle: a lock
        // holds back the buttons, not the end of a save.
        saves.finish();
        QCOMPARE(row.state(), QStringLiteral("idle"));
    }

    void rejectedTextStaysEditing()
    {
        Saves saves;
        SettingTextRow row(QStringLiteral("Name"), validateDeviceName, saves.textAction());
        row.setValues(QStringLiteral("Shaft"), QString(), false);
        row.editOrSave();
        // Ten lower-case letters, ten upper-case letters and the k make 21 characters, one over
        // the limit of 20.
        row.setEditorText(QStringLiteral("abcdefghijABCDEFGHIJk"));
        QCOMPARE(row.message(), QStringLiteral("Name is too long (Max 20 Characters)"));
        // Saving is refused while the text is invalid: the editor stays open and the action is not
        // called.
        row.editOrSave();
        QCOMPARE(row.state(), QStringLiteral("editing"));
        QVERIFY(saves.texts.isEmpty());
        // The message follows the text.
        row.setEditorText(QStringLiteral("abc"));
        QCOMPARE(row.message(), QString());
    }

    void cancelRestoresTheCurrentValue()
    {
        Saves saves;
        SettingTextRow row(QStringLiteral("Name"), validateDeviceName, saves.textAction());
        row.setValues(QStringLiteral("Shaft"), QString(), false);
        row.editOrSave();
        row.setEditorText(QStringLiteral("bad name"));
        QVERIFY(!row.message().isEmpty());
        row.cancel();
        QCOMPARE(row.state(), QStringLiteral("idle"));
        QCOMPARE(row.editorText(), QStringLiteral("Shaft"));
        QCOMPARE(row.message(), QString()); // no message outside the editor
        QVERIFY(saves.texts.isEmpty());
    }

    // The editor content belongs to the row object the screen keeps: new readings while
    // editing change the current value, not what is being typed.
    void editorSurvivesRebuilds()
    {
        Saves saves;
        // A null validator is allowed, and the row then edits without one.
        SettingTextRow row(QStringLiteral("TX power (dBm)"), nullptr, saves.textAction());
        row.setValues(QStringLiteral("10.0"), QString(), false);
        row.editOrSave();
        row.setEditorText(QStringLiteral("12"));
        row.setValues(QStringLiteral("10.5"), QString(), false);
        QCOMPARE(row.editorText(), QStringLiteral("12"));
        QCOMPARE(row.state(), QStringLiteral("editing"));
    }

    void lockedRowCannotBeEdited()
    {
        Saves saves;
        SettingTextRow row(QStringLiteral("Name"), validateDeviceName, saves.textAction());
        row.setValues(QStringLiteral("Shaft"), QString(), true);
        row.editOrSave();
        QCOMPARE(row.state(), QStringLiteral("idle"));

        // Locked while editing: the buttons do nothing until it is free again.
        row.setValues(QStringLiteral("Shaft"), QString(), false);
        row.editOrSave();
        // A lock that arrives during editing leaves the editor open. It blocks cancel as well as
        // save, so the row stays in editing.
        row.setValues(QStringLiteral("Shaft"), QString(), true);
        row.editOrSave();
        row.cancel();
        QCOMPARE(row.state(), QStringLiteral("editing"));
        QVERIFY(saves.texts.isEmpty());
    }

    // The reason shows only while the row is locked: a row that is free again says nothing.
    void lockReasonOnlyWhileLocked()
    {
        Saves saves;
        SettingTextRow row(QStringLiteral("Name"), validateDeviceName, saves.textAction());
        QSignalSpy changes(&row, &SettingRow::changed);
        row.setValues(QStringLiteral("Shaft"), QString(), true);
        row.setLockReason(QStringLiteral("unit restarting"));
        QCOMPARE(row.lockReason(), QStringLiteral("unit restarting"));
        QVERIFY(!changes.isEmpty());
        row.setValues(QStringLiteral("Shaft"), QString(), false);
        // Unlocking alone empties the reason, without a call to setLockReason.
        QCOMPARE(row.lockReason(), QString());
        row.setValues(QStringLiteral("Shaft"), QString(), true);
        row.setLockReason(QString());
        QCOMPARE(row.lockReason(), QString());
    }

    // The completion runs inside the action, before editOrSave has returned. The row must
    // therefore enter saving before it calls the action: setting that state afterwards would
    // overwrite idle and leave the row stuck.
    void actionThatEndsAtOnce()
    {
        int calls = 0;
        SettingTextRow row(QStringLiteral("Name"), validateDeviceName,
                           [&calls](const QString &, SettingRow::Completion done) {
                               ++calls;
                               done();
                           });
        // No values were set, so the editor holds empty text. The single call counted below shows
        // that validateDeviceName accepts it.
        row.editOrSave();
        row.editOrSave();
        QCOMPARE(calls, 1);
        QCOMPARE(row.state(), QStringLiteral("idle"));
    }

    void completionAfterTheRowIsGone()
    {
        Saves saves;
        auto row = std::make_unique<SettingTextRow>(QStringLiteral("Name"), validateDeviceName, saves.textAction());
        row->editOrSave();
        row->editOrSave();
        // The completion is still held in pending when the row is destroyed, so it has to notice
        // that its row is gone before using it.
        row.reset();
        saves.finish(); // must not touch the deleted row
        QVERIFY(saves.pending.empty());
    }

    void dropdownChoosesAndCancels()
    {
        Saves saves;
        const QStringList options{QStringLiteral("-20"), QStringLiteral("-10"), QStringLiteral("0")};
        SettingDropdownRow row(QStringLiteral("TX power"), options, saves.indexAction());
        // The dropdown takes indices into the options instead of texts: current 2, pending 2, not
        // locked. Index 2 is the option "0".
        row.setValues(2, 2, false);
        QCOMPARE(row.currentText(), QStringLiteral("0"));
        row.editOrSave();
        QCOMPARE(row.selectedIndex(), 2);
        row.setSelectedIndex(0);
        row.cancel();
        // Cancel drops the choice of index 0 and selects the current index again.
        QCOMPARE(row.selectedIndex(), 2);

        row.editOrSave();
        row.setSelectedIndex(1);
        row.editOrSave();
        QCOMPARE(saves.indices, QList<int>{1});
        QCOMPARE(row.state(), QStringLiteral("saving"));
        // The current index is still 2 while 1 is pending, so the pending text is the option at
        // index 1, "-10".
        row.setValues(2, 1, false);
        QCOMPARE(row.pendingText(), QStringLiteral("-10"));
        saves.finish();
        QCOMPARE(row.state(), QStringLiteral("idle"));
    }

    // The signal is sent only when something differs: repeating the same values adds nothing to
    // the count, while a change of the lock alone does.
    void changesAreAnnounced()
    {
        // The save action may be null here because the test never starts a save.
        SettingTextRow row(QStringLiteral("Name"), validateDeviceName, nullptr);
        QSignalSpy spy(&row, &SettingRow::changed);
        row.setValues(QStringLiteral("A"), QString(), false);
        QCOMPARE(spy.count(), 1);
        row.setValues(QStringLiteral("A"), QString(), false);
        QCOMPARE(spy.count(), 1);
        row.setValues(QStringLiteral("A"), QString(), true);
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSettingRow)
#include "test_settingrow.moc"
