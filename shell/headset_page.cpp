/*
 * Builds the headset page and connects its sound editors to the headset's audio. The constructor
 * shows only the lighting, sound and voice tabs and places the two sound editors in scroll areas.
 * The first valid snapshot chooses the audio layer, either the simulated chip or the Linux mixer,
 * and starts it on the headset's queue. The mixer's descriptors are then handed back to the UI
 * thread for socket notifiers to watch. Sound notifications become edits posted through PostSound,
 * which decides from the last snapshot whether the sound system can take them.
 */
#include "shell/headset_page.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QSlider>

#include "audio/headset_card.h"
#include "audio/linux_headset_audio.h"
#include "audio/sim_headset_audio.h"
#include "devices/device_kind.h"
#include "editors/magic_control.h"
#include "editors/voice6533_control.h"
#include "profiles/feature_tabs.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/led_dot.h"
#include "shell/led_picture.h"
#include "shell/message_window.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

namespace {

// Tab numbers start at 1, while function pages start at 0, so the sound tab 6 fills
// "function_page_5".
constexpr int kLightingTab = 1;
constexpr int kSoundTab = 6;
constexpr int kVoiceTab = 7;

QString Text(const QString& id) {
    return AppLanguage().Text(id);
}

// Loads an editor's layout into function page `page` of the page.
QWidget* LoadEditorLayout(QWidget* content, int page, const char* file) {
    // With page 5 this looks up "function_page_5"; if there is no such slot, nullptr comes back
    // and no layout is loaded.
    auto* slot = FindControl<QWidget>(content, QString("function_page_%1").arg(page));
    if (!slot)
        return nullptr;
    QWidget* layout = LoadLayout(file, slot);
    if (layout)
        AppLanguage().Translate(layout);
    return layout;
}

// The editor scrolls below the picture instead of squeezing.
void AddToPage(QWidget* content, int page, QWidget* editor) {
    auto* slot = FindControl<QWidget>(content, QString("function_page_%1").arg(page));
    if (!slot || !editor)
        return;
    auto* scroll = new QScrollArea(slot);
    scroll->setObjectName(QString("sound_editor_scroll_%1").arg(page));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    editor->setAutoFillBackground(false);
    scroll->setWidget(editor);
    // An existing box layout of the slot is reused; otherwise a vertical one is made, and stretch
    // 1 lets the scroll area take the slot's spare height.
    auto* box = qobject_cast<QBoxLayout*>(slot->layout());
    if (!box)
        box = new QVBoxLayout(slot);
    box->addWidget(scroll, 1);
}

}  // namespace

HeadsetPage::HeadsetPage(DeviceHub& hub, CZentrelHS6533Device& headset, QWidget* parent)
    : SettingsPage(hub, headset, "headset_page.ui", parent), headset_(headset) {
    SetHintId("headset_tishi_info");
    // One dot is looked up per LED of the headset kind, named "light_0", "light_1" and so on, in
    // index order for the picture.
    for (int i = 0; i < RowOf(DeviceKind::Headset).LedCount(); ++i)
        leds_.push_back(FindControl<CLedDotUI>(Content(), QString("light_%1").arg(i)));
    ledPicture_ =
        new LedPicture(FindControl<QWidget>(Content(), "hs6533_device_key_light"), leds_, this);
    // Lighting and the two sound editors.
    for (int tab = 1; tab <= kFeatureTabCount; ++tab)
        if (auto* option =
                FindControl<QWidget>(Content(), kFeatureTabNames[static_cast<size_t>(tab - 1)]))
            option->setVisible(tab == kLightingTab || tab == kSoundTab || tab == kVoiceTab);
    BuildLightPanel();
    voice_ = new CVoice6533ControlUI(
        LoadEditorLayout(Content(), kSoundTab - 1, "voice6533_control.ui"), Text, nullptr);
    voice_->setObjectName("Voice6533Control");
    AddToPage(Content(), kSoundTab - 1, voice_);
    magic_ = new CMagicControlUI(LoadEditorLayout(Content(), kVoiceTab - 1, "magic_control.ui"),
                                 Text, nullptr);
    magic_->setObjectName("MagicControl");
    AddToPage(Content(), kVoiceTab - 1, magic_);
    SelectFeatureTab(kLightingTab);
}

HeadsetPage::~HeadsetPage() = default;

void HeadsetPage::StartAudio(bool simulated) {
    // A simulated headset has a simulated chip; a real one its sound card.
    audioStarted_ = true;
    // Each simulated start makes a new simulated layer, whereas the real layer and its card
    // monitor are made only once, guarded by alsa_.
    if (simulated) {
        audio_ = std::make_unique<SimHeadsetAudio>();
    } else if (!alsa_) {
        audio_ = std::make_unique<LinuxHeadsetAudio>();
        alsa_ = true;
        cards_ = std::make_unique<SoundCardMonitor>();
        // The card monitor is watched only when it has a valid descriptor; otherwise card changes
        // go unnoticed.
        if (cards_->Fd() >= 0) {
            cardNotifier_ = new QSocketNotifier(cards_->Fd(), QSocketNotifier::Read, this);
            // A card change calls StartAudio(false) again; since alsa_ is already true, the same
            // layer is reused, and only the queue work that sets and starts it runs again.
            connect(cardNotifier_, &QSocketNotifier::activated, this, [this] {
                // A card came or went: the layer looks for the headset's again.
                if (cards_->Drain())
                    StartAudio(false);
            });
        }
    }
    CZentrelHS6533Device* device = &headset_;
    HeadsetAudio* audio = audio_.get();
    const bool alsa = alsa_;
    HeadsetPage* page = this;
    DeviceHub* hub = &Hub();
    // The page outlives the device work: the queues stop before the window goes.
    Hub().Post(
        device,
        [device, audio, alsa, page, hub] {
            device->SetAudio(audio);
            device->StartAudio();
            hub->PublishSnapshot(device);
            std::vector<int> fds;
            // Only the Linux layer has event descriptors, so a simulated start passes an empty
            // list, and WatchMixer then removes every notifier.
            if (alsa)
                fds = static_cast<LinuxHeadsetAudio*>(audio)->EventFds();
            // The notifiers are made back on the UI thread, as children of the page.
            RunOnUi(page, [page, fds] { page->WatchMixer(fds); });
        },
        "start audio");
}

void HeadsetPage::WatchMixer(const std::vector<int>& fds) {
    // Every call replaces the whole set, because a restarted layer may hand back different
    // descriptors.
    for (QSocketNotifier* n : mixerNotifiers_)
        delete n;
    mixerNotifiers_.clear();
    for (int fd : fds) {
        auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(n, &QSocketNotifier::activated, this, [this] { MixerEvent(); });
        mixerNotifiers_.push_back(n);
    }
}

// Another mixer changed the card: the events are taken on the headset's queue
// (where the layer lives), the state read again; the notifiers wait meanwhile.
void HeadsetPage::MixerEvent() {
    // Disabling them keeps a pending read from firing again and again before the queue drains it;
    // the fresh, enabled notifiers from WatchMixer take over afterwards.
    for (QSocketNotifier* n : mixerNotifiers_)
        n->setEnabled(false);
    CZentrelHS6533Device* device = &headset_;
    auto* audio = static_cast<LinuxHeadsetAudio*>(audio_.get());
    HeadsetPage* page = this;
    DeviceHub* hub = &Hub();
    Hub().Post(
        device,
        [device, audio, page, hub] {
            // A new snapshot is published only when HandleEvents reports a change, yet the
            // descriptors are always handed back, so watching resumes either way.
            if (audio->HandleEvents()) {
                device->Sound().Reread();
                hub->PublishSnapshot(device);
            }
            std::vector<int> fds = audio->EventFds();
            RunOnUi(page, [page, fds] { page->WatchMixer(fds); });
        },
        "mixer events");
}

void HeadsetPage::DoShowSnapshot(const SnapshotPtr& snapshot) {
    // The copy kept in state_ is what PostSound checks against later.
    state_ = static_cast<const HeadsetSnapshot&>(*snapshot);
    // Once the headset's link is open: its sound, through the layer that fits it.
    if (!audioStarted_ && state_.valid)
        StartAudio(state_.simulated);
    voice_->ShowState(state_.sound);
    magic_->ShowState(state_.sound);
    RefreshLightPanel();
    DoShowFrame();
}

void HeadsetPage::DoShowFrame() {
    ledPicture_->Show(headset_.Frame());
}

bool HeadsetPage::DoHandleNotify(const Notification& n) {
    return HandleBarNotify(n) || HandleLightNotify(n) || HandleSoundNotify(n);
}

void HeadsetPage::PostSound(const std::string& field, AudioPart part,
                            std::function<int(HeadsetSound&)> edit) {
    // What the last snapshot said (the layer itself belongs to the headset's queue).
    const HeadsetSoundState& sound = state_.sound;
    // The equaliser's reason is the default: for example, AudioPart::Microphone uses whyMic, and
    // both VoiceChanger and Surround share whyVoice.
    std::string why = sound.whyEq;
    if (part == AudioPart::Microphone)
        why = sound.whyMic;
    else if (part == AudioPart::Monitoring)
        why = sound.whyMonitor;
    else if (part == AudioPart::VoiceChanger || part == AudioPart::Surround)
        why = sound.whyVoice;
    // The edit is available only with a layer, a started sound state and an empty reason for that
    // part.
    const bool available = audio_ && sound.started && why.empty();
    CZentrelHS6533Device* device = &headset_;
    PostEdit(
        field,
        [device, edit = std::move(edit)] {
            DeviceCommit c;
            c.saved = 0;  // the sound model saves the profile with every edit
            // It counts as sent only when the edit returns kAudioOk.
            c.sent = edit(device->Sound()) == kAudioOk ? 1 : 0;
            return c;
        },
        available);
}

bool HeadsetPage::HandleSoundNotify(const Notification& n) {
    // Options arrive as either "click" or "selectchanged", and both are taken as a press.
    const bool pressed = n.type == "click" || n.type == "selectchanged";
    const int index = NameIndex(n.name);
    auto* slider = qobject_cast<QSlider*>(n.sender.data());
    // An index below 1 is not a valid option, and the notification falls through to the later
    // checks.
    if (pressed && n.name.startsWith("6533_eq_option_") && index >= 1) {
        PostSound("eq type", AudioPart::Equaliser,
                  [index](HeadsetSound& s) { return s.SelectEqType(index); });
        return true;
    }
    if (n.type == "valuechanged" && n.name.startsWith("6533_eq_hz_slider_") && slider) {
        const int gain = slider->value();
        // The editor shows the new gain at once, before the queue applies it.
        voice_->SetBand(index, gain);
        PostSound("band " + std::to_string(index), AudioPart::Equaliser,
                  [index, gain](HeadsetSound& s) { return s.MoveBand(index, gain); });
        return true;
    }
    if (n.type == "itemselect" && n.name == "custom_eq_name_combo") {
        // The index is read before the new-name field is cleared.
        const int selected = voice_->SelectedCustom();
        voice_->SetNewName({});
        PostSound("user eq", AudioPart::Equaliser,
                  [selected](HeadsetSound& s) { return s.SelectCustomEq(selected); });
        return true;
    }
    if (n.type == "click" && n.name == "hs_EQ_btn_save") {
        SaveCustomEq();
        return true;
    }
    if (n.type == "click" && n.name == "hs_EQ_btn_delete") {
        PostEdit(
            "user eq delete",
            [device = &headset_] {
                device->Sound().DeleteCustomEq();
                return DeviceCommit{0, 1};
            },
            false);
        return true;
    }
    if (pressed && n.name == "6533_MicIn_option") {
        PostSound("mic on", AudioPart::Microphone, [](HeadsetSound& s) { return s.ToggleMic(); });
        return true;
    }
    if (pressed && n.name == "6533_MicMoniter_option") {
        PostSound("monitor on", AudioPart::Monitoring,
                  [](HeadsetSound& s) { return s.ToggleMonitor(); });
        return true;
    }
    if (n.type == "valuechanged" && n.name == "6533_MicIn_slider" && slider) {
        const int level = slider->value();
        PostSound("mic level", AudioPart::Microphone,
                  [level](HeadsetSound& s) { return s.SetMicLevel(level); });
        return true;
    }
    if (n.type == "valuechanged" && n.name == "6533_MicMoniter_slider" && slider) {
        const int level = slider->value();
        PostSound("monitor level", AudioPart::Monitoring,
                  [level](HeadsetSound& s) { return s.SetMonitorLevel(level); });
        return true;
    }
    if (pressed && n.name == "magic_enable_option") {
        PostSound("voice on", AudioPart::VoiceChanger,
                  [](HeadsetSound& s) { return s.ToggleMagic(); });
        return true;
    }
    if (pressed && n.name.startsWith("magic_option_") && index >= 1) {
        PostSound("voice", AudioPart::VoiceChanger,
                  [index](HeadsetSound& s) { return s.SelectVoice(index); });
        return true;
    }
    // False lets DoHandleNotify's chain end with nothing taken.
    return false;
}

void HeadsetPage::SaveCustomEq() {
    // The typed name is trimmed before it is saved.
    const std::wstring name = voice_->GetNewName().trimmed().toStdWString();
    CZentrelHS6533Device* device = &headset_;
    HeadsetPage* page = this;
    DeviceHub* hub = &Hub();
    Hub().Post(
        device,
        [device, name, page, hub] {
            // The snapshot is published whatever the result, so the editor's list follows the
            // model.
            const int result = device->Sound().SaveCustomEq(name);
            hub->PublishSnapshot(device);
            RunOnUi(page, [page, result] {
                // Only a duplicate shows a message, but customEqSaved is emitted for every result.
                if (result == kCustomEqDuplicate)
                    ShowMessageWindow(page->window(), QString(), "message_text_5", 96, true, 0);
                emit page->customEqSaved(result);
            });
        },
        "user eq save");
}
