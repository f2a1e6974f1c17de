#pragma once

// The workspace's screens by index, which is also their tab order: the index the session polls
// by and the screens a unit offers are told in.
namespace TabIndex {
inline constexpr int overview = 0;
inline constexpr int amplifier = 1;
inline constexpr int network = 2;
inline constexpr int bleTags = 3;
inline constexpr int alarms = 4;
inline constexpr int vhfDiagnostics = 5;
inline constexpr int hwDiagnostics = 6;
inline constexpr int bluetooth = 7;
inline constexpr int maintenance = 8;
inline constexpr int firmware = 9;
inline constexpr int count = 10;
} // namespace TabIndex
