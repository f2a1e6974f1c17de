#pragma once

// What a simulated unit's socket says before any line traffic: a unit that takes the
// connection sends this greeting; a unit that is busy with another client (or unplugged)
// closes the connection without it. The vserial library waits for it in sp_open, so a port
// that "another program holds" fails to open, as a real serial port would.

#include <cstddef>

namespace VserialProtocol {
inline constexpr char kGreeting[] = "TWSIM1\n";
inline constexpr std::size_t kGreetingSize = sizeof(kGreeting) - 1;
// How long sp_open waits for the greeting.
inline constexpr int kGreetingTimeoutMs = 2000;
// Where the simulated units' sockets live unless TW_VSERIAL_DIR says otherwise.
inline constexpr char kDefaultDirectory[] = "/tmp/tarnwell-vserial";
inline constexpr char kSocketSuffix[] = ".sock";
// Beside each socket: "<socket path>.family" holds the family name for the description.
inline constexpr char kFamilySuffix[] = ".family";
} // namespace VserialProtocol
