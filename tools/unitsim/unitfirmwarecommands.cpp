/*
 * Turns the words of a firmware fault command into a setter call on the simulator's UnitFirmware,
 * and formats the firmware part of the status line from its counters. A branch is chosen by name
 * and word count together, and its arguments are checked before the setter runs, so a refused
 * command changes nothing. Whatever falls through a branch ends in the shared error reply at the
 * bottom.
 */
#include "unitfirmwarecommands.h"

#include "unitsimulator.h"

namespace {

// Gives nullopt for "-1", "2x" and a number too large for int alike, while 0 passes; callers that
// need at least 1 test for it themselves.
std::optional<int> number(const QString &word)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> onOff(const QString &word)
{
    if (word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("off"))
        return false;
    return std::nullopt;
}

SimCommandResult reply(bool ok, const QString &text)
{
    return {ok, false, (ok ? QStringLiteral("ok ") : QStringLiteral("error: ")) + text};
}

} // namespace

SimCommandResult runFirmwareCommand(const QStringList &words, UnitSimulator &sim)
{
    UnitFirmware &fw = sim.firmware();
    // The list must hold at least the command name, since its size is first looked at further
    // down.
    const QString &command = words[0];
    const QString whole = words.join(QLatin1Char(' '));
    if (command == QLatin1String("fw-drop") && words.size() == 2) {
        if (const auto n = number(words[1]); n && *n > 0) {
            fw.dropAnswer(*n);
            return reply(true, whole);
        }
    } else if (command == QLatin1String("fw-error") && words.size() == 3) {
        const auto n = number(words[1]);
        const auto code = number(words[2]);
        // The result code has to fit one byte: 255 is accepted, 256 falls through to the error
        // reply.
        if (n && *n > 0 && code && *code <= 255) {
            fw.answerError(*n, *code);
            return reply(true, whole);
        }
    } else if (command == QLatin1String("fw-reject-hardware") && words.size() == 2) {
        if (const auto on = onOff(words[1])) {
            fw.setRejectHardware(*on);
            return reply(true, whole);
        }
    } else if (command == QLatin1String("fw-bad-checksum") && words.size() == 2) {
        if (const auto on = onOff(words[1])) {
            fw.setFailChecksum(*on);
            return reply(true, whole);
        }
    } else if (command == QLatin1String("fw-delay") && words.size() == 2) {
        if (const auto ms = number(words[1])) {
            fw.setAnswerDelayMs(*ms);
            return reply(true, whole);
        }
    }
    return reply(false, QStringLiteral("bad firmware command: ") + whole);
}

QString firmwareStatus(const UnitSimulator &sim)
{
    using O = FirmwareWire::Opcode;
    const UnitFirmware &fw = sim.firmware();
    const auto line = sim.lineBytes(UnitChannel::fwUpgrade);
    // arg() fills the lowest-numbered marker still left, so the calls must keep the order of the
    // names in the text.
    return QStringLiteral("fw-start=%1 fw-packets=%2 fw-end=%3 fw-apply=%4 partition=%5 version=%6 "
                          "fw-line-in=%7 fw-line-out=%8")
        .arg(fw.messageCount(O::startFileTransfer))
        .arg(fw.messageCount(O::continueFileTransfer))
        .arg(fw.messageCount(O::endFileTransfer))
        .arg(fw.messageCount(O::applyUpgrade))
        .arg(QLatin1String(FirmwareWire::partitionName(fw.partitionStatus())))
        .arg(sim.profile().firmwareVersion)
        .arg(line.in)
        .arg(line.out);
}
