/*
 * Holds the table that ties each command word to its help texts, its options and the function that
 * runs it. Small factory functions build the options that several rows share, so these are spelled
 * and explained alike in each. A row's options are registered with the parser by parseCommandLine,
 * and the row's function later asks that parser for them by name. Five rows (set, reboot, upgrade,
 * report and settings) do not list the logbook options, because commandOptions appends them for
 * the commands logsItsWork names; log and survey list them here.
 */
#include "cli/command.h"
#include "cli/clilogbook.h"
#include "cli/commands.h"

// parseTarget looks this option up by the text "demo", so the name here and the name there must
// change together. A row whose function calls parseTarget needs this option in its list: Qt
// answers a look-up of an unregistered option with a warning and "not set", and the command would
// then insist on a port. When the option is given, its value takes the port's place, so "status
// --demo Coaxer" needs no further argument, and one that follows is refused as unexpected.
QCommandLineOption demoOption()
{
    // The third string names the value, and its presence is what makes the option take one; both
    // "--demo Coaxer" and "--demo=Coaxer" work, while "--demo" at the end of the line is a parse
    // error. The model names are typed out in this text, whereas CliConnection::open checks
    // against DemoDevice::kModels, so a model added there has to be added here by hand or the help
    // falls behind. "Fourway 2" contains a space and must be quoted in a shell to arrive as one
    // value.
    return {QStringLiteral("demo"),
            QStringLiteral("Use the demo unit of this model in place of a port: \"Coaxer\", \"Coaxer+Ethernet\" or "
                           "\"Fourway 2\"."),
            QStringLiteral("MODEL")};
}

// Used by identify, status and alarms, which print one object. Four other rows define a "json"
// option of their own, since it means something else there: for report it takes the name of a file
// to write, for settings it applies to compare and prints an array, and for log and survey its
// effect depends on the action. A parser accepts an option name only once, so a row must not hold
// both this option and its own "json".
QCommandLineOption jsonOption()
{
    // With no value name this is a plain flag, and the word after it stays an ordinary argument:
    // "status --json COM3" and "status COM3 --json" both leave COM3 as the port. In report, whose
    // "json" takes a value, "--json COM3" would use up COM3 as the file name. Adding a value name
    // here would therefore break command lines that put the port after the flag.
    return {QStringLiteral("json"), QStringLiteral("Print one JSON object, with the unit record's field names.")};
}

// purpose: what the command does with the screen, the start of the option's help.
QCommandLineOption screenOption(const char *purpose)
{
    // The caller's words come first and the list of names follows: "Read what this screen of the
    // window shows" becomes "Read what this screen of the window shows: overview (the default),
    // ...". The words are read as Latin-1, one character a byte, so UTF-8 text beyond ASCII would
    // come out garbled. The names are typed here, but parseScreen derives the accepted ones from
    // the tab titles ("VHF diagnostics" gives "vhf-diagnostics"), so a renamed or added tab needs
    // a change here too. Firmware is absent because parseScreen does not accept it.
    return {QStringLiteral("screen"),
            QString::fromLatin1(purpose)
                + QStringLiteral(": overview (the default), amplifier, network, ble-tags, alarms, vhf-diagnostics, "
                                 "hw-diagnostics, bluetooth, maintenance."),
            QStringLiteral("NAME")};
}

// Much of what the texts promise is not enforced by the table. An option called "required", such
// as --pdf or --csv, is not demanded by the parser, so the row's function has to notice that it is
// absent. Defaults are told in words only: no option here is given a default value, so
// parser.value("tolerance") is an empty string when --tolerance is absent, not "5", and the
// function must put in the number. A default changed in the code therefore needs its help text
// changed by hand as well.
const std::vector<Command> &commands()
{
    // Each row fills Command's fields by position: name, arguments, summary, description, options,
    // function. The first four are all plain strings, so two of them swapped would still compile.
    // ports has an empty argument text and no options, and set has a null description, which
    // whoever prints descriptions must allow for. Among the options, two strings make a flag, as
    // with "yes", and three make one that takes a value, as with "image". Leaving out the third
    // from record's "csv" would turn "--csv out.csv" into a flag and a stray argument.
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
        {"log",
         "units|show|diff|note|export|restore ...",
         "What the logbook keeps of every unit: list, show, compare, note, export, restore.",
         "The logbook keeps every unit that set, reboot, upgrade, report, settings apply and log restore worked "
         "on, with each connection (port, start, end and why, firmware, program, user), snapshots of every value "
         "(at identification, before and after each write, after every full read, at the end), each write "
         "(setting, old and new value, outcome), each firmware transfer (file, SHA-256, image version and target, "
         "from and to, outcome, duration, resends), each report and the notes added to a unit. Demo units are kept "
         "too, marked as demo.\n"
         "  log units [--search TEXT] [--no-demo]   the units, last seen first\n"
         "  log show SERIAL                         the unit's timeline, with the numbers of its snapshots\n"
         "  log diff SERIAL [FROM TO]               two snapshots compared (default: the first and the last that hold the unit's settings): "
         "settings apart from readings, readings alike within --tolerance\n"
         "  log note SERIAL TEXT                    adds a note to the unit\n"
         "  log export [--csv|--json] [SERIAL]      every entry (CSV, the default, one line each; JSON with each "
         "snapshot's values)\n"
         "  log restore SERIAL SNAPSHOT PORT        puts the snapshot's settings back on the unit on PORT, as "
         "settings apply does with a file: checked against the unit, only differences written, read back; the "
         "name and the beacon's major and minor left out on a unit of another serial number, another family "
         "refused, unless asked\n"
         "The logbook is --logbook FILE, else TW_LOGBOOK, else logbook.sqlite in the user's data folder. A file "
         "that is not a logbook, is damaged or was written by a newer version is never changed: log says so and "
         "ends with exit code 1; a command that logs says so and logs beside it.",
         {logbookOption(),
          {QStringLiteral("json"), QStringLiteral("units, show, diff: print JSON; export: write JSON.")},
          {QStringLiteral("csv"), QStringLiteral("export: write CSV (the default).")},
          {QStringLiteral("search"),
           QStringLiteral("units: only units whose serial number, name or family holds TEXT."), QStringLiteral("TEXT")},
          {QStringLiteral("no-demo"), QStringLiteral("units: leave the demo units out.")},
          {QStringLiteral("tolerance"),
           QStringLiteral("diff: readings within this percentage of each other are alike (default 5)."),
           QStringLiteral("PERCENT")},
          {QStringLiteral("all"), QStringLiteral("diff: list every value, not only the differences.")},
          demoOption(),
          {QStringLiteral("dry-run"), QStringLiteral("restore: print the comparison and write nothing.")},
          {QStringLiteral("yes"), QStringLiteral("restore: write without asking for confirmation.")},
          {QStringLiteral("include-unit-specific"),
           QStringLiteral("restore: also write the name and the beacon's major and minor to another unit.")},
          {QStringLiteral("allow-other-family"),
           QStringLiteral("restore: take a snapshot of another family; settings this unit lacks are skipped.")},
          noLogOption()},
         runLog},
        {"survey",
         "lines|show|line|place|read|round|baseline|limits|report ...",
         "The line survey: units placed along a line, read in rounds, compared with the baseline.",
         "A line of a site (named SITE/LINE) has positions, each a distance in metres from the head end with a "
         "place name; a unit placed at a position stays there until it is placed elsewhere or another unit takes "
         "its place, and the position keeps the readings of both. A line is surveyed in rounds (\"Acceptance\", "
         "\"Annual 2027\"), one open at a time, each with its date and technician; a reading is a full read of every "
         "block of the unit, as the report makes, kept in the logbook in the line's open round. One round is the "
         "baseline (the first, unless chosen): each value is shown with its change since then, values outside the "
         "line's limits and gains further than the tolerance from the baseline's are marked, and positions not yet "
         "read in the round are shown as not visited.\n"
         "  survey lines                                   the lines, their positions and rounds\n"
         "  survey show SITE/LINE [--round R]              the rows of the open round (else the latest)\n"
         "  survey line SITE/LINE [--head-end T] [--notes T]   makes the line, or sets its head end and notes\n"
         "  survey place PORT --line SITE/LINE --position METRES [--place TEXT]\n"
         "                                                 places the unit and keeps a reading of it (the line is "
         "made, and its first round \"Acceptance\" opened, when it has none)\n"
         "  survey place --line SITE/LINE PORT=METRES[:PLACE]...   the same for several units at once\n"
         "  survey read PORT                               a reading of a unit already placed\n"
         "  survey round open SITE/LINE NAME [--technician WHO] [--date YYYY-MM-DD]\n"
         "  survey round close SITE/LINE                   closes the open round\n"
         "  survey baseline SITE/LINE ROUND                compares with this round from now on\n"
         "  survey limits SITE/LINE [QUANTITY=LOWER..UPPER|none ...] [--gain-tolerance DB]\n"
         "                                                 sets and lists the limits; quantities: line-voltage, "
         "rf-input, rf-output, downlink-gain, uplink-gain, beacon, temperature (in their screens' units)\n"
         "  survey report SITE/LINE --pdf FILE [--csv FILE] [--json FILE] [--note TEXT] [--plot Q,Q]\n"
         "                                                 the survey report: PDF with the table and the plot "
         "against distance, the rows as CSV and JSON\n"
         "The logbook is --logbook FILE, else TW_LOGBOOK, else logbook.sqlite in the user's data folder; place and "
         "read log the connection as report does.",
         {logbookOption(),
          {QStringLiteral("json"), QStringLiteral("lines, show: print JSON; report: write the rows as JSON to FILE.")},
          {QStringLiteral("json-file"), QStringLiteral("report: the JSON file (as --json FILE)."),
           QStringLiteral("FILE")},
          {QStringLiteral("round"), QStringLiteral("show, report: this round rather than the open (or latest) one."),
           QStringLiteral("NAME")},
          {QStringLiteral("line"), QStringLiteral("place: the line, SITE/LINE."), QStringLiteral("SITE/LINE")},
          {QStringLiteral("position"), QStringLiteral("place: metres from the head end."), QStringLiteral("METRES")},
          {QStringLiteral("place"), QStringLiteral("place: the position's place name."), QStringLiteral("TEXT")},
          {QStringLiteral("technician"),
           QStringLiteral("round open, place, read: who surveys (default: the user's name)."), QStringLiteral("WHO")},
          {QStringLiteral("date"), QStringLiteral("round open: the round's date (default: today)."),
           QStringLiteral("YYYY-MM-DD")},
          {QStringLiteral("head-end"), QStringLiteral("line: where the line starts."), QStringLiteral("TEXT")},
          {QStringLiteral("notes"), QStringLiteral("line: notes on the line."), QStringLiteral("TEXT")},
          {QStringLiteral("gain-tolerance"),
           QStringLiteral("limits: gains further than this from the baseline's are marked (default 0.5)."),
           QStringLiteral("DB")},
          {QStringLiteral("pdf"), QStringLiteral("report: the PDF file to write (required)."), QStringLiteral("FILE")},
          {QStringLiteral("csv"), QStringLiteral("report: also write the rows as CSV to this file."),
           QStringLiteral("FILE")},
          {QStringLiteral("note"), QStringLiteral("report: the technician's notes for the report."),
           QStringLiteral("TEXT")},
          {QStringLiteral("plot"),
           QStringLiteral("report: the quantities plotted against distance (default line-voltage,rf-output)."),
           QStringLiteral("Q,Q")},
          demoOption(),
          noLogOption()},
         runSurvey},
        {"serve",
         "[PORT...]",
         "Serve every unit's live readings over HTTP for Prometheus, until Ctrl+C.",
         "Keeps a connection to the unit on each PORT (or, with --all-ports, on every port where a unit "
         "answers), polls the blocks of the chosen screen and the alarms once a second as the window does, "
         "opens a connection again when a unit goes away or comes back, and serves the latest readings over "
         "HTTP: /metrics every unit, /probe?target=SERIAL-OR-PORT one unit, / a page that names the units. "
         "It listens on 127.0.0.1 unless --listen names another address; it only reads: nothing served "
         "writes to a unit. A unit that offers only the screens that stay safe (firmware too old, an mx2 not "
         "on line power) is served with its identity, tarnwell_up and its alarms only. The README's section "
         "\"Live readings for Prometheus\" lists the metrics and a Prometheus configuration.",
         {demoOption(),
          screenOption("Poll the blocks this screen of the window polls, besides the alarms"),
          {QStringLiteral("listen"),
           QStringLiteral("Where to listen: an IPv4 address and port (default 127.0.0.1:9847; port 0 takes a "
                          "free one); a wider address such as 0.0.0.0 must be named."),
           QStringLiteral("ADDRESS:PORT")},
          {QStringLiteral("all-ports"),
           QStringLiteral("Try every listed port once and keep those where a unit answers; ports listed later "
                          "are tried as they come.")},
          {QStringLiteral("match"),
           QStringLiteral("With --all-ports: only the ports whose description holds TEXT, kept and tried again "
                          "whatever answers."),
           QStringLiteral("TEXT")}},
         runServe},
    };
    // Handed out by reference, so callers share one table that is built at the first call and
    // lasts until the program ends; a pointer or reference to a row stays valid after the call.
    // C++ makes that first construction happen once even when threads call together, and the table
    // is const, so reading it needs no lock. Returning a copy would leave pointers to rows
    // dangling once the copy is gone. Building it at the first call also keeps it independent of
    // the order in which other files' static objects are set up.
    return kCommands;
}
