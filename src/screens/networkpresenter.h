#pragma once

#include "screens/screenpresenter.h"
#include "views/screentext.h"

#include <QVariantList>
#include <array>
#include <vector>
#include <QtQmlIntegration>

// One RJ45 port shown in its own nested section.
struct NetworkPortView
{
    QString title; // "Port 1" .. "Port 4"
    std::vector<InfoRow> rows;
};

// Everything the Network screen shows.
struct NetworkView
{
    // An all-zero MAC address: every section holds only "Unknown".
    bool unknown = false;
    std::vector<InfoRow> configRows;
    std::vector<InfoRow> eocRows;
    std::vector<NetworkPortView> ports;
};

NetworkView networkView(const DeviceState &state);
// "00:1A:2B:3C:4D:5E", "-" for an absent octet.
QString macAddressText(const std::array<std::optional<int>, 6> &mac);
// "192.168.10.1", "-" for an absent number.
QString ipText(const std::array<std::optional<int>, 4> &ip);

// The Network screen: configuration and EoC link of Ethernet interface 1, and the RJ45 ports.
class NetworkPresenter : public ScreenPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool unknown READ unknown NOTIFY changed)
    Q_PROPERTY(QVariantList configRows READ configRows NOTIFY changed)
    Q_PROPERTY(QVariantList eocRows READ eocRows NOTIFY changed)
    // [{title, rows: [{label, value, unit}]}]
    Q_PROPERTY(QVariantList ports READ ports NOTIFY changed)
public:
    explicit NetworkPresenter(QObject *parent = nullptr);

    const NetworkView &view() const { return m_view; }
    bool unknown() const { return m_view.unknown; }
    QVariantList configRows() const;
    QVariantList eocRows() const;
    QVariantList ports() const;

protected:
    void rebuild(DeviceState &state) override;

private:
    NetworkView m_view;
};
