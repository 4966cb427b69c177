// Lighting switched by game events ("Game_Start", "Game_End", "Game_Kill",
// "Game_Death"): w says what changes, v carries the values; five seconds
// after the last event the effect shown before comes back.
#pragma once

#include <cstdint>
#include <optional>

#include "profiles/profile_records.h"

class CZentrelUSBDevice;

inline constexpr uint64_t kGameLightReturnMs = 5000;

// The names the events arrive under.
bool IsGameEventName(const char* name);

// The light state after an event: w 0 keeps the effect in "OldLedmode" (one
// outside 1-20 as 1) and takes "SelectItem", "Light", "Speed" and "Fx" from
// the four bytes of v, low byte first; w 1 and 2 take only "SelectItem" from
// the low byte. Other values of w change nothing (none).
std::optional<LightInfo> GameEventLight(const LightInfo& light, int32_t w, uint32_t v);
// The light state when the event's time is up: "SelectItem" from "OldLedmode".
LightInfo GameReturnLight(const LightInfo& light);

// On the device's thread: the event's light stored, saved, reloaded and
// written. False when nothing changed (w outside 0-2, or no profile).
bool ApplyGameEvent(CZentrelUSBDevice& device, int32_t w, uint32_t v);
// On the device's thread: the previous effect back, the same way.
bool ApplyGameReturn(CZentrelUSBDevice& device);

// When the previous effect is due back: every event (also one that changes
// nothing) starts the wait again.
class GameLightReturn {
  public:
    void Start(uint64_t nowMs) { dueMs_ = nowMs + kGameLightReturnMs; }
    bool Pending() const { return dueMs_.has_value(); }
    uint64_t RemainingMs(uint64_t nowMs) const;
    // True once when the wait is over.
    bool TakeDue(uint64_t nowMs);

  private:
    std::optional<uint64_t> dueMs_;
};
