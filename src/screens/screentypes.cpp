/*
 * Takes the registration function's address through a volatile, so the reference survives
 * optimisation.
 */
#include "screentypes.h"

void qml_register_types_TarnwellConnect_Screens();

void registerScreenTypes()
{
    volatile auto registration = &qml_register_types_TarnwellConnect_Screens;
    Q_UNUSED(registration);
}
