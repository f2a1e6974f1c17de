/*
 * Loads libserialport at run time and fills the function pointers of a SerialPortApi from it. The
 * path setting becomes a list of candidate files, the first that loads is kept, and the needed
 * symbols are looked up in it. A caller gets an object with all its pointers set or no object, so
 * callers need not test single pointers.
 */
#include "serialportapi.h"

#include <QFileInfo>
#include <QLibrary>

struct SerialPortApi::Library
{
    QLibrary library;
};

namespace {

// The serial library's file names on each platform, most specific first, and the extension a
// library name given without one gets. The one place these are written.
#if defined(Q_OS_WIN)
const char *const kLibraryFileNames[] = {"serialport.dll"};
const char kLibraryExtension[] = ".dll";
#elif defined(Q_OS_MACOS)
const char *const kLibraryFileNames[] = {"libserialport.dylib"};
const char kLibraryExtension[] = ".dylib";
#else
const char *const kLibraryFileNames[] = {"libserialport.so.0", "libserialport.so"};
const char kLibraryExtension[] = ".so";
#endif

} // namespace

QStringList serialLibraryCandidates(const QString &setting)
{
    if (!setting.isEmpty()) {
        const QFileInfo info(setting);
        if (info.isFile())
            return {info.absoluteFilePath()};
        if (info.isDir()) {
            QStringList files;
            // Existence is not checked here; load() finds out by trying each file in turn.
            for (const char *name : kLibraryFileNames)
                files << QFileInfo(info.absoluteFilePath() + QLatin1Char('/') + QLatin1String(name)).absoluteFilePath();
            return files;
        }
        // A bare "serialport" becomes "serialport.so" where that is the extension, while
        // "libserialport.so.0" has the suffix "0" and stays as given. A path that does not exist
        // is handled the same way.
        if (QFileInfo(setting).suffix().isEmpty())
            return {setting + QLatin1String(kLibraryExtension)};
        return {setting};
    }
    QStringList names;
    // Names without a folder leave the search to the platform's library loader.
    for (const char *name : kLibraryFileNames)
        names << QLatin1String(name);
    return names;
}

std::unique_ptr<SerialPortApi> SerialPortApi::load(const QString &libraryPathSetting, QString *why)
{
    std::unique_ptr<SerialPortApi> api(new SerialPortApi);
    api->m_library = std::make_unique<Library>();
    QLibrary &lib = api->m_library->library;
    QStringList errors;
    for (const QString &candidate : serialLibraryCandidates(libraryPathSetting)) {
        lib.setFileName(candidate);
        // The first file that loads ends the search, even if it turns out below to lack a symbol;
        // later candidates are then not tried.
        if (lib.load())
            break;
        errors << lib.errorString();
    }
    if (!lib.isLoaded()) {
        if (why)
            *why = errors.join(QStringLiteral("; "));
        return nullptr;
    }

    bool complete = true;
    // The cast takes its type from the slot, so the compiler cannot notice a mismatch: each alias
    // in the header must agree with the library's C signature. A missing symbol does not stop the
    // lookup, so one message can name them all.
    auto resolve = [&](auto &slot, const char *symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(lib.resolve(symbol));
        if (!slot) {
            complete = false;
            errors << QStringLiteral("missing %1").arg(QLatin1String(symbol));
        }
    };
    resolve(api->listPorts, "sp_list_ports");
    resolve(api->getPortName, "sp_get_port_name");
    resolve(api->freePortList, "sp_free_port_list");
    resolve(api->getPortByName, "sp_get_port_by_name");
    resolve(api->freePort, "sp_free_port");
    resolve(api->getPortDescription, "sp_get_port_description");
    resolve(api->open, "sp_open");
    resolve(api->close, "sp_close");
    resolve(api->newConfig, "sp_new_config");
    resolve(api->freeConfig, "sp_free_config");
    resolve(api->setConfig, "sp_set_config");
    resolve(api->setConfigBaudrate, "sp_set_config_baudrate");
    resolve(api->setConfigBits, "sp_set_config_bits");
    resolve(api->setConfigStopbits, "sp_set_config_stopbits");
    resolve(api->setConfigParity, "sp_set_config_parity");
    resolve(api->setConfigFlowcontrol, "sp_set_config_flowcontrol");
    resolve(api->setConfigDtr, "sp_set_config_dtr");
    resolve(api->flush, "sp_flush");
    resolve(api->endBreak, "sp_end_break");
    resolve(api->nonblockingWrite, "sp_nonblocking_write");
    resolve(api->drain, "sp_drain");
    resolve(api->newEventSet, "sp_new_event_set");
    resolve(api->addPortEvents, "sp_add_port_events");
    resolve(api->wait, "sp_wait");
    resolve(api->freeEventSet, "sp_free_event_set");
    resolve(api->inputWaiting, "sp_input_waiting");
    resolve(api->nonblockingRead, "sp_nonblocking_read");
    resolve(api->lastErrorCode, "sp_last_error_code");
    resolve(api->lastErrorMessage, "sp_last_error_message");
    resolve(api->freeErrorMessage, "sp_free_error_message");
    if (!complete) {
        // The text can also include load errors from candidates tried before this file.
        if (why)
            *why = lib.fileName() + QStringLiteral(": ") + errors.join(QStringLiteral(", "));
        return nullptr;
    }
    return api;
}

// Defaulted here, where Library is complete, because deleting it through the unique_ptr needs the
// full type.
SerialPortApi::~SerialPortApi() = default;

// Call this straight after the failing call, since a later library call may replace the error.
SerialError SerialPortApi::lastError() const
{
    SerialError error;
    error.code = lastErrorCode();
    // The library allocated this text, so its own function must free it. With no text, the message
    // stays empty and the code is still returned.
    if (char *message = lastErrorMessage()) {
        error.message = QString::fromLocal8Bit(message).trimmed();
        freeErrorMessage(message);
    }
    return error;
}
