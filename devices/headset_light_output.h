// What the headset's LEDs are sent as: the 13 colours of a frame, each
// component × alpha ÷ 256 and at most 247, as twelve 17-byte output reports
// on the headset's interface (report id 0xFF). Groups 0x22 and 0x44 carry the
// same values; selectors 0xAA/0xAD hold red of LEDs 0-6/7-12, 0xAB/0xAE green
// and 0xAC/0xAF blue. Report bytes: id, group, selector, 0, then the values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/keyboard_light_stream.h"
#include "devices/preview_engine.h"

inline constexpr size_t kHeadsetLedCount = 13;
inline constexpr size_t kHeadsetLightReportSize = 17;
inline constexpr size_t kHeadsetLightReportCount = 12;
inline constexpr uint8_t kHeadsetLightReportId = 0xFF;
inline constexpr uint8_t kHeadsetLightMax = 247;  // a component above it is sent as 247
using HeadsetLightReport = std::array<uint8_t, kHeadsetLightReportSize>;
using HeadsetLightReports = std::array<HeadsetLightReport, kHeadsetLightReportCount>;

// The 39 values of a frame: red of LEDs 0-12, then green, then blue. LEDs the
// frame does not have are 0.
LightImage HeadsetLightValues(const LedFrame& frame);

// The twelve reports of the values, in the order they are sent.
HeadsetLightReports MakeHeadsetLightReports(const LightImage& values);
