// Synchronised lighting: the devices whose synchronise option is on show one
// common effect in step.
//
// Design. The common effect and its parameters (brightness, speed, direction,
// multi-colour flag, colour) are those of the leader: the first synchronised
// mouse or keyboard, in the order the devices joined, whose command link is
// open. One thread keeps the only preview state of that effect (phase,
// colour index, flash on/off) and advances it on a shared phase clock: step
// n is due at epoch + n × interval, the epoch being the moment the leader's
// light was taken. The five common effects colour every LED alike, so a step
// is one colour; it goes to every member, whose own lighting pass then draws
// it in place of the device's own effect and sends it out as any other frame
// (devices/zentrel_usb_device.h). A device that joins late shows the current
// step at once, so all members show the same colour at the same moment,
// whenever each started. The interval is the ticks per frame of the leader's
// speed level for breathing and spectrum, the flash period for flash; static
// and off have a single step. Without a leader, or when the leader's effect
// has no common effect, the members show their own effects.
//
// The thread sleeps until the next step is due or until something changes
// (condition variable with a deadline); with a single-step effect it sleeps
// until something changes; it ends by itself when no device is synchronised
// and starts again when one joins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "devices/clock.h"
#include "devices/light_layout.h"
#include "devices/preview_engine.h"

class CZentrelUSBDevice;

class LightSync {
  public:
    // Without its own thread (`ownThread` false) the caller runs the rounds
    // with RunDue, at the times of its clock (tests).
    explicit LightSync(Clock& clock = SteadyClock::Instance(), bool ownThread = true);
    ~LightSync();  // Stop, then waits for the thread
    LightSync(const LightSync&) = delete;
    LightSync& operator=(const LightSync&) = delete;

    // The device's synchronise option; any thread. A device that leaves shows
    // its own effect again. Devices must stay alive while they are members.
    void SetMember(CZentrelUSBDevice& device, bool on);
    bool IsMember(const CZentrelUSBDevice& device) const;
    // A member's light state or link changed: the thread looks again.
    void Changed();
    // Ends the thread, waiting up to timeoutMs; true when it has ended. Members
    // stay members but nothing is stepped any more (shut-down).
    bool Stop(int timeoutMs = 1000);
    bool ThreadRunning() const;

    // One round at the clock's time: members that left get their own effect
    // back, the steps due are taken and the current colour goes to every
    // member. The milliseconds until the next step; none when nothing is due
    // until something changes.
    std::optional<uint64_t> RunDue();
    // The colour of the current step (none while nothing is synchronised).
    std::optional<LedColour> Colour() const;
    // Rounds run so far (tests: a sleeping thread runs none).
    uint64_t Rounds() const { return rounds_; }

  private:
    struct Effect {
        CommonEffect common = CommonEffect::Off;
        LightInfo light;
        bool operator==(const Effect& o) const;
    };
    static uint64_t IntervalMs(const Effect& effect);
    void TakeStep(uint64_t stepMs);
    void ThreadMain();

    Clock& clock_;
    const bool ownThread_;

    mutable std::mutex mutex_;  // the member lists and the thread's flags
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::vector<CZentrelUSBDevice*> members_;
    std::vector<CZentrelUSBDevice*> leaving_;
    bool changed_ = false;
    bool stop_ = false;
    bool running_ = false;
    std::thread thread_;

    std::mutex roundMutex_;  // one round at a time; the step state below
    std::optional<Effect> effect_;
    uint64_t epochMs_ = 0;
    uint64_t stepsTaken_ = 0;
    PreviewState state_;
    LedFrame frame_ = LedFrame(1);
    mutable std::mutex colourMutex_;
    std::optional<LedColour> colour_;  // colourMutex_
    std::atomic<uint64_t> rounds_{0};
};
