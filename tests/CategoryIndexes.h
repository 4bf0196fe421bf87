// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The categories by name, as the tests refer to them: each value is the
// category's index in the store's Categories table (CategoryMenuOrder gives the
// order of the menus).

#include <cstdint>

inline constexpr uint8_t DigitalICs = 0; // kind 1, like the seven after it
inline constexpr uint8_t AnalogICs = 1;
inline constexpr uint8_t LowPowerTransistors = 2;
inline constexpr uint8_t HiPowerTransistors = 3;
inline constexpr uint8_t OpticDevices = 4;
inline constexpr uint8_t ControledRectifiers = 5;
inline constexpr uint8_t Others = 6;
inline constexpr uint8_t Tools = 7;
inline constexpr uint8_t RectifierDiodes = 8;       // kind 3
inline constexpr uint8_t RectifierBridges = 9;      // kind 3
inline constexpr uint8_t FixedResistors = 10;       // kind 2, notation 0
inline constexpr uint8_t VariableResistors = 11;    // kind 5, notation 0
inline constexpr uint8_t AdjustableResistors = 12;  // kind 5, notation 1
inline constexpr uint8_t AdjustableCapacitors = 13; // kind 5, notation 2
inline constexpr uint8_t ZenerDiodes = 14;          // kind 6
inline constexpr uint8_t FixedCapacitors = 15;      // kind 4, notation 2
inline constexpr uint8_t PolarizedCapacitors = 16;  // kind 4, notation 2
inline constexpr uint8_t Schematics = 17;           // kind 7
