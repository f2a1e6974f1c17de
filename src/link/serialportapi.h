#pragma once

// The serial library (libserialport), loaded at run time. Only the calls the serial link
// uses are resolved; the types are opaque here and the constants are the library's values.

#include <QString>
#include <memory>

struct sp_port;
struct sp_port_config;
struct sp_event_set;

// A failed library call: the library's last error message and code.
struct SerialError
{
    QString message;
    int code = 0;
};

class SerialPortApi
{
public:
    // Library values used by the serial link.
    static constexpr int kModeReadWrite = 3;
    static constexpr int kBufferBoth = 3;
    static constexpr int kEventsRxReadyAndError = 5;
    static constexpr int kParityNone = 0;
    static constexpr int kFlowControlNone = 0;
    static constexpr int kDtrOn = 1;
    static constexpr int kOk = 0;

    using ListPorts = int (*)(sp_port ***);
    using GetPortName = char *(*)(const sp_port *);
    using FreePortList = void (*)(sp_port **);
    using GetPortByName = int (*)(const char *, sp_port **);
    using FreePort = void (*)(sp_port *);
    using GetPortDescription = char *(*)(const sp_port *);
    using Open = int (*)(sp_port *, int);
    using Close = int (*)(sp_port *);
    using NewConfig = int (*)(sp_port_config **);
    using FreeConfig = void (*)(sp_port_config *);
    using SetConfig = int (*)(sp_port *, const sp_port_config *);
    using SetConfigInt = int (*)(sp_port_config *, int);
    using Flush = int (*)(sp_port *, int);
    using EndBreak = int (*)(sp_port *);
    using NonblockingWrite = int (*)(sp_port *, const void *, size_t);
    using Drain = int (*)(sp_port *);
    using NewEventSet = int (*)(sp_event_set **);
    using AddPortEvents = int (*)(sp_event_set *, const sp_port *, int);
    using Wait = int (*)(sp_event_set *, unsigned int);
    using FreeEventSet = void (*)(sp_event_set *);
    using InputWaiting = int (*)(sp_port *);
    using NonblockingRead = int (*)(sp_port *, void *, size_t);
    using LastErrorCode = int (*)();
    using LastErrorMessage = char *(*)();
    using FreeErrorMessage = void (*)(char *);

    // Loads the library chosen by LIBSERIALPORT_PATH (see serialportapi.cpp); none when it
    // cannot be loaded or lacks a call, with the reason in *why.
    static std::unique_ptr<SerialPortApi> load(const QString &libraryPathSetting, QString *why);

    // A call failed when it returned a negative value and the library has an error code.
    bool failed(int result) const { return result < 0 && lastErrorCode() != 0; }
    // The library's last error; its message is released after copying.
    SerialError lastError() const;

    ListPorts listPorts = nullptr;
    GetPortName getPortName = nullptr;
    FreePortList freePortList = nullptr;
    GetPortByName getPortByName = nullptr;
    FreePort freePort = nullptr;
    GetPortDescription getPortDescription = nullptr;
    Open open = nullptr;
    Close close = nullptr;
    NewConfig newConfig = nullptr;
    FreeConfig freeConfig = nullptr;
    SetConfig setConfig = nullptr;
    SetConfigInt setConfigBaudrate = nullptr;
    SetConfigInt setConfigBits = nullptr;
    SetConfigInt setConfigStopbits = nullptr;
    SetConfigInt setConfigParity = nullptr;
    SetConfigInt setConfigFlowcontrol = nullptr;
    SetConfigInt setConfigDtr = nullptr;
    Flush flush = nullptr;
    EndBreak endBreak = nullptr;
    NonblockingWrite nonblockingWrite = nullptr;
    Drain drain = nullptr;
    NewEventSet newEventSet = nullptr;
    AddPortEvents addPortEvents = nullptr;
    Wait wait = nullptr;
    FreeEventSet freeEventSet = nullptr;
    InputWaiting inputWaiting = nullptr;
    NonblockingRead nonblockingRead = nullptr;
    LastErrorCode lastErrorCode = nullptr;
    LastErrorMessage lastErrorMessage = nullptr;
    FreeErrorMessage freeErrorMessage = nullptr;

    ~SerialPortApi();

private:
    SerialPortApi() = default;
    struct Library;
    std::unique_ptr<Library> m_library;
};

// Which files to try for the serial library, in order, from the LIBSERIALPORT_PATH setting:
// an existing file; else the library in an existing folder; else a non-empty value taken as the
// library name; else the system's library.
QStringList serialLibraryCandidates(const QString &setting);
