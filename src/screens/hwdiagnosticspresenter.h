#pragma once

#include "screens/screenpresenter.h"
#include "views/screentext.h"

#include <QVariantList>
#include <vector>
#include <QtQmlIntegration>

// A titled block of info rows.
struct InfoSectionView
{
    QString title;
    int indent = 0;
    std::vector<InfoRow> rows;
};

// Line, RF Rails (only with the VHF diagnostics option), Device Rails and Environment.
std::vector<InfoSectionView> hwDiagnosticsSections(const DeviceState &state);

// The hardware diagnostics screen.
class HwDiagnosticsPresenter : public ScreenPresenter
{
    Q_OBJECT
    QML_ELEMENT
    // [{title, indent, rows: [{label, value, unit}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
public:
    explicit HwDiagnosticsPresenter(QObject *parent = nullptr);

    QVariantList sections() const { return m_sections; }

protected:
    void rebuild(DeviceState &state) override;

private:
    QVariantList m_sections;
};

// [{title, indent, rows: [{label, value, unit}]}] for QML.
QVariantList infoSectionsToVariant(const std::vector<InfoSectionView> &sections);
