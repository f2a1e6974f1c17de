#include "simcommands.h"

#include "simserver.h"
#include "unitfirmwarecommands.h"
#include "unitsimulator.h"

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

QString status(const UnitSimulator &sim, const SimServer &server)
{
    return QStringLiteral("family=%1 uptime=%2 client=%3 plugged=%4 modbus=%5 invalid-frames=%6 tags-subscribed=%7 restarting=%8 ")
        .arg(unitFamilyName(sim.family()))
        .arg(qint64(sim.uptime()))
        .arg(server.hasClient() ? 1 : 0)
        .arg(server.plugged() ? 1 : 0)
        .arg(sim.messageCount(UnitChannel::modbus))
        .arg(sim.invalidFrameCount())
        .arg(sim.tags().subscribed() ? 1 : 0)
        .arg(sim.restarting() ? 1 : 0)
        + firmwareStatus(sim);
}

// "n=3 0,1,2"
QString sequences(const UnitSimulator &sim)
{
    QStringList list;
    for (std::uint8_t s : sim.receivedSequences())
        list << QString::number(s);
    return QStringLiteral("n=%1 %2").arg(list.size()).arg(list.join(QLatin1Char(',')));
}

} // namespace

SimCommandResult runSimCommand(QStringView line, UnitSimulator &sim, SimServer &server)
{
    const QStringList words = line.trimmed().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return error(QStringLiteral("empty command"));
    const QString &command = words[0];
    const QString whole = words.join(QLatin1Char(' '));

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
    if (words.size() == 1 && command == QLatin1String("garbage")) {
        sim.garbleNextAnswers(1);
        return ok(whole);
    }
    if (words.size() == 1 && command == QLatin1String("swap-uid")) {
        sim.swapUniqueId();
        return ok(whole);
    }
    if (command == QLatin1String("bad-tags") && words.size() <= 2) {
        bool valid = true;
        const int count = words.size() == 2 ? words[1].toInt(&valid) : 1;
        if (!valid || count < 1 || count > 1000)
            return error(QStringLiteral("bad-tags takes a count from 1 to 1000"));
        sim.tags().queueMalformedReports(count);
        return ok(whole);
    }
    if (command == QLatin1String("power")) {
        if (words.size() == 2 && words[1] == QLatin1String("usb"))
            sim.setMainPowerSource(TwMainPowerSource::usb);
        else if (words.size() == 2 && words[1] == QLatin1String("main"))
            sim.setMainPowerSource(TwMainPowerSource::main);
        else
            return error(QStringLiteral("power takes usb or main"));
        return ok(whole);
    }
    if (words.size() == 1 && command == QLatin1String("unplug")) {
        server.unplug();
        return ok(whole);
    }
    if (words.size() == 1 && command == QLatin1String("plug")) {
        QString why;
        if (!server.plug(&why))
            return error(why);
        return ok(whole);
    }
    if (command.startsWith(QLatin1String("fw-")))
        return runFirmwareCommand(words, sim);
    if (words.size() == 1 && command == QLatin1String("status"))
        return ok(QStringLiteral("status ") + status(sim, server));
    if (words.size() == 1 && command == QLatin1String("sequences"))
        return ok(QStringLiteral("sequences ") + sequences(sim));
    if (words.size() == 1 && command == QLatin1String("quit"))
        return {true, true, QStringLiteral("ok quit")};
    return error(QStringLiteral("unknown command: %1").arg(whole));
}
