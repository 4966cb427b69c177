/*
 * Runs synchronised lighting rounds for the member devices. A round (RunDue) copies the member
 * lists under mutex_ and returns leaving devices to their own effect. It then takes the leader's
 * light, restarts the phase clock when that effect changed, takes each step that is due and hands
 * the colour to every member. ThreadMain repeats rounds, sleeping on wake_ for the returned delay
 * or until SetMember, Changed or Stop sets a flag. It ends when no device is a member or leaving.
 * roundMutex_ keeps rounds apart and guards the step state; colourMutex_ guards only the published
 * colour.
 */
#include "devices/light_sync.h"

#include <algorithm>
#include <chrono>

#include "devices/device_kind.h"
#include "devices/light_tables.h"
#include "devices/zentrel_usb_device.h"
#include "link/debug_trace.h"

namespace {

// Steps taken at once when the thread was held up; beyond them the phase
// jumps to the clock's (a long stall shows no burst of old steps).
constexpr uint64_t kMaxCatchUpSteps = 1000;

bool CanLead(const CZentrelUSBDevice& device) {
    // Only a mouse or keyboard whose command link is open can lead.
    const DeviceKind kind = KindOf(device).kind;
    return (kind == DeviceKind::Mouse || kind == DeviceKind::Keyboard) &&
           const_cast<CZentrelUSBDevice&>(device).CommandLink().Opened();
}

}  // namespace

bool LightSync::Effect::operator==(const Effect& o) const {
    // LightInfo fields not compared here do not count as a change, so altering them keeps the
    // current phase clock running.
    return common == o.common && light.light == o.light.light && light.speed == o.light.speed &&
           light.fx == o.light.fx && light.multiColor == o.light.multiColor &&
           light.red == o.light.red && light.green == o.light.green && light.blue == o.light.blue;
}

LightSync::LightSync(Clock& clock, bool ownThread) : clock_(clock), ownThread_(ownThread) {}

LightSync::~LightSync() {
    Stop();
    if (thread_.joinable())
        thread_.join();
}

void LightSync::SetMember(CZentrelUSBDevice& device, bool on) {
    std::lock_guard lock(mutex_);
    const auto it = std::find(members_.begin(), members_.end(), &device);
    // A repeated join or a leave by a non-member changes nothing and wakes nobody.
    if (on == (it != members_.end()))
        return;
    if (on) {
        members_.push_back(&device);
        // A device that rejoins before a round has ended its synchronisation is dropped from
        // leaving_, so it is not sent EndSync.
        leaving_.erase(std::remove(leaving_.begin(), leaving_.end(), &device), leaving_.end());
    } else {
        members_.erase(it);
        leaving_.push_back(&device);
    }
    changed_ = true;
    wake_.notify_all();
    // The thread is started only on a join, with an own thread, before Stop, and when no thread is
    // already running.
    if (!ownThread_ || stop_ || running_ || !on)
        return;
    // The thread of an earlier run has ended (or is about to return).
    if (thread_.joinable())
        thread_.join();
    // running_ is set under mutex_ before the thread exists, so a second join starts no second
    // thread and Stop waits for this one.
    running_ = true;
    thread_ = std::thread([this] { ThreadMain(); });
}

bool LightSync::IsMember(const CZentrelUSBDevice& device) const {
    std::lock_guard lock(mutex_);
    return std::find(members_.begin(), members_.end(), &device) != members_.end();
}

void LightSync::Changed() {
    std::lock_guard lock(mutex_);
    changed_ = true;
    wake_.notify_all();
}

bool LightSync::Stop(int timeoutMs) {
    // If no thread ever ran, running_ is already false and this returns true at once. stop_ stays
    // set, so later joins start no thread.
    std::unique_lock lock(mutex_);
    stop_ = true;
    wake_.notify_all();
    const bool ended =
        ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !running_; });
    if (!ended)
        DebugTrace("light synchronisation: the thread did not end in time");
    return ended;
}

bool LightSync::ThreadRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::optional<LedColour> LightSync::Colour() const {
    std::lock_guard lock(colourMutex_);
    return colour_;
}

uint64_t LightSync::IntervalMs(const Effect& effect) {
    // Speed levels above 4 count as 4. For example, breathing at speed 2 takes 18 ticks per frame,
    // giving 18 × kLightTickMs.
    switch (effect.common) {
        case CommonEffect::Breathing:
        case CommonEffect::Spectrum:
            return uint64_t{TicksOf(effect.light.speed)} * kLightTickMs;
        case CommonEffect::Flash:
            return FlashPeriodMs(effect.light.speed);
        case CommonEffect::Static:
        case CommonEffect::Off:
            return 0;
    }
    return 0;
}

// stepMs is the step's own time on the phase clock, not the current time; only flash uses it.
void LightSync::TakeStep(uint64_t stepMs) {
    const LightInfo& light = effect_->light;
    switch (effect_->common) {
        case CommonEffect::Breathing:
            StepBreathing(state_, light, frame_);
            break;
        case CommonEffect::Static:
            StepStatic(light, frame_);
            break;
        case CommonEffect::Flash:
            StepFlash(state_, light, frame_, stepMs);
            break;
        case CommonEffect::Spectrum:
            StepSpectrum(state_, light, frame_);
            break;
        case CommonEffect::Off:
            StepOff(frame_);
            break;
    }
}

std::optional<uint64_t> LightSync::RunDue() {
    std::lock_guard oneRound(roundMutex_);
    ++rounds_;
    std::vector<CZentrelUSBDevice*> members, leaving;
    {
        std::lock_guard lock(mutex_);
        members = members_;
        // Swapping empties leaving_, so each leaving device gets EndSync in exactly one round.
        leaving.swap(leaving_);
    }
    for (CZentrelUSBDevice* device : leaving)
        device->EndSync();

    std::optional<Effect> effect;
    const auto leader = std::find_if(members.begin(), members.end(),
                                     [](const CZentrelUSBDevice* d) { return CanLead(*d); });
    if (leader != members.end()) {
        const LightInfo light = (*leader)->LightState();
        if (auto common = CommonEffectOf(LightPanelType(KindOf(**leader).kind), light.selectItem))
            effect = Effect{*common, light};
    }
    // Clearing effect_ makes the next effect start from a fresh epoch. Every member then goes back
    // to its own effect.
    if (!effect) {
        effect_.reset();
        {
            std::lock_guard lock(colourMutex_);
            colour_.reset();
        }
        for (CZentrelUSBDevice* device : members)
            device->EndSync();
        return std::nullopt;
    }

    const uint64_t now = clock_.NowMs();
    if (!effect_ || !(*effect_ == *effect)) {
        // A new effect starts its phase clock now.
        effect_ = effect;
        epochMs_ = now;
        stepsTaken_ = 0;
        // The preview state is reset so the new effect starts from its first phase.
        state_ = {};
    }
    const uint64_t interval = IntervalMs(*effect_);
    const uint64_t elapsed = now > epochMs_ ? now - epochMs_ : 0;
    // Step 0 is due at the epoch. With interval 100 and 250 ms elapsed, due is 3 (steps 0, 1 and
    // 2). A single-step effect has due 1.
    const uint64_t due = interval ? elapsed / interval + 1 : 1;
    // If 5000 steps are due and 10 were taken, stepsTaken_ jumps to 4000, and only the last 1000
    // are drawn.
    if (due > stepsTaken_ + kMaxCatchUpSteps)
        stepsTaken_ = due - kMaxCatchUpSteps;
    for (; stepsTaken_ < due; ++stepsTaken_)
        TakeStep(epochMs_ + stepsTaken_ * interval);
    // frame_ holds one LED because every common effect colours all LEDs alike.
    const LedColour colour = frame_[0];
    {
        std::lock_guard lock(colourMutex_);
        colour_ = colour;
    }
    for (CZentrelUSBDevice* device : members)
        device->ShowSyncColour(colour);
    if (!interval)
        return std::nullopt;
    // This gives the time until step stepsTaken_. With epoch 0, interval 100 and now 250, three
    // steps were taken, the next is at 300, and 50 is returned. The max covers a clock that reads
    // before the epoch.
    return epochMs_ + stepsTaken_ * interval - std::max(now, epochMs_);
}

void LightSync::ThreadMain() {
    // mutex_ is released during RunDue so membership calls do not wait on a round. changed_ is
    // cleared before each round, so a change made during the round triggers another round at once.
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_)
            break;
        changed_ = false;
        lock.unlock();
        const std::optional<uint64_t> wait = RunDue();
        lock.lock();
        if (stop_)
            break;
        if (members_.empty() && leaving_.empty())
            break;  // nobody is synchronised: the thread ends until one joins
        if (changed_)
            continue;
        const auto woken = [this] { return stop_ || changed_; };
        if (wait)
            wake_.wait_for(lock, std::chrono::milliseconds(*wait), woken);
        else
            wake_.wait(lock, woken);
    }
    DebugTrace("同步灯光线程设定退出");
    // running_ is cleared under mutex_ before ended_ is notified, so Stop's predicate sees it. A
    // later join then joins this finished thread before starting a new one.
    running_ = false;
    ended_.notify_all();
}
