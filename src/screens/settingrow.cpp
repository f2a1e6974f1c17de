/*
 * Runs the edit cycle of a setting row. SettingRow keeps the editing and saving flags and decides
 * when a step is allowed, while the text and drop-down rows supply the editor content through
 * beginEditing(), resetEditor() and startSave(). A save ends only when the completion handed to
 * the save action is called, and every visible change is announced through the one signal
 * changed().
 */
#include "settingrow.h"

#include <QPointer>

SettingRow::SettingRow(const QString &label, QObject *parent) : QObject(parent), m_label(label) {}

QString SettingRow::state() const
{
    if (m_saving)
        return QStringLiteral("saving");
    return m_editing ? QStringLiteral("editing") : QStringLiteral("idle");
}

void SettingRow::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit changed();
}

void SettingRow::setLockReason(const QString &reason)
{
    if (reason == m_lockReason)
        return;
    m_lockReason = reason;
    emit changed();
}

void SettingRow::editOrSave()
{
    if (m_saving || m_locked)
        return;
    if (!m_editing) {
        beginEditing();
        m_editing = true;
        emit changed();
        return;
    }
    // Both flags are set before startSave(), because a save action may call its completion before
    // returning; setting m_saving afterwards would leave the row saving for good. A rejected entry
    // puts both flags back, so the typed text stays open for correction.
    m_saving = true;
    m_editing = false;
    if (!startSave(completion())) {
        m_saving = false;
        m_editing = true;
    }
    emit changed();
}

void SettingRow::cancel()
{
    if (!m_editing || m_saving || m_locked)
        return;
    m_editing = false;
    resetEditor();
    emit changed();
}

// The save action may keep this callback longer than the row lives, hence the QPointer. A repeated
// call finds m_saving already false and emits nothing.
SettingRow::Completion SettingRow::completion()
{
    return [row = QPointer<SettingRow>(this)] {
        if (!row || !row->m_saving)
            return;
        row->m_saving = false;
        emit row->changed();
    };
}

// ---- Text row

SettingTextRow::SettingTextRow(const QString &label, Validator validator, SaveAction save, QObject *parent)
    : SettingRow(label, parent), m_validator(std::move(validator)), m_save(std::move(save))
{
}

QString SettingTextRow::message() const
{
    if (!editing() || !m_validator)
        return QString();
    return m_validator(m_editorText).value_or(QString());
}

void SettingTextRow::setEditorText(const QString &text)
{
    if (text == m_editorText)
        return;
    m_editorText = text;
    emit changed();
}

void SettingTextRow::setValues(const QString &currentText, const QString &pendingText, bool locked)
{
    // Compared before the members are overwritten. The editor text is left alone, so a rebuild
    // during editing keeps what was typed.
    const bool same = currentText == m_currentText && pendingText == m_pendingText && locked == this->locked();
    m_currentText = currentText;
    m_pendingText = pendingText;
    if (same)
        return;
    // Either branch emits changed() once, after the new texts are stored, so listeners never see a
    // new lock with old values.
    if (locked != this->locked())
        setLocked(locked); // emits
    else
        emit changed();
}

void SettingTextRow::setValidator(Validator validator)
{
    m_validator = std::move(validator);
    // message() depends on the validator only while editing; an idle row has nothing to refresh.
    if (editing())
        emit changed();
}

void SettingTextRow::beginEditing()
{
    m_editorText = m_currentText;
}

void SettingTextRow::resetEditor()
{
    m_editorText = m_currentText;
}

bool SettingTextRow::startSave(Completion done)
{
    // A validator result that holds a message means rejection; done is then dropped uncalled and
    // editOrSave() restores the editing state.
    if (m_validator && m_validator(m_editorText))
        return false;
    // The row is saving before the action runs: an action that ends at once ends it.
    if (m_save)
        m_save(m_editorText, std::move(done));
    else
        done();
    return true;
}

// ---- Drop-down row

SettingDropdownRow::SettingDropdownRow(const QString &label, QStringList options, SaveAction save, QObject *parent)
    : SettingRow(label, parent), m_options(std::move(options)), m_save(std::move(save))
{
}

void SettingDropdownRow::setSelectedIndex(int index)
{
    // With three options only 0 to 2 are taken; an index of -1 or 3 leaves the selection as it
    // was.
    if (index == m_selectedIndex || index < 0 || index >= m_options.size())
        return;
    m_selectedIndex = index;
    emit changed();
}

void SettingDropdownRow::setValues(int currentIndex, int pendingIndex, bool locked)
{
    const bool same = currentIndex == m_currentIndex && pendingIndex == m_pendingIndex && locked == this->locked();
    m_currentIndex = currentIndex;
    m_pendingIndex = pendingIndex;
    if (same)
        return;
    if (locked != this->locked())
        setLocked(locked);
    else
        emit changed();
}

// These are the fallbacks of currentText() and pendingText() when their index lies outside
// m_options.
void SettingDropdownRow::setUnlistedTexts(const QString &currentText, const QString &pendingText)
{
    if (currentText == m_unlistedCurrentText && pendingText == m_unlistedPendingText)
        return;
    m_unlistedCurrentText = currentText;
    m_unlistedPendingText = pendingText;
    emit changed();
}

void SettingDropdownRow::beginEditing()
{
    m_selectedIndex = m_currentIndex;
}

void SettingDropdownRow::resetEditor()
{
    m_selectedIndex = m_currentIndex;
}

bool SettingDropdownRow::startSave(Completion done)
{
    if (m_save)
        m_save(m_selectedIndex, std::move(done));
    else
        done();
    return true;
}
