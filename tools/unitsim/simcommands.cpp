/*
 * Turns one line of text into one call on the simulator or its server, and a reply that starts
 * with "ok" or "error:". runSimCommand() splits the line into words and tries the commands in
 * turn; each branch checks its argument before it changes anything and returns at once, so a line
 * has at most one effect. Commands about what the unit answers or measures go to UnitSimulator,
 * those about the connection and its timing to SimServer, and the "fw-" ones to
 * runFirmwareCommand().
 */
#include "simcommands.h"

#include "simserver.h"
#include "unitfirmwarecommands.h"
#include "unitsimulator.h"

#include <QRandomGenerator>

namespace {

SimCommandResult ok(const QString &what)
{
    return {true, false, QStringLiteral("ok ") + what};
}

SimCommandResult error(const QString &why)
{
    return {false, false, QStringLiteral("error: ") + why};
}

// "on" / "off" as the second word, or nothing.
std::optional<bool> onOff(const QStringList &words)
{
    if (words.size() != 2)
        return std::nullopt;
    if (words[1] == QLatin1String("on"))
        return true;
    if (words[1] == QLatin1String("off"))
        return false;
    return std::nullopt;
}

// count random bytes; with noEnd, none is a frame end or an escape, after one frame end.
Bytes lineNoise(int count, bool noEnd)
{
    // One generator with a fixed seed serves all calls: a run that gives the same commands sends
    // the same noise, while a second command within a run continues the sequence instead of
    // repeating it.
    static QRandomGenerator random(7);
    Bytes bytes;
    // This byte comes on top of count, so "endless 3" sends four bytes.
    if (noEnd)
        bytes.push_back(0xC0);
    for (int i = 0; i < count; ++i) {
        auto b = std::uint8_t(random.bounded(256));
        // A random frame end would close the frame, and a random escape would change the meaning
        // of the byte after it, so both are replaced by a plain byte.
        if (noEnd && (b == 0xC0 || b == 0xDB))
            b = 0x55;
        bytes.push_back(b);
    }
    return bytes;
}

// The count after a command word, within 1..limit.
std::optional<int> countArgument(const QStringList &words, int limit)
{
    bool valid = false;
    // A missing or extra word leaves valid false, so it is refused the same way as text that is
    // not a number.
    const int count = words.size() == 2 ? words[1].toInt(&valid) : 0;
    if (!valid || count < 1 || count > limit)
        return std::nullopt;
    return count;
}

QString status(const UnitSimulator &sim, const SimServer &server)
{
    // The text ends in a space because firmwareStatus() is joined on behind it, outside the
    // numbered places, to keep the reply on one line.
    return QStringLiteral("family=%1 uptime=%2 client=%3 plugged=%4 modbus=%5 invalid-frames=%6 tags-subscribed=%7 "
                          "restarting=%8 repeats=%9 ")
               .arg(unitFamilyName(sim.family()))
               .arg(qint64(sim.uptime()))
               .arg(server.hasClient() ? 1 : 0)
               .arg(server.plugged() ? 1 : 0)
               .arg(sim.messageCount(UnitChannel::modbus))
               .arg(sim.invalidFrameCount())
               .arg(sim.tags().subscribed() ? 1 : 0)
               .arg(sim.restarting() ? 1 : 0)
               .arg(sim.repeatedRequests())
           + firmwareStatus(sim);
}

// "n=3 0,1,2"
QString sequences(const UnitSimulator &sim)
{
    QStringList list;
    for (std::uint8_t s : sim.receivedSequences())
        list << QString::number(s);
    // With nothing received the reply is "n=0" and an empty list.
    return QStringLiteral("n=%1 %2").arg(list.size()).arg(list.join(QLatin1Char(',')));
}

} // namespace

SimCommandResult runSimCommand(QStringView line, UnitSimulator &sim, SimServer &server)
{
    // Extra spaces vanish here, and the replies echo the joined words: "  delay   50 " is answered
    // with "ok delay 50". Command words are matched in lower case only.
    const QStringList words = line.trimmed().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return error(QStringLiteral("empty command"));
    const QString &command = words[0];
    const QString whole = words.join(QLatin1Char(' '));

    // Shared by the on/off commands. The setter runs only after the second word has been
    // understood, so "silence maybe" leaves the current state alone.
    auto toggle = [&](auto setter) {
        const auto value = onOff(words);
        if (!value)
            return error(QStringLiteral("%1 takes on or off").arg(command));
        setter(*value);
        return ok(whole);
    };

    if (command == QLatin1String("silence"))
        return toggle([&](bool on) { sim.setSilent(on); });
    if (command == QLatin1String("undecodable"))
        return toggle([&](bool on) { sim.setUndecodableAnswers(on); });
    if (command == QLatin1String("exception"))
        return toggle([&](bool on) { sim.setExceptionAnswers(on); });
    if (command == QLatin1String("pacing"))
        return toggle([&](bool on) { server.setPacing(on); });
    if (command == QLatin1String("line-pacing"))
        return toggle([&](bool on) { server.setLinePacing(on); });
    // A line with too many words does not enter this branch and ends as an unknown command at the
    // bottom; the commands that test only words[0] report their own usage instead.
    if (command == QLatin1String("garbage") && words.size() <= 2) {
        const auto count = words.size() == 1 ? std::optional<int>(1) : countArgument(words, 1000);
        if (!count)
            return error(QStringLiteral("garbage takes a count from 1 to 1000"));
        sim.garbleNextAnswers(*count);
        return ok(whole);
    }
    if (command == QLatin1String("noise") || command == QLatin1String("endless")) {
        // The limit is 16777216 bytes, the number the error text names. The whole run is built in
        // memory before it is sent.
        const auto count = countArgument(words, 16 * 1024 * 1024);
        if (!count)
            return error(QStringLiteral("%1 takes a byte count from 1 to 16777216").arg(command));
        server.sendRaw(lineNoise(*count, command == QLatin1String("endless")));
        return ok(whole);
    }
    if (command == QLatin1String("delay")) {
        bool valid = false;
        // Zero is a valid value here, since it switches the delay off, so countArgument() with its
        // lower bound of 1 does not fit.
        const int ms = words.size() == 2 ? words[1].toInt(&valid) : -1;
        if (!valid || ms < 0 || ms > 60000)
            return error(QStringLiteral("delay takes milliseconds from 0 to 60000"));
        server.setAnswerDelay(ms);
        return ok(whole);
    }
    if (words.size() == 1 && command == QLatin1String("swap-uid")) {
        sim.swapUniqueId();
        return ok(whole);
    }
    if (command == QLatin1String("bad-tags") && words.size() <= 2) {
        // Starts out true because the bare command has no number to parse and means one report.
        bool valid = true;
        const int count = words.size() == 2 ? words[1].toInt(&valid) : 1;
        if (!valid || count < 1 || count > 1000)
            return error(QStringLiteral("bad-tags takes a count from 1 to 1000"));
        sim.tags().queueMalformedReports(count);
        return ok(whole);
    }
    if (command == QLatin1String("power")) {
        if (words.size() == 2 && words[1] == QLatin1String("usb"))
            sim.setMainPowerSource(UnitPowerSource::usb);
        else if (words.size() == 2 && words[1] == QLatin1String("main"))
            sim.setMainPowerSource(UnitPowerSource::main);
        else
            return error(QStringLiteral("power takes usb or main"));
        return ok(whole);
    }
    if (command == QLatin1String("line-voltage") || command == QLatin1String("rf-output")) {
        const bool voltage = command == QLatin1String("line-voltage");
        bool number = false;
        const double value = words.size() == 2 ? words[1].toDouble(&number) : 0.0;
        // The simulator's setters judge the range and return false for a value they refuse; the
        // texts below repeat those limits for the user. When the word is no number, neither setter
        // is called, so the 0.0 used as a filler never reaches the unit.
        if (!number || !(voltage ? sim.setLineVoltage(value) : sim.setOutputPower(value)))
            return error(voltage ? QStringLiteral("line-voltage takes volts from 0 to 150")
                                 : QStringLiteral("rf-output takes dBm from -60 to 40"));
        return ok(whole);
    }
    if (command == QLatin1String("downlink-gain") || command == QLatin1String("uplink-gain")) {
        const auto direction = command == QLatin1String("downlink-gain") ? GainDirection::downlink
                                                                         : GainDirection::uplink;
        bool number = false;
        const double value = words.size() == 2 ? words[1].toDouble(&number) : 0.0;
        // As above, setGain() decides on the range and its refusal becomes the error text.
        if (!number || !sim.setGain(direction, value))
            return error(QStringLiteral("%1 takes dB from -25.6 to 25.5").arg(command));
        return ok(whole);
    }
    if (command == QLatin1String("alarms")) {
        if (words.size() == 2 && words[1] == QLatin1String("usual"))
            sim.setAlarmScene(AlarmScene::usual);
        else if (words.size() == 2 && words[1] == QLatin1String("none"))
            sim.setAlarmScene(AlarmScene::none);
        else if (words.size() == 2 && words[1] == QLatin1String("critical"))
            sim.setAlarmScene(AlarmScene::critical);
        else
            return error(QStringLiteral("alarms takes usual, none or critical"));
        return ok(whole);
    }
    if (words.size() == 1 && command == QLatin1String("unplug")) {
        server.unplug();
        return ok(whole);
    }
    if (words.size() == 1 && command == QLatin1String("plug")) {
        // Opening the port can fail, for example when another process serves the path by now, so
        // the server's reason is passed on as the reply.
        QString why;
        if (!server.plug(&why))
            return error(why);
        return ok(whole);
    }
    // Passed on with all its words, since these commands check their own arguments and make their
    // own replies.
    if (command.startsWith(QLatin1String("fw-")))
        return runFirmwareCommand(words, sim);
    if (words.size() == 1 && command == QLatin1String("status"))
        return ok(QStringLiteral("status ") + status(sim, server));
    if (words.size() == 1 && command == QLatin1String("sequences"))
        return ok(QStringLiteral("sequences ") + sequences(sim));
    // Only the quit flag is set; ending the program is left to the caller.
    if (words.size() == 1 && command == QLatin1String("quit"))
        return {true, true, QStringLiteral("ok quit")};
    return error(QStringLiteral("unknown command: %1").arg(whole));
}
