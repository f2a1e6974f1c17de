#pragma once

#include "session/modelcontroller.h"

#include <span>

// The blocks a workspace screen keeps fresh on 1 s polls, by screen index (tab order).
// Empty for the firmware screen, which reads the identity on its own, and for an index out of range.
std::span<const PolledBlock> screenPolls(int index);
