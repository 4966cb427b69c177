// The music lighting: the music window over the user's "AudioFile.json", its
// button on the keyboard page and the profile reset; the audio companion
// started by the application on a private session bus; and the whole stack
// on a headless PipeWire: a tone played into the default sink reaches the
// simulated keyboard in music mode 2 as key waves, silence does not.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_analysis.h"
#include "devices/light_apply.h"
#include "devices/zentrel_keyboard_device.h"
#include "link/debug_trace.h"
#include "profiles/json_file_util.h"
#include "shell/audio_companion.h"
#include "shell/bus_backend.h"
#include "shell/dbus_service.h"
#include "shell/device_actions.h"
#include "shell/device_hub.h"
#include "shell/device_profile_bar.h"
#include "shell/keyboard_page.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/music_lighting.h"
#include "shell/music_wnd.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/private_bus.h"
#include "tests/shell/shell_test_support.h"

namespace {

constexpr char kBusConnection[] = "r730-music-bus";

std::string ShippedAudioFile() {
    return (SkinFolder() + "../DefaultData/AudioFile.json").toStdString();
}

// A user file whose style k has the colour levels k, k+1 and k+2 (style 0
// with green 0), named "s0" … "s3", style 1 selected.
void WriteUserFile(const std::string& path) {
    Json::Value info(Json::objectValue);
    info["nAudioStyle"] = 1;
    for (int k = 0; k < 4; ++k) {
        info["nStyleName" + std::to_string(k + 1)] = "s" + std::to_string(k);
        info["nStyleR" + std::to_string(k)] = k;
        info["nStyleG" + std::to_string(k)] = k == 0 ? 0 : k + 1;
        info["nStyleB" + std::to_string(k)] = k + 2;
    }
    Json::Value file(Json::objectValue);
    file["Device"]["AudioLightInfo"] = info;
    file["Device"]["Other"] = "kept";
    ASSERT_EQ(CJsonFileUtil::WriteJsonFile(path, file), 0);
}

std::string FileText(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

int SliderValue(QWidget* root, const char* name) {
    auto* s = FindControl<QSlider>(root, name);
    return s ? s->value() : -1;
}

class MusicLightingTest : public testing::Test {
  protected:
    void SetUp() override {
        Language& language = AppLanguage();
        language.LoadTable(SkinFolder() + "../DefaultData/Language.config");
        language.Apply(0, SkinFolder());
        userFile_ = folder_.Path() + "/AudioFile.json";
        hub_ = std::make_unique<DeviceHub>();
        MainWindowOptions options;
        options.allowTray = false;
        window_ = std::make_unique<CMainWnd>(*hub_, options);
    }
    void TearDown() override {
        hub_->Stop();
        music_.reset();
        companion_.reset();
        service_.reset();
        if (bus_)
            QDBusConnection::disconnectFromBus(kBusConnection);
        backend_.reset();
        actions_.reset();
        window_.reset();
        hub_.reset();
        if (world_)
            world_->UnplugAll();
        bus_.reset();
    }
    void MakeMusic() {
        music_ = std::make_unique<MusicLighting>(*hub_, window_.get(), companion_.get(),
                                                 ShippedAudioFile(), userFile_);
        music_->Load();
    }
    // The application's bus service on a private bus, with the companion
    // driver using `program`; false without dbus-daemon.
    bool StartBus(const QString& program) {
        bus_ = std::make_unique<PrivateBus>();
        if (!bus_->Running())
            return false;
        actions_ = std::make_unique<DeviceActions>(*hub_, *window_);
        backend_ = std::make_unique<AppBusBackend>(*hub_, *actions_);
        service_ = std::make_unique<AppBusService>(*backend_);
        const QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(bus_->Address()), kBusConnection);
        EXPECT_TRUE(service_->Register(connection));
        companion_ = std::make_unique<AudioCompanion>(connection, program);
        return service_->Registered();
    }
    void StartKeyboard() {
        std::vector<SimDeviceSpec> specs;
        std::string error;
        ASSERT_TRUE(ParseSimulateList("keyboard", specs, error)) << error;
        world_ = std::make_unique<SimWorld>(std::move(specs));
        ASSERT_TRUE(world_->PlugAll());
        hub_->Start();
        ASSERT_TRUE(WaitFor(
            [&] {
                keyboard_ = dynamic_cast<CZentrelKeyboardDevice*>(window_->Current());
                auto* page =
                    keyboard_ ? dynamic_cast<KeyboardPage*>(window_->PageOf(keyboard_)) : nullptr;
                return page && page->State().valid;
            },
            8000));
    }
    KeyboardPage* Page() const { return dynamic_cast<KeyboardPage*>(window_->PageOf(keyboard_)); }
    // The keyboard shows `effect` in music mode `mode`, background black and
    // foreground red; the page (and the companion driver) learn of it.
    void ShowEffect(int effect, uint8_t mode) {
        ASSERT_TRUE(hub_->RunAndWait(keyboard_, [&] {
            AudioLightInfo audio = keyboard_->AudioLight();
            audio.audioMode = mode;
            audio.bkColorR = audio.bkColorG = audio.bkColorB = 0;
            audio.fgColorR = 255;
            audio.fgColorG = audio.fgColorB = 0;
            audio.sevenColorFlags = 0;
            audio.colorTypeFlags = 1;
            keyboard_->SetAudioLight(audio);
            LightInfo light = keyboard_->LightState();
            light.selectItem = static_cast<uint8_t>(effect);
            light.light = 4;
            EXPECT_TRUE(ApplyLightInfo(*keyboard_, light).ok());
        }));
        hub_->RequestSnapshot(keyboard_);
    }
    // LEDs of the keyboard's frame that are not black.
    int LitLeds() const {
        const auto frame = keyboard_->Frame();
        int lit = 0;
        if (frame)
            for (const auto& led : *frame)
                lit += (led.red | led.green | led.blue) != 0;
        return lit;
    }

    TempDir folder_;
    std::string userFile_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<SimWorld> world_;
    std::unique_ptr<DeviceHub> hub_;
    std::unique_ptr<CMainWnd> window_;
    std::unique_ptr<DeviceActions> actions_;
    std::unique_ptr<AppBusBackend> backend_;
    std::unique_ptr<AppBusService> service_;
    std::unique_ptr<AudioCompanion> companion_;
    std::unique_ptr<MusicLighting> music_;
    CZentrelKeyboardDevice* keyboard_ = nullptr;
};

TEST_F(MusicLightingTest, TheWindowShowsEachTabsStyleAndOnlyOkKeepsTheEdits) {
    WriteUserFile(userFile_);
    MakeMusic();
    const AudioStyleSet before = music_->Settings().Current();
    const std::string fileBefore = FileText(userFile_);

    music_->OpenMusicWindow();
    MusicWnd* wnd = music_->Window();
    ASSERT_TRUE(wnd);
    music_->OpenMusicWindow();  // one at a time
    EXPECT_EQ(music_->Window(), wnd);
    QWidget* root = wnd->Content();
    EXPECT_TRUE(FindControl<QAbstractButton>(root, "audio_select_tab2")->isChecked());
    EXPECT_EQ(SliderValue(root, "audio_g_slider"), 2);
    // Tab 4 shows style 3's own colour.
    FindControl<QAbstractButton>(root, "audio_select_tab4")->click();
    EXPECT_EQ(SliderValue(root, "audio_r_slider"), 3);
    EXPECT_EQ(SliderValue(root, "audio_g_slider"), 4);
    EXPECT_EQ(SliderValue(root, "audio_b_slider"), 5);
    FindControl<QSlider>(root, "audio_r_slider")->setValue(9);
    EXPECT_EQ(wnd->Set().colours[9], 9);
    // Closing discards: the file and the set in force stay as they were.
    FindControl<QAbstractButton>(root, "closebtn")->click();
    ASSERT_TRUE(WaitFor([&] { return music_->Window() == nullptr; }));
    EXPECT_EQ(FileText(userFile_), fileBefore);
    EXPECT_EQ(music_->Settings().Current(), before);

    // An emptied name field takes its row's default name, which OK saves. The
    // window shows it in its language; the file keeps the shipped name, so the
    // other language shows its own text for it too.
    music_->OpenMusicWindow();
    root = music_->Window()->Content();
    auto* name2 = FindControl<QLineEdit>(root, "audio_edit_name2");
    name2->clear();
    emit name2->editingFinished();
    const std::string second = MusicDefaultNames()[1];
    EXPECT_EQ(second, "Group 2");
    EXPECT_EQ(name2->text().toStdString(), second);
    FindControl<QSlider>(root, "audio_b_slider")->setValue(7);
    FindControl<QAbstractButton>(root, "okbtn")->click();
    ASSERT_TRUE(WaitFor([&] { return music_->Window() == nullptr; }));
    const Json::Value saved = CJsonFileUtil::ReadJsonFile(userFile_);
    const Json::Value& info = saved["Device"]["AudioLightInfo"];
    const std::string shipped = MusicStyleEditor::ShippedDefaultNames()[1];
    EXPECT_EQ(info["nStyleName2"].asString(), shipped);
    EXPECT_EQ(info["nStyleB1"].asInt(), 7);
    EXPECT_EQ(info["nAudioStyle"].asInt(), 1);
    EXPECT_EQ(saved["Device"]["Other"].asString(), "kept");
    EXPECT_EQ(music_->Settings().Current().names[1], shipped);
}

TEST_F(MusicLightingTest, TheKeyboardPageOpensTheWindowAndAProfileResetBringsBackTheShippedStyles) {
    WriteUserFile(userFile_);
    MakeMusic();
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    QWidget* content = Page()->Content();
    auto* g = FindControl<QSlider>(content, "G_light_slider");
    ASSERT_TRUE(g);
    g->setValue(6);
    EXPECT_EQ(FindControl<QLabel>(content, "G_light_label")->text(), "G 6");
    FindControl<QAbstractButton>(content, "music_setting_btn")->click();
    ASSERT_TRUE(music_->Window());
    music_->Window()->done(0);

    AudioSettings shipped(ShippedAudioFile(), folder_.Path() + "/shipped.json");
    shipped.LoadAudioSettings();
    ASSERT_NE(music_->Settings().Current(), shipped.Current());
    emit Page()->ProfileBar()->resetDone();
    EXPECT_EQ(music_->Settings().Current(), shipped.Current());
    AudioSettings reread(ShippedAudioFile(), userFile_);
    reread.LoadAudioSettings();
    EXPECT_EQ(reread.Current(), shipped.Current());
}

TEST_F(MusicLightingTest, AMissingCompanionIsReportedOnceAndTheLightingGoesOn) {
    if (!StartBus("/nonexistent/r730-audio"))
        GTEST_SKIP() << "no private session bus: " << bus_->Why();
    std::vector<std::string> trace;
    SetDebugTraceSink([&trace](std::string_view text) { trace.emplace_back(text); });
    MakeMusic();
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    ASSERT_NO_FATAL_FAILURE(ShowEffect(29, 2));
    ASSERT_TRUE(WaitFor([&] { return companion_->Wanted(); }));
    ASSERT_NO_FATAL_FAILURE(ShowEffect(1, 2));
    ASSERT_TRUE(WaitFor([&] { return !companion_->Wanted(); }));
    ASSERT_NO_FATAL_FAILURE(ShowEffect(30, 2));
    ASSERT_TRUE(WaitFor([&] { return companion_->Wanted(); }));
    Pump(200);
    SetDebugTraceSink({});
    int reports = 0;
    for (const std::string& line : trace)
        reports += line.find("r730-audio not started") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(companion_->Present());
    // The host-coloured effect still takes the colour blocks that arrive.
    backend_->AudioColour({0x40, 0x50, 0x60, 0, 0, 0});
    EXPECT_TRUE(WaitFor([&] {
        const auto frame = keyboard_->Frame();
        return frame && !frame->empty() && (*frame)[0].red == 0x40;
    }));
}

// The headless PipeWire of tests/audio/headless_pipewire.sh; it stops when
// its standard input closes.
class HeadlessPipeWire {
  public:
    explicit HeadlessPipeWire(const QString& dir) {
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(R730_HEADLESS_PIPEWIRE, {dir});
        QByteArray out;
        while (process_.waitForReadyRead(15000)) {
            out += process_.readAll();
            if (out.contains("ready\n")) {
                ready_ = true;
                break;
            }
        }
    }
    ~HeadlessPipeWire() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    bool Ready() const { return ready_; }
    bool NotInstalled() {
        process_.waitForFinished(5000);
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 77;
    }

  private:
    QProcess process_;
    bool ready_ = false;
};

// A 16-bit mono WAV file at 48 kHz of `seconds` of `sample`(time in seconds).
void WriteWav(const std::string& path, double seconds,
              const std::function<double(double)>& sample) {
    const int rate = 48000;
    const auto count = uint32_t(seconds * rate);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + count * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(count * 2);
    for (uint32_t i = 0; i < count; ++i)
        u16(uint16_t(
            int16_t(std::lround(32767 * std::clamp(sample(double(i) / rate), -1.0, 1.0)))));
}

// Swells four times a second without clicks: the changes the keyboard's
// levels are made of, in the sound's own bands only.
double Swell(double t) {
    const double s = std::sin(std::numbers::pi * 4 * t);
    return s * s;
}

std::size_t BandOfHz(double hz) {
    for (std::size_t s = 0; s < kAudioBandValues; ++s)
        if (SliceFrequencies(s).highHz > hz)
            return s / kValuesPerBand;
    return kAudioBands;
}

// The process environment variable for the test's duration.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(MusicLightingTest, AToneMakesKeyWavesInMusicMode2AndSilenceNone) {
#if defined(__SANITIZE_THREAD__)
    // QProcess (the application starts r730-audio with it) forks while the
    // device threads run, and ThreadSanitizer ends a process that starts a
    // thread after such a fork. The plain and AddressSanitizer runs cover it.
    GTEST_SKIP() << "QProcess forks a multi-threaded process: not under ThreadSanitizer";
#endif
    if (!StartBus(R730_AUDIO))
        GTEST_SKIP() << "no private session bus: " << bus_->Why();
    HeadlessPipeWire pipewire(QString::fromStdString(folder_.Path()) + "/pw");
    if (!pipewire.Ready()) {
        if (pipewire.NotInstalled())
            GTEST_SKIP() << "PipeWire or WirePlumber is not installed";
        FAIL() << "the headless PipeWire did not come up";
    }
    const ScopedEnv runtime("XDG_RUNTIME_DIR", folder_.Path() + "/pw/run");
    // What arrives, kept until the end of the test (the hooks go first).
    std::vector<std::array<uint32_t, kAudioBands>> levels;
    std::vector<std::pair<int, int>> sent;
    struct Unhook {
        AppBusBackend* backend;
        ~Unhook() { backend->SetBandLevelsShown({}); }
    } unhook{backend_.get()};
    const QObject receiver;
    backend_->SetBandLevelsShown(
        [&levels](const std::array<uint32_t, kAudioBands>& l) { levels.push_back(l); });
    QObject::connect(companion_.get(), &AudioCompanion::commandSent, &receiver,
                     [&sent](int code, int value) { sent.emplace_back(code, value); });
    WriteUserFile(userFile_);  // style 1: red 1, green 2, blue 3
    MakeMusic();
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    EXPECT_FALSE(companion_->Present()) << "started before anybody wanted it";

    // Music mode 2: the companion is started and told to connect, start
    // afresh and capture, then given the style colour.
    ASSERT_NO_FATAL_FAILURE(ShowEffect(29, 2));
    ASSERT_TRUE(WaitFor([&] { return companion_->Present(); }, 10000));
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0].first, 0);
    EXPECT_EQ(sent[1].first, 3);
    EXPECT_EQ(sent[2].first, 1);
    EXPECT_EQ(sent[3], std::make_pair(10, 2));
    // Silence: frames arrive, every level stays 0 and no LED lights.
    ASSERT_TRUE(WaitFor([&] { return levels.size() > 30; }, 5000)) << "no frames arrived";
    const std::size_t silentFrames = levels.size();
    int litInSilence = 0;
    WaitFor(
        [&] {
            litInSilence = std::max(litInSilence, LitLeds());
            return false;
        },
        800);
    EXPECT_EQ(litInSilence, 0);
    for (std::size_t i = 0; i < silentFrames; ++i)
        for (uint32_t v : levels[i])
            ASSERT_EQ(v, 0u);

    // A swelling 1 kHz tone: its band's level rises far above the far bands'.
    const std::string tone = folder_.Path() + "/tone.wav";
    WriteWav(tone, 1.5,
             [](double t) { return 0.6 * Swell(t) * std::sin(2 * std::numbers::pi * 1000 * t); });
    QProcess player;
    player.start("/usr/bin/pw-play", {QString::fromStdString(tone)});
    ASSERT_TRUE(player.waitForFinished(10000));
    Pump(100);
    // Counted in frames: a glitch of a loaded machine (a lost buffer clicks
    // across the spectrum) lifts the far bands for a few frames only.
    const std::size_t band = BandOfHz(1000);
    // A click lifts every band at once, so the bands are compared in the
    // frames where one of them is up without the other.
    int toneUp = 0;
    int toneAlone = 0;
    int farAlone = 0;
    for (std::size_t i = silentFrames; i < levels.size(); ++i) {
        const bool toneBand = levels[i][band] > 100;
        const bool farBands =
            std::max({levels[i][0], levels[i][1], levels[i][23], levels[i][24]}) > 100;
        toneUp += toneBand;
        toneAlone += toneBand && !farBands;
        farAlone += farBands && !toneBand;
    }
    EXPECT_GT(toneUp, 30) << "band " << band;
    EXPECT_LT(farAlone * 4, toneAlone)
        << "tone alone " << toneAlone << ", far bands alone " << farAlone;
    // Loud swelling noise in every band: key waves run from key 51.
    const std::string noise = folder_.Path() + "/noise.wav";
    std::srand(7);
    WriteWav(noise, 2.0,
             [](double t) { return 0.8 * Swell(t) * (2.0 * std::rand() / RAND_MAX - 1); });
    player.start("/usr/bin/pw-play", {QString::fromStdString(noise)});
    int litInNoise = 0;
    WaitFor(
        [&] {
            litInNoise = std::max(litInNoise, LitLeds());
            return litInNoise > 0;
        },
        3000);
    player.waitForFinished(5000);
    EXPECT_GT(litInNoise, 0) << "no key wave on the keyboard";

    // No keyboard in a music effect any more: the companion pauses.
    ASSERT_NO_FATAL_FAILURE(ShowEffect(1, 2));
    ASSERT_TRUE(WaitFor([&] { return sent.back().first == 2; }));
    Pump(300);
    const std::size_t paused = levels.size();
    Pump(500);
    EXPECT_LE(levels.size(), paused + 1);
}

}  // namespace
