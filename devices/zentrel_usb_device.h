// The common base of the device objects: command and companion links,
// identity, counts and flags, the lighting state and its software preview,
// the lighting thread and the synchronisation readers. Toolkit-free: the page
// is reached through a DeviceView, the main window through DeviceEvents.
//
// Locks, outermost first (devices/lock_order.h checks the order):
//   1. frame lock (ledMutex_, recursive): the LED colour array the lighting
//      thread draws into, the preview and reactive state, the tick counter;
//   2. light data lock (lightDataLock_, recursive): the custom steps and their runner;
//   3. overlay lock (overlayLock_, recursive): the overlay list and its state;
//   4. light state mutex (lightStateMutex_): the light-info record;
//   5. published-frame mutex (publishedMutex_): only the pointer to the last
//      published frame; the frame itself is immutable.
// The view and events gates (CallGate) hold their own mutex only to read or
// swap a pointer. No lock above is held while the view or events are called
// or while a link lock is taken; the link's own order is its command (or
// light) lock, then its I/O lock (link/device_link.h), and the companion
// link's I/O lock guards opening and closing the reader interfaces.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/call_gate.h"
#include "devices/clock.h"
#include "devices/custom_runner.h"
#include "devices/device_events.h"
#include "devices/device_view.h"
#include "devices/key_data.h"
#include "devices/light_library.h"
#include "devices/lock_order.h"
#include "devices/overlay_effects.h"
#include "devices/preview_engine.h"
#include "devices/worker_thread.h"
#include "link/device_identity.h"
#include "link/device_link.h"
#include "profiles/profile_records.h"

class CBasicProfiledata;

inline constexpr size_t kInfoBlockBytes = 34;
inline constexpr uint32_t kLightTickMs = 2;  // one pass of the lighting thread

class CZentrelUSBDevice {
  public:
    explicit CZentrelUSBDevice(Clock& clock = SteadyClock::Instance());
    virtual ~CZentrelUSBDevice();
    CZentrelUSBDevice(const CZentrelUSBDevice&) = delete;
    CZentrelUSBDevice& operator=(const CZentrelUSBDevice&) = delete;

    // ---- links, identity, counts and flags ----
    DeviceLink& CommandLink() { return commandLink_; }
    DeviceLink& CompanionLink() { return companionLink_; }
    bool ThroughReceiver() const { return throughReceiver_; }
    void SetThroughReceiver(bool on) { throughReceiver_ = on; }
    const DeviceIdentity& Identity() const { return identity_; }
    void SetIdentity(const DeviceIdentity& identity);
    int DeviceType() const { return deviceType_; }
    int Role() const { return role_; }
    int Row() const { return row_; }
    void SetRow(int row) { row_ = row; }
    size_t KeyCount() const { return keyCount_; }
    void SetKeyCount(size_t count) { keyCount_ = count; }
    size_t LedCount() const;
    // Resizes the LED colour array and the overlay state, and clears the overlay list.
    void SetLedCount(size_t count);
    bool Wireless() const { return wireless_; }
    void SetWireless(bool on) { wireless_ = on; }
    bool SkipStatus() const { return skipStatus_; }
    void SetSkipStatus(bool on) { skipStatus_ = on && wireless_; }
    std::array<uint8_t, kInfoBlockBytes>& InfoBlock() { return info_; }
    const std::string& FolderName() const { return folderName_; }
    void SetFolderName(const std::string& name) { folderName_ = name; }
    const std::string& LibraryName() const { return libraryName_; }
    void SetLibraryName(const std::string& name) { libraryName_ = name; }
    // Replace the page and the main window's sink (null: none). When they
    // return, no thread calls the previous one any more, so it may be destroyed.
    void SetView(DeviceView* view) { view_.Set(view); }
    void SetEvents(DeviceEvents* events) { events_.Set(events); }

    // The user's folder of this device (created when missing) and the folder of
    // the shipped default data.
    std::string ProfileFolder() const;
    std::string DefaultDataFolder() const;
    // Reads "default_light.json" and the device's library file into the
    // library lists (the device's row of each).
    void LoadLightLibraryFiles();
    // The effect number is played by the custom step runner (a user-defined
    // effect) rather than by one of the device's own effects.
    bool PlaysCustomEffect(uint8_t effect) const;

    // ---- light control (command 28) ----
    void SetLightControl(bool on);
    bool LightControl() const { return lightControl_; }
    int SendEnterLightControl();

    // ---- the operations of every device ----
    void BuildPage();
    // Shows the last published frame on the page while light control is on.
    void ShowLeds();
    void SetLedColour(size_t index, uint32_t argb);
    uint32_t GetLedColour(size_t index) const;
    void ClearReactive();
    void ShowFunctionPage(int pageType);
    int GetPageType() const { return pageType_; }
    int GetLibraryRow() const { return libraryRow_; }
    void BuildOwnPage() {}
    std::array<uint32_t, 4> GetLightState() const;

    // ---- what the device kinds do their own way ----
    virtual int LoadLightSettings() { return 0; }
    virtual void ReadAll() {}
    virtual void ReadActiveProfile() {}
    virtual void ReadStatusBlock() {}
    virtual int IsReachable() { return 1; }
    virtual int LoadSelectedProfile() { return 0; }
    virtual void ApplyToPage() {}
    virtual void OnMacrosChanged() {}
    virtual void RestoreDefaults() {}
    virtual std::vector<int> ListUsedMacros() { return {}; }
    virtual int SendKeyTable(const std::vector<KeyEntry>& keys) {
        (void)keys;
        return 0;
    }
    virtual int SendKeyAssignments() { return 0; }
    virtual int SendMacros() { return 0; }
    // The macro block and then the key table (see KeyDataResult).
    virtual KeyDataResult SendKeyData() { return {}; }
    virtual int SendSettings(int profile, int firstByte) {
        (void)profile;
        (void)firstByte;
        return 0;
    }
    virtual void LoadLibraries() {}
    virtual void SetProfilePaths() {}
    virtual std::string GetProfileText() { return {}; }
    virtual void SaveProfile() {}
    // The profile document of the device (null: the kind keeps none), for the
    // lighting editor's apply path.
    virtual CBasicProfiledata* ProfileData() { return nullptr; }
    // Writes the settings after an edit of the light state (the kind's own
    // rule: which profile slot, and whether its settings are known).
    virtual int SendEditedSettings() { return SendSettings(0, 0); }
    virtual void SetLibraryRow(int row) { libraryRow_ = row; }
    // The light-info record as four values: bytes 0-3, 4-7, 8-11 and 12-13.
    virtual void SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // A kind's own effect steps, run by the lighting pass with the frame locked.
    virtual void EffectStepA() {}
    virtual void EffectStepB() {}
    virtual void EffectStepC() {}

    // The light state as a record, and the frame the preview last drew.
    LightInfo LightState() const;
    void SetLightInfo(const LightInfo& light);
    // The last published frame: an immutable snapshot that the next passes do
    // not touch (the lighting thread draws into its own array).
    std::shared_ptr<const LedFrame> Frame() const;
    // The colour each LED of the published frame is sent as (component × alpha ÷ 256).
    std::vector<Rgb> DeviceColours() const;
    const ReactiveState& Reactive() const { return reactive_; }
    ReactiveState& Reactive() { return reactive_; }

    // ---- overlays, custom steps, library ----
    void SetOverlayList(const std::vector<LightListItem>& items);
    std::vector<LightListItem> OverlayList() const;
    void SetCustomSteps(const std::vector<EffectStep>& steps);
    const LightLibraryLists& Library() const { return library_; }
    LightLibraryLists& Library() { return library_; }

    // ---- the lighting thread ----
    void StartLightingThread();
    void StopLightingThread();
    bool LightingThreadRunning() const { return lightingThread_.Running(); }
    // Someone looks at the frames again (DeviceView::WantsFrames turned true):
    // the lighting thread draws the next frame now instead of after its slow wait.
    void WakeLightingThread() { lightingThread_.Nudge(); }
    // Stops the lighting thread and both readers; every derived destructor calls
    // it first, since the threads run the derived class's operations.
    void StopThreads();
    // `passes` passes of the lighting thread (one tick each) ending at the given
    // time, then the frame published when it changed; and how many passes can go
    // by before one draws something new. Exposed for tests.
    void RunLightingPasses(uint32_t passes, uint64_t nowMs);
    uint32_t PassesUntilChange(uint64_t nowMs);
    // Whether the page draws this device's frames itself while it is shown:
    // the kind's frames go nowhere but to the page (PageMayDrawFrames) and the
    // view takes the work on (DeviceView::DrawsFrames). The lighting thread then
    // stands back, and one wake of the page's own timer computes and shows a
    // frame instead of a wake of each.
    bool PageDrawsFrames() const;
    // For a page that draws the frames (UI thread, while it is shown): the passes
    // due since the last one, the frame published without a repaint request;
    // returns the milliseconds until the next frame is due.
    uint64_t DrawPageFrame();
    // Passes from one step of the current effect to the next (1 for an
    // effect the custom runner plays on every pass).
    uint32_t PassesPerStep() const;

    // ---- synchronised lighting (devices/light_sync.h) ----
    // From the next lighting pass on, every LED shows `colour` instead of the
    // device's own effect; the frame goes out as any other frame does.
    void ShowSyncColour(const LedColour& colour);
    // The device's own effect again, drawn afresh at the next pass.
    void EndSync();
    bool Synchronised() const;

    // ---- synchronisation readers (companion interfaces) ----
    bool StartReader(bool receiver, const std::string& path);
    void StopReader(bool receiver);
    bool ReaderOpen(bool receiver) const;

    // ---- the thread of the device's operations ----
    // The application binds each device to the thread of its work queue; the
    // operations that read or write the device or its files then check that
    // they run there (a Debug build stops when one does not). r730ctl and the
    // tests bind none: any one thread may call.
    void BindToThread(std::thread::id owner) { owner_ = owner; }

  protected:
    // Called first by each such operation.
    void AssertDeviceThread(const char* operation) const;
    // What one table step of the lighting pass draws.
    enum class LightStep : uint8_t {
        Custom,  // not a table effect: the custom step runner, on every pass
        Static,
        Breathing,
        BreathingFourColour,
        Spectrum,
        Flash,
        FlashFourColour,
        Off,
        StepA,
        StepB,
        StepC,
        Own,  // the kind's own step for the effect (RunOwnEffect)
    };

    // The effect and speed the lighting thread plays: the device's light mirror.
    virtual uint8_t MirrorEffect() const { return LightState().selectItem; }
    virtual uint8_t MirrorSpeed() const { return LightState().speed; }
    // Passes between two table steps of an effect at a speed level.
    virtual uint8_t EffectThreshold(uint8_t effect, uint8_t speed) const {
        (void)effect;
        return TicksOf(speed);
    }
    // A kind's own step for an effect its table maps to LightStep::Own (frame locked).
    virtual void RunOwnEffect(uint8_t effect) { (void)effect; }
    // An Own effect whose every step draws the same frame.
    virtual bool OwnEffectSteady(uint8_t effect) const {
        (void)effect;
        return false;
    }
    // Someone outside the page needs the frames (the keyboard's live stream):
    // the lighting thread then draws while no page looks, at most every
    // FrameIntervalMs.
    virtual bool FramesWantedUnseen() const { return false; }
    // The frames go to the page only while nobody else wants them
    // (FramesWantedUnseen): publishing one then sends nothing to the device,
    // so the page may draw them on its own thread (PageDrawsFrames).
    virtual bool PageMayDrawFrames() const { return false; }
    virtual uint64_t FrameIntervalMs() const;
    // A new frame was published (called on the publishing thread, no lock held).
    virtual void OnFramePublished(const std::shared_ptr<const LedFrame>& frame) { (void)frame; }
    // A report from a companion interface; `code` is the first usage of the report.
    virtual void OnCompanionReport(const uint8_t* report, size_t length, uint16_t code,
                                   bool receiver);
    // Light control was switched (after the flag changed, on the caller's thread).
    virtual void OnLightControl(bool on) { (void)on; }
    // The debug text a synchronisation reader writes when it ends.
    virtual const char* ReaderExitText() const;

    // Takes the frame lock (ledMutex_) with its rank checked.
    RankedLock<std::recursive_mutex> LockFrame() const { return {ledMutex_, LockRank::Frame}; }
    void DrawOverlaysLocked(bool reset, uint64_t nowMs);
    CallGate<DeviceView>::Call View() const;
    CallGate<DeviceEvents>::Call Events() const;
    Clock& Time() { return clock_; }

    int deviceType_ = 0;
    int role_ = 0;
    // The LED colour array the lighting thread draws into (frame lock); pages
    // read only what it publishes (Frame).
    mutable std::recursive_mutex ledMutex_;
    LedFrame leds_;
    PreviewState preview_;

    mutable std::recursive_mutex lightDataLock_;  // the custom steps (LockRank::LightData)
    std::vector<EffectStep> customSteps_;
    CustomRunnerState runner_;
    mutable std::recursive_mutex overlayLock_;  // the overlay list (LockRank::Overlay)
    std::vector<LightListItem> overlays_;
    OverlayState overlayState_;

  private:
    // The hooks of the lighting pass. The step each effect index of the light
    // mirror plays (the base: the mouse pad's and the headset's table).
    virtual LightStep EffectTable(uint8_t effect) const;
    // The per-LED overlays are drawn on every pass (keyboard, mouse pad, headset).
    virtual bool OverlaysEveryPass() const { return true; }

    // One pass (one tick) with the frame locked: a table step when the tick
    // counter reaches the speed's ticks, else the custom runner; then the
    // overlays when the kind draws them on every pass.
    void LightingPass(uint64_t nowMs);
    void DoEffectStep(LightStep step);
    uint32_t EffectPassesUntilChange(uint64_t nowMs);
    void RunCustomPass(uint64_t nowMs);
    // Publishes the LED colour array when it differs from the last published
    // frame; the pointer is swapped outside the frame lock.
    void PublishFrame(bool notify);
    // The passes due between the last pass drawn and `nowMs` (at most a few
    // hundred after a stall), then the frame published when it changed.
    void DrawDuePasses(uint64_t nowMs, bool notify);
    void RunPasses(uint32_t passes, uint64_t nowMs);
    // Nothing is drawn now: the next passes start from `nowMs`.
    void SkipPasses(uint64_t nowMs);
    // How long until whoever draws the frames looks again.
    uint64_t NextFrameWaitMs(uint64_t nowMs);
    void LightingThreadMain(StopEvent& stop);
    void ReaderThreadMain(StopEvent& stop, bool receiver);

    Clock& clock_;
    DeviceLink commandLink_;
    DeviceLink companionLink_;
    bool throughReceiver_ = false;
    DeviceIdentity identity_;
    int row_ = 0;
    size_t keyCount_ = 0;
    bool wireless_ = false;
    bool skipStatus_ = false;
    std::array<uint8_t, kInfoBlockBytes> info_{};
    mutable std::mutex lightStateMutex_;
    LightInfo light_;
    std::array<uint8_t, 3> unusedLightBytes_{};
    ReactiveState reactive_;
    std::atomic<bool> lightControl_{false};
    std::string folderName_;
    std::string libraryName_;
    int libraryRow_ = 0;
    int pageType_ = 0;
    LightLibraryLists library_;
    uint8_t tickCounter_ = 0;                    // frame lock
    std::optional<LedColour> syncColour_;        // frame lock: the synchronised colour shown
    bool redraw_ = false;                        // frame lock: the next pass draws a new frame
    uint64_t passNowMs_ = 0;                     // frame lock: the time of the pass being drawn
    uint64_t lastPassMs_ = 0;                    // frame lock: the time of the last pass drawn
    uint64_t drawnGeneration_ = 0;               // frame lock: frames published so far
    std::shared_ptr<const LedFrame> lastDrawn_;  // frame lock: the last frame published
    mutable std::mutex publishedMutex_;
    std::shared_ptr<const LedFrame> published_;  // publishedMutex_
    uint64_t publishedGeneration_ = 0;           // publishedMutex_

    NullDeviceView nullView_;
    DeviceEvents nullEvents_;
    std::atomic<std::thread::id> owner_{};
    CallGate<DeviceView> view_{nullView_};
    CallGate<DeviceEvents> events_{nullEvents_};

    WorkerThread lightingThread_;
    WorkerThread readers_[2];  // cable, receiver
    std::atomic<bool> readerOpen_[2] = {false, false};
};
