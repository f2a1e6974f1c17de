/*
 * Writes one firmware image per family into a temporary folder and then points TW_FIRMWARE_DIR at
 * it, so code that reads the variable finds all three files.
 */
#pragma once

#include "imagewriter.h"

#include <QFile>
#include <QTemporaryDir>

// The three families' shipped images, of one version and size, in a folder named by
// TW_FIRMWARE_DIR for as long as the fixture lives.
struct ImageFolder
{
    QTemporaryDir dir;
    explicit ImageFolder(const QString &version = QStringLiteral("2.5.0"),
                         TwFwUpgradeHardwareTargetEnum bdaTarget = TwFwUpgradeHardwareTargetEnum::bdaMx,
                         std::size_t size = 2000)
    {
        const std::pair<const char *, TwFwUpgradeHardwareTargetEnum> files[] = {
            {"BDA-latest.bin", bdaTarget},
            {"TK2-latest.bin", TwFwUpgradeHardwareTargetEnum::tk2Sv2},
            {"MX2-latest.bin", TwFwUpgradeHardwareTargetEnum::mx2}};
        for (const auto &[name, target] : files) {
            ImageRecipe recipe;
            recipe.hardwareTarget = target;
            recipe.version = version;
            recipe.size = size;
            const Bytes bytes = *writeFirmwareImage(recipe);
            QFile f(dir.filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
            f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        }
        // Set after the loop, when each QFile has gone out of scope and so been flushed and
        // closed.
        qputenv("TW_FIRMWARE_DIR", dir.path().toLocal8Bit());
    }
    // Runs before dir is destroyed, so the variable is gone before the folder is. A value set
    // before the fixture is not restored.
    ~ImageFolder() { qunsetenv("TW_FIRMWARE_DIR"); }
};
