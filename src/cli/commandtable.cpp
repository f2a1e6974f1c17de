#include "cli/command.h"
#include "cli/commands.h"

QCommandLineOption demoOption()
{
    return {QStringLiteral("demo"),
            QStringLiteral("Use the demo unit of this model in place of a port: \"Coaxer\", \"Coaxer+Ethernet\" or "
                           "\"Fourway 2\"."),
            QStringLiteral("MODEL")};
}

QCommandLineOption jsonOption()
{
    return {QStringLiteral("json"), QStringLiteral("Print one JSON object, with the unit record's field names.")};
}

// purpose: what the command does with the screen, the start of the option's help.
QCommandLineOption screenOption(const char *purpose)
{
    return {QStringLiteral("screen"),
            QString::fromLatin1(purpose)
                + QStringLiteral(": overview (the default), amplifier, network, ble-tags, alarms, vhf-diagnostics, "
                                 "hw-diagnostics, bluetooth, maintenance."),
            QStringLiteral("NAME")};
}

const std::vector<Command> &commands()
{
    static const std::vector<Command> kCommands = {
        {"ports",
         "",
         "List the serial ports with their descriptions.",
         "Lists the serial ports, one a line: the port name, then its description.",
         {},
         runPorts},
        {"identify",
         "PORT",
         "Family, part number, product type, serial number, firmware, update required.",
         "Connects to the unit on PORT, identifies it as the window does, and prints what it learnt.",
         {demoOption(), jsonOption()},
         runIdentify},
        {"status",
         "PORT",
         "One full read of the blocks a screen polls, as text or JSON.",
         "Reads once every block the chosen screen keeps fresh and prints the unit's record.",
         {demoOption(), jsonOption(), screenOption("Read what this screen of the window shows")},
         runStatus},
        {"watch",
         "PORT",
         "The same as status, refreshed once a second until Ctrl+C.",
         "Polls the blocks of the chosen screen once a second, as the window does, and prints the record after "
         "each second until Ctrl+C.",
         {demoOption(), screenOption("Read what this screen of the window shows")},
         runWatch},
        {"alarms",
         "PORT",
         "The active alarms with severity, text and age.",
         "Reads the unit's alarms and prints each active one: its severity, its text and its age.",
         {demoOption(), jsonOption()},
         runAlarms},
        {"set",
         "PORT SETTING=VALUE ...",
         "Change settings; each is checked, written and read back.",
         nullptr,
         {demoOption()},
         runSet},
        {"upgrade",
         "PORT",
         "Upgrade the unit's firmware.",
         "Offers the firmware image shipped for the unit's family (or the --image file), prints the "
         "installed and offered versions, sends the image with a progress display (bytes, KB/s, time "
         "left, resends), shows the unit's partition check and, once confirmed on the terminal, "
         "applies it; the unit then restarts. Without a terminal, --yes is needed. Ctrl+C during "
         "the transfer stops it; the installed firmware stays. Answering no to a question ends it with exit code 4, "
         "the installed firmware unchanged.",
         {demoOption(),
          {QStringLiteral("image"), QStringLiteral("The firmware image to send in place of the shipped one."),
           QStringLiteral("FILE")},
          {QStringLiteral("yes"), QStringLiteral("Apply without asking for confirmation.")}},
         runUpgrade},
        {"reboot",
         "PORT",
         "Restart the unit.",
         "Asks the unit to restart; the connection ends with it.",
         {demoOption()},
         runReboot},
        {"record",
         "PORT",
         "Record the unit's values to a CSV file until Ctrl+C or --seconds.",
         "Polls the blocks of the chosen screen once a second, as the window does, and appends to FILE one CSV row "
         "per completed block read and one per alarm raised or cleared; each row is flushed as it is written. "
         "An empty file gets the header first; an existing recording is continued. The recording ends with a "
         "\"stopped\" row at Ctrl+C, after --seconds, or when the connection is lost.",
         {demoOption(),
          screenOption("Record the blocks this screen of the window polls"),
          {QStringLiteral("csv"), QStringLiteral("The CSV file to append to (required)."), QStringLiteral("FILE")},
          {QStringLiteral("seconds"), QStringLiteral("Stop after this many seconds."), QStringLiteral("N")}},
         runRecord},
        {"report",
         "PORT",
         "Write a commissioning report: PDF, and JSON with --json.",
         "Reads every block of every screen the unit offers afresh, then writes the commissioning report: date "
         "and time, the unit's picture, identity, firmware (and whether it is the latest shipped), settings, "
         "the readings of each screen, the active alarms and the note. Each file is written whole or not at all: "
         "a failed write leaves an earlier file of the same name as it was.",
         {demoOption(),
          {QStringLiteral("pdf"), QStringLiteral("The PDF file to write (required)."), QStringLiteral("FILE")},
          {QStringLiteral("json"), QStringLiteral("Also write the same content as JSON to this file."),
           QStringLiteral("FILE")},
          {QStringLiteral("note"), QStringLiteral("The technician's note for the report."), QStringLiteral("TEXT")}},
         runReport},
        {"traffic",
         "PORT",
         "What goes over the cable, decoded, one line per message until Ctrl+C.",
         "Identifies the unit, then polls it as the chosen screen of the window would and prints each frame "
         "and event as it comes: time in seconds, direction, RUP sequence, channel and the message (Modbus "
         "function with start and count or the exception, firmware opcode and packet, BLE action); with --raw "
         "the frame's bytes follow on a line of their own. Bad frames, resends and time-outs are named as such. Ctrl+C ends it with "
         "the counts since the port opened. A demo unit has no cable, so there is no traffic to show.",
         {demoOption(),
          screenOption("Poll the unit as this screen of the window does"),
          {QStringLiteral("raw"), QStringLiteral("Print each frame's bytes below its line.")}},
         runTraffic},
        {"settings",
         "save|compare|apply PORT FILE",
         "Save a unit's settings to a file, compare a file with a unit, apply a file to a unit.",
         "save reads the unit's settings afresh and writes them to FILE (JSON, one value a line). compare "
         "prints, for every setting of FILE, the unit's value, the file's and whether applying would change it. "
         "apply checks every value of FILE against this unit's own bounds before anything is written, prints "
         "the comparison, asks (unless --yes), writes only what differs (the name last, after which the unit "
         "restarts), reads every written setting back and prints per setting, named as its screen row names it "
         "with its unit and its key beside it: unchanged, written and read back, refused by the unit, or not read "
         "back. A file from another family is refused; the name and "
         "the beacon's major and minor are left out when the unit's serial number is not the file's. A unit "
         "that offers only the screens that stay safe (its firmware too old for this tool, an mx2 not on line "
         "power) has no settings on offer: each action ends with exit code 1 and says why. Answering no to "
         "apply's question ends with exit code 4.",
         {demoOption(),
          {QStringLiteral("json"), QStringLiteral("compare: print the comparison as one JSON array.")},
          {QStringLiteral("dry-run"), QStringLiteral("apply: print the comparison and write nothing.")},
          {QStringLiteral("yes"), QStringLiteral("apply: write without asking for confirmation.")},
          {QStringLiteral("include-unit-specific"),
           QStringLiteral("apply: also write the name and the beacon's major and minor to another unit.")},
          {QStringLiteral("allow-other-family"),
           QStringLiteral("apply: take a file of another family; settings this unit lacks are skipped.")}},
         runSettings},
    };
    return kCommands;
}
