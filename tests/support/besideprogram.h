#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// A file of the build or of the sources, named by its path from the folder of the running
// program. CMake writes such paths relative ($<PATH:RELATIVE_PATH,...>), so that a define holds
// the same text in every clone and build folder, and a compiler cache finds what another clone
// compiled. Read from /proc, as a path may be needed before the application object exists.
inline QString besideProgram(const char *relative)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/') + QString::fromUtf8(relative));
}
