// The settings file reader on any file: it refuses or reads, and what it reads writes back as a
// file that reads the same.

#include "settings/settingsfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto read = readSettingsFile(QStringLiteral("fuzz.json"), bytes);
    const SettingsFile *file = std::get_if<SettingsFile>(&read);
    if (!file)
        return 0;
    const auto again = readSettingsFile(QStringLiteral("fuzz.json"), settingsFileText(*file));
    const SettingsFile *second = std::get_if<SettingsFile>(&again);
    if (!second || second->family != file->family || second->serialNumber != file->serialNumber
        || second->values.size() != file->values.size())
        std::abort();
    for (std::size_t i = 0; i < file->values.size(); ++i) {
        if (second->values[i].first != file->values[i].first)
            std::abort();
    }
    return 0;
}
