// The page of the headset: its picture with its 13 LEDs showing the lighting
// preview, the profile bar, the lighting tab and the two sound editors (the
// equaliser with microphone and monitoring, and the voice changer). The page
// owns the audio-control layer the headset uses (the sound card's mixer, or
// the simulated chip of a simulated headset) and follows the card's mixer
// events and the sound cards coming and going.
#pragma once

#include <QSocketNotifier>
#include <QVector>

#include <memory>
#include <vector>

#include "devices/headset_audio.h"
#include "devices/headset_snapshot.h"
#include "devices/zentrel_hs6533_device.h"
#include "shell/settings_page.h"

class CLedDotUI;
class CMagicControlUI;
class CVoice6533ControlUI;
class LedPicture;
class SoundCardMonitor;

class HeadsetPage final : public SettingsPage {
    Q_OBJECT
  public:
    HeadsetPage(DeviceHub& hub, CZentrelHS6533Device& headset, QWidget* parent = nullptr);
    ~HeadsetPage() override;

    CZentrelHS6533Device& Headset() { return headset_; }
    const HeadsetSnapshot& State() const { return state_; }
    LedPicture* Picture() const { return ledPicture_; }
    CVoice6533ControlUI* VoiceEditor() const { return voice_; }
    CMagicControlUI* MagicEditor() const { return magic_; }

  signals:
    // A user equaliser was saved (1), refused as a duplicate (0) or refused (-1).
    void customEqSaved(int result);

  private:
    void DoShowSnapshot(const SnapshotPtr& snapshot) override;
    void DoShowFrame() override;
    bool DoHandleNotify(const Notification& n) override;

    // A sound edit on the headset's queue; `part` says whether the sound
    // system can take it (else it is kept in the profile only).
    void PostSound(const std::string& field, AudioPart part,
                   std::function<int(HeadsetSound&)> edit);
    bool HandleSoundNotify(const Notification& n);
    void SaveCustomEq();
    // The layer chosen for the headset and started on its queue; the mixer's
    // descriptors come back for watching.
    void StartAudio(bool simulated);
    void WatchMixer(const std::vector<int>& fds);
    void MixerEvent();

    CZentrelHS6533Device& headset_;
    QVector<CLedDotUI*> leds_;
    LedPicture* ledPicture_ = nullptr;
    CVoice6533ControlUI* voice_ = nullptr;
    CMagicControlUI* magic_ = nullptr;
    HeadsetSnapshot state_;
    std::unique_ptr<HeadsetAudio> audio_;
    bool alsa_ = false;
    bool audioStarted_ = false;
    std::unique_ptr<SoundCardMonitor> cards_;
    QSocketNotifier* cardNotifier_ = nullptr;
    std::vector<QSocketNotifier*> mixerNotifiers_;
};
