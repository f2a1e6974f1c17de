#pragma once

#include "model/devicestate.h"

#include <QObject>
#include <QtQml/qqml.h>

// The device record as the pages see it: the route hands it to the presenters. The engine below
// the screens knows no QML, so the record's QML type is declared here, in the screens' module.
struct DeviceStateForeign
{
    Q_GADGET
    QML_FOREIGN(DeviceState)
    QML_NAMED_ELEMENT(DeviceState)
    QML_UNCREATABLE("per connection")
};

// The screens' QML module, TarnwellConnect.Screens, registers its types when it is first
// imported. Calling this keeps that registration in a program that links the screens' static
// library, whose linker would otherwise leave it out.
void registerScreenTypes();
