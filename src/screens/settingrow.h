#pragma once

// The logic of the two setting rows (text and drop-down): idle, editing and saving, the
// editor content and the validator's message. A screen's presenter owns one object per row
// and refreshes its current, pending and locked values on every rebuild, so what the user
// has typed survives rebuilds of the row. The QML rows only lay these out.

#include "model/settingvalidators.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <QtQmlIntegration>

class SettingRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen presenter")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    // Why the row is locked, shown beside its lock; empty when there is nothing to say.
    Q_PROPERTY(QString lockReason READ lockReason NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // "idle", "editing" or "saving".
    Q_PROPERTY(QString state READ state NOTIFY changed)
public:
    // Called by the save action when its write has ended, whatever the result.
    using Completion = std::function<void()>;

    explicit SettingRow(const QString &label, QObject *parent = nullptr);

    QString label() const { return m_label; }
    bool locked() const { return m_locked; }
    QString lockReason() const { return m_locked ? m_lockReason : QString(); }
    bool editing() const { return m_editing; }
    bool saving() const { return m_saving; }
    QString state() const;

    void setLocked(bool locked);
    void setLockReason(const QString &reason);

    // The edit/save button: idle -> editing; editing -> save (when the entry is accepted).
    // Ignored while saving, and while locked.
    Q_INVOKABLE void editOrSave();
    // The cancel button: editing -> idle with the editor reset. Only while editing.
    Q_INVOKABLE void cancel();

signals:
    void changed();

protected:
    // Idle -> editing: put the current value into the editor.
    virtual void beginEditing() = 0;
    // The editor is reset to the current value.
    virtual void resetEditor() = 0;
    // Editing -> saving, when the entry is accepted: returns false to stay editing.
    virtual bool startSave(Completion done) = 0;

    // A completion that ends the saving state, and does nothing once the row is gone.
    Completion completion();

private:
    QString m_label;
    bool m_locked = false;
    QString m_lockReason;
    bool m_editing = false;
    bool m_saving = false;
};

// A row whose value is typed: the editor text is checked by the validator before it is saved.
class SettingTextRow : public SettingRow
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen presenter")
    Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(QString editorText READ editorText WRITE setEditorText NOTIFY changed)
    // The validator's message for the editor text, or the empty text (also while not editing).
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    using Validator = std::function<ValidationMessage(const QString &)>;
    using SaveAction = std::function<void(const QString &text, Completion done)>;

    SettingTextRow(const QString &label, Validator validator, SaveAction save, QObject *parent = nullptr);

    QString currentText() const { return m_currentText; }
    QString pendingText() const { return m_pendingText; }
    QString editorText() const { return m_editorText; }
    QString message() const;

    void setEditorText(const QString &text);
    // Recomputed by the screen on every rebuild.
    void setValues(const QString &currentText, const QString &pendingText, bool locked);
    // For validators whose bounds come from the unit.
    void setValidator(Validator validator);

protected:
    void beginEditing() override;
    void resetEditor() override;
    bool startSave(Completion done) override;

private:
    Validator m_validator;
    SaveAction m_save;
    QString m_currentText;
    QString m_pendingText;
    QString m_editorText;
};

// A row whose value is chosen from a list of option texts.
class SettingDropdownRow : public SettingRow
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen presenter")
    Q_PROPERTY(QStringList options READ options NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(int pendingIndex READ pendingIndex NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY changed)
    Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
public:
    using SaveAction = std::function<void(int index, Completion done)>;

    SettingDropdownRow(const QString &label, QStringList options, SaveAction save, QObject *parent = nullptr);

    QStringList options() const { return m_options; }
    int currentIndex() const { return m_currentIndex; }
    int pendingIndex() const { return m_pendingIndex; }
    int selectedIndex() const { return m_selectedIndex; }
    QString currentText() const { return m_options.value(m_currentIndex, m_unlistedCurrentText); }
    QString pendingText() const { return m_options.value(m_pendingIndex, m_unlistedPendingText); }

    void setSelectedIndex(int index);
    void setValues(int currentIndex, int pendingIndex, bool locked);
    // What is shown for an index outside the options (a value the unit has that is no option),
    // instead of "-".
    void setUnlistedTexts(const QString &currentText, const QString &pendingText);

protected:
    void beginEditing() override;
    void resetEditor() override;
    bool startSave(Completion done) override;

private:
    QStringList m_options;
    SaveAction m_save;
    int m_currentIndex = 0;
    int m_pendingIndex = 0;
    int m_selectedIndex = 0;
    QString m_unlistedCurrentText = QStringLiteral("-");
    QString m_unlistedPendingText = QStringLiteral("-");
};
