#pragma once

// The fault commands a simulated unit takes on its standard input, one a line:
//   silence on|off      answer nothing
//   garbage [count]     replace the next count answers (default 1) by noise and a frame with a bad CRC
//   noise count         count random bytes on the line between two frames
//   endless count       a frame start and count bytes with no frame end (then the answers go on)
//   delay ms            hold every answer back by ms milliseconds (0: answer at once)
//   undecodable on|off  answer with truncated Modbus PDUs
//   exception on|off    answer every Modbus request with an exception
//   swap-uid            report another unique ID (again: the original one)
//   bad-tags [count]    send count malformed tag reports (default 1) among the next ones
//   power usb|main      the main power source the unit reports
//   line-voltage V      the DC line voltage that reaches the unit (0-150 V; its reading wanders
//                       within 0.4 V of it)
//   rf-output DBM       the downlink RF output the unit holds (-60 to 40 dBm)
//   downlink-gain DB    the downlink or uplink gain the unit holds (-25.6 to 25.5 dB; its reading
//   uplink-gain DB      wanders within 0.2 dB of it, the downlink's never below the gain floor)
//   unplug              drop the connection; the port is gone until "plug"
//   plug                the port is back
//   pacing on|off       hold the answers to the pace of a 115200-baud line
//   line-pacing on|off  hold both directions strictly to the line's pace (benchmarks)
//   fw-...              firmware upgrade faults (see unitfirmwarecommands.h)
//   status              one line with what the unit received
//   sequences           the sequence bytes of the data frames received, in order
//   quit                end the program

#include <QString>
#include <QStringView>

class SimServer;
class UnitSimulator;

struct SimCommandResult
{
    bool ok = false;
    bool quit = false;
    QString reply; // "ok ..." or "error: ..."
};

SimCommandResult runSimCommand(QStringView line, UnitSimulator &sim, SimServer &server);
