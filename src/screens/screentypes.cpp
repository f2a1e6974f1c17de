#include "screentypes.h"

void registerScreenTypes()
{
}
