/*
 * Finds the image for a product family and reads it, first from a folder named in the environment,
 * then from the Qt resources built into the program.
 */
#include "shippedimage.h"

#include "base/debuglog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// None means the file could not be opened; an empty file gives an empty byte list.
std::optional<Bytes> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

} // namespace

QString shippedImagePath(TwProductFamilyEnum family)
{
    switch (family) {
    case TwProductFamilyEnum::bda:
        return QStringLiteral("assets/binaries/BDA-latest.bin");
    case TwProductFamilyEnum::tk2Sv2:
        return QStringLiteral("assets/binaries/TK2-latest.bin");
    case TwProductFamilyEnum::mx2:
        return QStringLiteral("assets/binaries/MX2-latest.bin");
    default:
        return {};
    }
}

// The environment is read on every call. A local file that exists but cannot be opened is logged,
// and the built-in image is used instead.
std::optional<Bytes> loadShippedImage(TwProductFamilyEnum family)
{
    const QString path = shippedImagePath(family);
    if (path.isEmpty())
        return std::nullopt;
    const QString folder = qEnvironmentVariable("TW_FIRMWARE_DIR");
    if (!folder.isEmpty()) {
        // Only the fixed file name is looked up in the folder.
        const QString local = QDir(folder).filePath(QFileInfo(path).fileName());
        if (QFileInfo::exists(local)) {
            if (auto bytes = readWhole(local))
                return bytes;
            debugLog(QStringLiteral("Cannot read firmware image ") + local);
        }
    }
    // The prefix turns the relative asset path into a Qt resource path.
    return readWhole(QStringLiteral(":/") + path);
}
