/*
 * Turns the device record into the rows of the Network screen. networkView() makes all the
 * decisions in one pass, helped by small functions that settle how an absent value reads, and
 * rebuild() keeps the result in m_view. The list getters only convert that stored view for QML, so
 * they show nothing newer than the last rebuild().
 */
#include "networkpresenter.h"

#include "views/networktext.h"
#include "views/screentext.h"

#include <QStringList>
#include <QVariantMap>

namespace {

QString yesNo(const std::optional<bool> &flag)
{
    // An absent flag reads "No", the same as false.
    return flag.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString speedText(const std::optional<int> &mbps)
{
    // Zero and absent both read "-".
    return mbps && *mbps != 0 ? QString::number(*mbps) : QStringLiteral("-");
}

// Hex numbers are padded to two digits and upper-cased, so 10 becomes "0A"; decimal numbers get no
// padding. An absent number keeps its place as "-", so there are N parts whatever has been read.
template <std::size_t N>
QString joined(const std::array<std::optional<int>, N> &numbers, QLatin1Char separator, bool hex)
{
    QStringList parts;
    for (const auto &n : numbers) {
        if (!n)
            parts.append(QStringLiteral("-"));
        else if (hex)
            parts.append(QStringLiteral("%1").arg(*n, 2, 16, QLatin1Char('0')).toUpper());
        else
            parts.append(QString::number(*n));
    }
    return parts.join(separator);
}

} // namespace

QString macAddressText(const std::array<std::optional<int>, 6> &mac)
{
    return joined(mac, QLatin1Char(':'), true);
}

QString ipText(const std::array<std::optional<int>, 4> &ip)
{
    return joined(ip, QLatin1Char('.'), false);
}

NetworkView networkView(const DeviceState &state)
{
    const EocInterface &eoc = state.network.ethernet.eoc1;
    const EthernetSwitch &sw = state.network.ethernet.ethSwitch;
    NetworkView v;
    const QString mac = macAddressText(eoc.macAddress);
    // The test is on the finished text, so six zero octets are needed; an absent octet prints "-"
    // and does not match. The early return leaves the row lists empty.
    v.unknown = mac == QLatin1String("00:00:00:00:00:00");
    if (v.unknown)
        return v;

    const QString prefix = eoc.prefixLength ? QString::number(*eoc.prefixLength) : QStringLiteral("-");
    v.configRows = {
        InfoRow{QStringLiteral("MAC address"), mac, std::nullopt},
        InfoRow{QStringLiteral("IP address"), ipText(eoc.ipAddress) + QLatin1Char('/') + prefix, std::nullopt},
        InfoRow{QStringLiteral("Gateway"), ipText(eoc.gateway), std::nullopt},
        InfoRow{QStringLiteral("VLANs enabled"), yesNo(sw.vlansEnabled), std::nullopt},
        InfoRow{QStringLiteral("ETH pass-through enabled"), yesNo(sw.passThroughEnabled), std::nullopt},
        InfoRow::fromText(QStringLiteral("FW version"), eoc.firmwareVersion),
    };

    const bool enabled = eoc.enabled.value_or(false);
    // Both directions must report at least 1: RX 100 with TX 0 or absent is not up.
    const bool up = eoc.rxSpeed.value_or(0) >= 1 && eoc.txSpeed.value_or(0) >= 1;
    v.eocRows = {InfoRow{QStringLiteral("Bandplan"), enumText(eoc.bandplan), QStringLiteral("MHz")},
                 InfoRow{QStringLiteral("Enabled"), yesNo(eoc.enabled), std::nullopt}};
    // A disabled interface gets no Status row, and an enabled one that is not up gets no speeds,
    // so speedText() sees only non-zero values here.
    if (enabled) {
        v.eocRows.push_back(
            InfoRow{QStringLiteral("Status"), up ? QStringLiteral("Up") : QStringLiteral("-"), std::nullopt});
        if (up) {
            v.eocRows.push_back(InfoRow{QStringLiteral("RX Speed"), speedText(eoc.rxSpeed), QStringLiteral("Mbps")});
            v.eocRows.push_back(InfoRow{QStringLiteral("TX Speed"), speedText(eoc.txSpeed), QStringLiteral("Mbps")});
        }
    }

    for (const PresentPort &port : presentPorts(sw)) {
        NetworkPortView view{QStringLiteral("Port %1").arg(port.number), {}};
        view.rows.push_back(InfoRow{QStringLiteral("Link"), portLinkText(port.linkUp), std::nullopt});
        if (port.linkUp)
            view.rows.push_back(InfoRow{QStringLiteral("Speed"), enumText(port.speed), QStringLiteral("Mbps")});
        // Both PoE rows depend on this flag, and an absent one counts as off. A missing PoE text
        // leaves an empty value in its row.
        if (port.poeEnabled.value_or(false)) {
            view.rows.push_back(InfoRow{QStringLiteral("PoE"), poeText(port).value_or(QString()), std::nullopt});
            // An absent power shows "-", not the text of a number that is not a number.
            if (port.powered)
                view.rows.push_back(
                    InfoRow::fromReal(QStringLiteral("Power out"), port.powerOut, 2, QStringLiteral("W")));
        }
        v.ports.push_back(std::move(view));
    }
    return v;
}

NetworkPresenter::NetworkPresenter(QObject *parent) : ScreenPresenter(parent) {}

QVariantList NetworkPresenter::configRows() const
{
    return infoRowsToVariant(m_view.configRows);
}

QVariantList NetworkPresenter::eocRows() const
{
    return infoRowsToVariant(m_view.eocRows);
}

QVariantList NetworkPresenter::ports() const
{
    QVariantList out;
    for (const auto &port : m_view.ports)
        out.append(
            QVariantMap{{QStringLiteral("title"), port.title}, {QStringLiteral("rows"), infoRowsToVariant(port.rows)}});
    return out;
}

void NetworkPresenter::rebuild(DeviceState &state)
{
    // The view is replaced whole, so no row of an earlier state survives, such as the speeds of a
    // link that has gone down.
    m_view = networkView(state);
}
