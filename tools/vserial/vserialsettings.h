#pragma once

// The line settings a unit's service port runs at. A real unit answers only at these; the
// simulated port refuses any other configuration, so a wrong setting in the program fails
// where it is made instead of passing unnoticed.

#include "vserialport.h"

#include <string>

namespace Vserial {

// The port's configuration after applying `requested` over `current`: fields left unset in
// the request (-1) keep the port's value, as with the real library.
sp_port_config mergedConfig(const sp_port_config &current, const sp_port_config &requested);

// Empty when `config` is the unit's line (115200 baud, 8 data bits, no parity, 1 stop bit,
// no flow control, DTR on); otherwise what differs, for the error message.
std::string lineMismatch(const sp_port_config &config);

} // namespace Vserial
