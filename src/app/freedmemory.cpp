/*
 * Trims the glibc heap and presets a renderer limit through the environment.
 */
#include "freedmemory.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void giveFreedMemoryBack()
{
#if defined(__GLIBC__)
    // Zero asks for no extra padding at the top of the heap.
    malloc_trim(0);
#endif
}

void limitRendererPools()
{
    static constexpr char kPoolVariable[] = "QSG_RENDERER_SRB_POOL_THRESHOLD";
    if (!qEnvironmentVariableIsSet(kPoolVariable))
        qputenv(kPoolVariable, QByteArrayLiteral("16"));
}
