// The settings window: the update rows and their status, the last-check
// file, the language choice, and the installed versions of real (simulated)
// devices.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <json/json.h>

#include <memory>

#include "devices/zentrel_usb_device.h"
#include "hook/key_capture.h"
#include "profiles/data_folders.h"
#include "profiles/file_io.h"
#include "profiles/json_file_util.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/set_wnd.h"
#include "shell/skin.h"
#include "shell/system_capture.h"
#include "shell/update_list.h"
#include "sim/sim_world.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Plain concatenation with no separator added, so `name` is put straight after the text
// UserDataFolder() returns.
std::string TempFile(const char* name) {
    return UserDataFolder() + name;
}

// Every row status: its text and what it does to the done mark and the check
// box, from both a set and a cleared start ("keep" leaves each as it was).
TEST(UpdateList, RowStatusTable) {
    // One expected row per status; done and check use -1 for "kept", so the same row can be
    // checked from both a set and a cleared start.
    struct Case {
        int status;
        const char* text;
        bool progress;
        int done;   // 1 on, 0 off, -1 kept
        int check;  // 1 enabled, 0 disabled, -1 kept
    };
    // For example, status 5 turns the done mark on and leaves the check box alone, while status 6
    // turns both off.
    const Case cases[] = {
        {0, "LessUpdateText", false, 0, 0},   {1, "NeedUpdateText", false, -1, 1},
        {2, "NeedUpdateText", false, -1, 1},  {3, "DownloadWaitText", false, -1, -1},
        {4, "DownloadIngText", true, -1, -1}, {5, "DownloadOkText", false, 1, -1},
        {6, "UpdateIngText", true, 0, 0},     {7, "UpdateOkText", false, 0, -1},
        {8, "UpdateFailText", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The look is looked up by status alone; it is the same for every row.
        const RowStatusLook* look = LookOfRowStatus(c.status);
        ASSERT_NE(look, nullptr);
        EXPECT_STREQ(look->textId, c.text);
        EXPECT_EQ(look->progress, c.progress);
        // Running each status from both starts proves a "kept" value really keeps true as well as
        // false, which one start alone could not show.
        for (bool start : {false, true}) {
            // Set: done mark on, check box enabled (as every row starts);
            // cleared: both off.
            UpdateList list(MakeUpdateTargets({}), "2025-1-1");
            // Status 5 turns the done mark on and keeps the check box as the row was built
            // (enabled); status 0 turns both off. These give the two starts that the next two
            // asserts check.
            ASSERT_TRUE(list.SetRowStatus(0, start ? 5 : 0));
            ASSERT_EQ(list.Rows()[0].doneMark, start);
            ASSERT_EQ(list.Rows()[0].checkEnabled, start);
            const bool doneBefore = list.Rows()[0].doneMark;
            const bool checkBefore = list.Rows()[0].checkEnabled;
            ASSERT_TRUE(list.SetRowStatus(0, c.status));
            const UpdateTarget& row = list.Rows()[0];
            EXPECT_EQ(row.status, c.status);
            // For example, status 7 from the set start clears the done mark but keeps the check
            // box enabled; from the cleared start both stay off.
            EXPECT_EQ(row.doneMark, c.done < 0 ? doneBefore : c.done == 1);
            EXPECT_EQ(row.checkEnabled, c.check < 0 ? checkBefore : c.check == 1);
        }
    }
    // A fresh list, so the refusals below are checked against an untouched row.
    UpdateList list(MakeUpdateTargets({}), "2025-1-1");
    // Statuses outside 0..8 and a row past the four built rows are refused with false rather than
    // stored.
    EXPECT_FALSE(list.SetRowStatus(0, 9));
    EXPECT_FALSE(list.SetRowStatus(0, -1));
    EXPECT_FALSE(list.SetRowStatus(99, 1));
    EXPECT_EQ(LookOfRowStatus(9), nullptr);
}

TEST(UpdateList, WindowStatusTableAndTheBadge) {
    const char* texts[] = {"GetUpdateInfoText", "HaveUpdateInfoText", "NoUpdateInfoText",
                           "ISUpdateINGText", "UpdateIsLastText"};
    UpdateList list(MakeUpdateTargets({}), "2025-1-1");
    // The loop runs over the five window states that `texts` names; SetStatus(5) below shows 5 is
    // already out of range.
    for (int s = 0; s < kWindowStatusCount; ++s) {
        SCOPED_TRACE(s);
        const WindowStatusLook* look = LookOfWindowStatus(s);
        ASSERT_NE(look, nullptr);
        EXPECT_STREQ(look->textId, texts[s]);
        // Only state 0 shows the busy ring, and only state 4 has the date appended to its text.
        EXPECT_EQ(look->ring, s == 0);
        EXPECT_EQ(look->withDate, s == 4);
        // Only the "latest" state tells the main window to drop its badge.
        EXPECT_EQ(list.SetStatus(s), s == 4);
        // Each accepted SetStatus is stored, so Status() follows `s`.
        EXPECT_EQ(list.Status(), s);
    }
    // A refused value leaves the last accepted state (4) in place.
    EXPECT_FALSE(list.SetStatus(5));
    EXPECT_EQ(list.Status(), 4);
}

TEST(UpdateList, OneRowPerModelRowWithInstalledVersions) {
    // Three installed firmware numbers give three device rows, plus an application row added after
    // them, hence four targets.
    const std::vector<UpdateTarget> t = MakeUpdateTargets({0x0126, 0, 0x00AB});
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].shownName, "MS");
    EXPECT_EQ(t[1].shownName, "KB");
    EXPECT_EQ(t[2].shownName, "M47");
    EXPECT_EQ(t[3].shownName, "AP");
    EXPECT_EQ(t[3].target, "ALL");
    // Device versions are shown as "V" plus four lowercase hex digits: 0x0126 gives "V0126",
    // 0x00AB gives "V00ab", and 0 gives "V0000".
    EXPECT_EQ(InstalledVersionText(t[0]), "V0126");
    EXPECT_EQ(InstalledVersionText(t[1]), "V0000");
    EXPECT_EQ(InstalledVersionText(t[2]), "V00ab");
    // The application row has kind 0 and a non-empty version text of its own, which is shown as it
    // is instead of being formatted from a number.
    EXPECT_EQ(t[3].kind, 0);
    EXPECT_FALSE(t[3].installedVersion.empty());
    EXPECT_EQ(InstalledVersionText(t[3]), t[3].installedVersion);
    // Both examples fit joining the parts' digits: 1,0,5 gives 105 and 2,10,0 gives 2100, with the
    // "-rc1" suffix adding nothing; an empty text gives 0.
    EXPECT_EQ(VersionNumberOfText("1.0.5"), 105u);
    EXPECT_EQ(VersionNumberOfText(""), 0u);
    EXPECT_EQ(VersionNumberOfText("2.10.0-rc1"), 2100u);
}

TEST(UpdateList, LastCheckFileIsCreatedOnceAndReadAfter) {
    // Month and day get no leading zero, so March 7 is "2025-3-7".
    EXPECT_EQ(DateText(2025, 3, 7), "2025-3-7");
    EXPECT_EQ(DateText(2026, 12, 31), "2026-12-31");
    const std::string path = TempFile("updatetime.test.config");
    // Removing the file first makes the next call take the create path.
    std::remove(path.c_str());
    // Starting at -1 shows that the call really sets the result.
    int written = -1;
    // With no file, today's date is returned and stored under updatelasttime.value, and the write
    // result is 0.
    EXPECT_EQ(ReadOrCreateLastCheck(path, "2025-3-7", &written), "2025-3-7");
    EXPECT_EQ(written, 0);
    const Json::Value doc = CJsonFileUtil::ReadJsonFile(path);
    EXPECT_EQ(doc["updatelasttime"]["value"].asString(), "2025-3-7");
    // A later opening shows the stored date and writes nothing.
    EXPECT_EQ(ReadOrCreateLastCheck(path, "2025-4-1", &written), "2025-3-7");
    EXPECT_EQ(CJsonFileUtil::ReadJsonFile(path)["updatelasttime"]["value"].asString(), "2025-3-7");
    // A file that cannot be written: today is used, the failure reported.
    EXPECT_EQ(ReadOrCreateLastCheck(UserDataFolder() + "no/such/folder/updatetime.config",
                                    "2025-3-8", &written),
              "2025-3-8");
    EXPECT_NE(written, 0);
    // A file that is no JSON counts as missing and is replaced whole.
    ASSERT_EQ(WriteFileAtomically(path, "not json {"), 0);
    // Content that does not parse is handled like a missing file: today is returned and the file
    // is rewritten.
    EXPECT_EQ(ReadOrCreateLastCheck(path, "2025-5-2", &written), "2025-5-2");
    EXPECT_EQ(CJsonFileUtil::ReadJsonFile(path)["updatelasttime"]["value"].asString(), "2025-5-2");
}

TEST(UpdateList, UpdateInformationAndNotices) {
    // The rows hold mouse V0126, keyboard V0100, a third device at V0000, and the application.
    UpdateList list(MakeUpdateTargets({0x0126, 0x0100, 0}), "2025-1-1");
    // About nothing listed: nothing changes.
    EXPECT_EQ(list.TakeUpdateInformation({{"UNKNOWN", "V0200", "x"}}, "2025-2-2"), 0);
    EXPECT_EQ(list.LastCheck(), "2025-1-1");
    // The mouse has a newer version, the keyboard the one installed.
    EXPECT_EQ(
        list.TakeUpdateInformation(
            {{"TR28Q31C", "V0127", "Smoother tracking"}, {"TR28Q30C", "V0100", ""}}, "2025-2-2"),
        2);
    EXPECT_EQ(list.Rows()[0].status, kRowStatusNewVersion);
    EXPECT_EQ(list.Rows()[0].newVersion, "V0127");
    EXPECT_EQ(list.Rows()[0].information, "Smoother tracking");
    EXPECT_EQ(list.Rows()[1].status, kRowStatusUpToDate);
    EXPECT_TRUE(list.Rows()[1].newVersion.empty());
    EXPECT_EQ(list.Status(), kWindowStatusHaveUpdate);
    EXPECT_EQ(list.LastCheck(), "2025-2-2");
    // No row is busy, so closing is allowed.
    EXPECT_TRUE(list.CloseAllowed());

    // An update program works on the mouse row.
    list.SetChecked(0, true);
    list.SetCurrentRow(0);
    // Status 4 shows progress and makes the list refuse its own close.
    ASSERT_TRUE(list.SetRowStatus(0, 4));
    EXPECT_FALSE(list.CloseAllowed());
    list.TakeNotice(4, 40);
    EXPECT_EQ(list.Rows()[0].progress, 40);
    // Progress is capped at 100, so 400 is shown as 100.
    list.TakeNotice(4, 400);
    EXPECT_EQ(list.Rows()[0].progress, 100);
    // Notice 1 ends the update: the new version becomes the installed one, the new version and the
    // check are cleared, and with no row left outdated the window turns to Latest.
    list.TakeNotice(1, 0);
    EXPECT_EQ(list.Rows()[0].status, kRowStatusUpToDate);
    EXPECT_EQ(InstalledVersionText(list.Rows()[0]), "V0127");
    EXPECT_TRUE(list.Rows()[0].newVersion.empty());
    EXPECT_FALSE(list.Rows()[0].checked);
    EXPECT_EQ(list.Status(), kWindowStatusLatest);
    EXPECT_TRUE(list.CloseAllowed());
}

TEST(UpdateList, BusyRowsRefuseTheWindowsOwnClose) {
    // Row 2 is tried in every status. Close is refused for 0 and for 3 to 6, and allowed for 1, 2,
    // 7 and 8.
    for (int s = 0; s < kRowStatusCount; ++s) {
        UpdateList list(MakeUpdateTargets({}), "2025-1-1");
        ASSERT_TRUE(list.SetRowStatus(2, s));
        EXPECT_EQ(list.CloseAllowed(), s != 0 && (s < 3 || s > 6)) << s;
    }
}

class SetWndTest : public testing::Test {
  protected:
    void SetUp() override {
        // The language is loaded and index 0 applied, so Tr() and the window's labels use the same
        // table in every test.
        AppLanguage().LoadTable(SkinFolder() + "../DefaultData/Language.config");
        if (AppLanguage().CurrentIndex() != 0)
            AppLanguage().Apply(0, SkinFolder());
        path_ = TempFile("updatetime.config");
        // Removing the file lets each window create the last-check file afresh at construction.
        std::remove(path_.c_str());
    }
    static QString Text(QWidget* root, const char* name) {
        auto* l = root ? root->findChild<QLabel*>(name) : nullptr;
        // A missing label gives a "<missing …>" text instead of an empty one, so it can never
        // equal an expected string by chance.
        return l ? l->text() : QString("<missing %1>").arg(name);
    }
    std::string path_;
};

TEST_F(SetWndTest, OpensWithOneRowPerTargetAndNoUpdateInformation) {
    CSetWnd wnd(nullptr, MakeUpdateTargets({0x0126}), path_, "2025-3-7");
    EXPECT_EQ(wnd.size(), QSize(CSetWnd::kWidth, CSetWnd::kHeight));
    // Building the window already reads or creates the last-check file, and it reports that
    // write's result.
    EXPECT_EQ(wnd.LastCheckWriteResult(), 0);
    EXPECT_EQ(CJsonFileUtil::ReadJsonFile(path_)["updatelasttime"]["value"].asString(), "2025-3-7");
    const char* names[] = {"MS", "KB", "M47", "AP"};
    for (size_t i = 0; i < 4; ++i) {
        QWidget* row = wnd.RowWidget(i);
        ASSERT_NE(row, nullptr);
        auto* check = row->findChild<QCheckBox*>("check_name_select");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), names[i]);
        EXPECT_FALSE(check->isChecked());
        // Before any update information, each row shows "UpdateOkText" and hides its new-version
        // label.
        EXPECT_EQ(Text(row, "update_status_text"), Tr("UpdateOkText"));
        EXPECT_FALSE(row->findChild<QWidget*>("updateRev")->isVisibleTo(row));
    }
    EXPECT_EQ(Text(wnd.RowWidget(0), "OldRev"), "V0126");
    EXPECT_EQ(Text(wnd.RowWidget(1), "OldRev"), "V0000");
    EXPECT_EQ(Text(wnd.Content(), "Update_Status_text"), Tr("NoUpdateInfoText"));
    auto* languages = wnd.Content()->findChild<QComboBox*>("Language_combox_info");
    ASSERT_NE(languages, nullptr);
    // The combo lists each language of the loaded table and starts on the one in use.
    EXPECT_EQ(languages->count(), AppLanguage().Table().size());
    EXPECT_EQ(languages->currentIndex(), AppLanguage().CurrentIndex());
    // The window says that it installs nothing, and the notice can be put away.
    auto* notice = wnd.Content()->findChild<QWidget*>("update_tishi_layout");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(wnd.Content()));
    // This button puts away the notice that the window installs nothing.
    wnd.Content()->findChild<QAbstractButton*>("set_in_update_wnd_btn")->click();
    EXPECT_FALSE(notice->isVisibleTo(wnd.Content()));
    EXPECT_FALSE(
        wnd.Content()->findChild<QWidget*>("update_fw_and_ap")->isVisibleTo(wnd.Content()));

    // The firmware of a device learnt later shows in its row.
    wnd.SetInstalledFirmware(1, 0x0042);
    EXPECT_EQ(Text(wnd.RowWidget(1), "OldRev"), "V0042");
    // The application row ignores a firmware number and keeps its own version text.
    wnd.SetInstalledFirmware(3, 0x0042);  // the application's row has no firmware
    EXPECT_EQ(Text(wnd.RowWidget(3), "OldRev"),
              QString::fromStdString(wnd.Model().Rows()[3].installedVersion));
}

TEST_F(SetWndTest, UpdateInformationShowsNewVersionsThenTheLatestWithTheDate) {
    CSetWnd wnd(nullptr, MakeUpdateTargets({0x0126}), path_, "2025-3-7");
    int badgeCleared = 0;
    // Counts the signal that tells the main window to drop its badge.
    QObject::connect(&wnd, &CSetWnd::updateBadgeCleared, [&] { ++badgeCleared; });
    wnd.TakeUpdateInformation({{"TR28Q31C", "V0130", "Smoother tracking"}});
    QWidget* row = wnd.RowWidget(0);
    EXPECT_EQ(Text(row, "updateRev"), "V0130");
    EXPECT_TRUE(row->findChild<QWidget*>("updateRev")->isVisibleTo(row));
    EXPECT_EQ(Text(row, "update_status_text"), Tr("NeedUpdateText"));
    // The announced information text becomes the row's tooltip.
    EXPECT_EQ(row->toolTip(), "Smoother tracking");
    EXPECT_EQ(Text(wnd.Content(), "Update_Status_text"), Tr("HaveUpdateInfoText"));
    // HaveUpdate does not clear the badge; only the latest state does.
    EXPECT_EQ(badgeCleared, 0);

    // The same versions as installed: the window says so with today's date,
    // which is stored as the last check.
    CSetWnd later(nullptr, MakeUpdateTargets({0x0130}), path_, "2025-3-9");
    QObject::connect(&later, &CSetWnd::updateBadgeCleared, [&] { ++badgeCleared; });
    // The lowercase "v0130" still counts as equal to the installed "V0130", so the window shows
    // the latest state.
    later.TakeUpdateInformation({{"TR28Q31C", "v0130", ""}});
    // The latest state appends today's date and emits the badge signal once. The date is also
    // written to the file, even though the file already held 2025-3-7.
    EXPECT_EQ(Text(later.Content(), "Update_Status_text"), Tr("UpdateIsLastText") + "2025-3-9");
    EXPECT_EQ(badgeCleared, 1);
    EXPECT_EQ(CJsonFileUtil::ReadJsonFile(path_)["updatelasttime"]["value"].asString(), "2025-3-9");

    // Progress of an update program is shown as "%d%".
    later.SetCurrentRow(0);
    later.SetRowStatus(0, 4);
    // Notice 4 with 30 shows the progress bar and the "30%" label on the current row.
    later.TakeNotice(4, 30);
    EXPECT_TRUE(later.RowWidget(0)
                    ->findChild<QProgressBar*>("update_status_ing")
                    ->isVisibleTo(later.RowWidget(0)));
    EXPECT_EQ(Text(later.RowWidget(0), "update_progress_value"), "30%");
}

TEST_F(SetWndTest, CloseButtonClosesABusyWindowItsOwnCloseDoesNot) {
    CSetWnd wnd(nullptr, MakeUpdateTargets({}), path_, "2025-3-7");
    wnd.show();
    // A row in status 4 makes the window busy.
    wnd.SetRowStatus(1, 4);
    // While busy, both close() and Escape (reject) are refused and the window stays shown.
    EXPECT_FALSE(wnd.close());
    EXPECT_TRUE(wnd.isVisible());
    wnd.reject();  // Escape
    EXPECT_TRUE(wnd.isVisible());
    // The close button closes even a busy window.
    wnd.Content()->findChild<QAbstractButton*>("closebtn")->click();
    EXPECT_FALSE(wnd.isVisible());

    CSetWnd idle(nullptr, MakeUpdateTargets({}), path_, "2025-3-7");
    idle.show();
    // With no busy row, close() succeeds.
    EXPECT_TRUE(idle.close());
}

class SetWndInMainWindowTest : public SetWndTest {
  protected:
    void SetUp() override {
        SetWndTest::SetUp();
        hub_ = std::make_unique<DeviceHub>();
        MainWindowOptions options;
        // No tray, so the main window behaves the same with or without a desktop tray.
        options.allowTray = false;
        window_ = std::make_unique<CMainWnd>(*hub_, options);
    }
    // The settings window is closed by its owner first, and the hub is stopped before the window
    // and hub are destroyed. Any simulated devices are unplugged last, and language 0 is restored
    // because the language choice is global and carries over to later tests.
    void TearDown() override {
        if (window_->SettingsWindow())
            window_->SettingsWindow()->CloseFromOwner();
        hub_->Stop();
        window_.reset();
        hub_.reset();
        if (world_)
            world_->UnplugAll();
        AppLanguage().Apply(0, SkinFolder());
    }
    std::unique_ptr<SimWorld> world_;
    std::unique_ptr<DeviceHub> hub_;
    std::unique_ptr<CMainWnd> window_;
};

TEST_F(SetWndInMainWindowTest, LanguageChosenThereIsStoredAndApplied) {
    ASSERT_GE(AppLanguage().Table().size(), 2);
    window_->show();
    // The settings button opens the settings window, which the main window keeps as
    // SettingsWindow().
    window_->Root()->findChild<QAbstractButton*>("setbtn")->click();
    CSetWnd* wnd = window_->SettingsWindow();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    // A second click opens no second window.
    window_->Root()->findChild<QAbstractButton*>("setbtn")->click();
    EXPECT_EQ(window_->SettingsWindow(), wnd);
    EXPECT_EQ(window_->findChildren<CSetWnd*>().size(), 1);

    auto* languages = wnd->Content()->findChild<QComboBox*>("Language_combox_info");
    ASSERT_NE(languages, nullptr);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to act as the user.
    languages->setCurrentIndex(1);
    emit languages->activated(1);
    EXPECT_EQ(AppLanguage().CurrentIndex(), 1);
    // The choice is applied and its id stored, so it survives a restart.
    EXPECT_EQ(StoredLanguageId(), AppLanguage().Table()[1].id);
    // The settings window and the main window speak the new language.
    EXPECT_EQ(Text(wnd->Content(), "Update_Status_text"), AppLanguage().Text("NoUpdateInfoText"));
    EXPECT_EQ(Text(wnd->RowWidget(0), "update_status_text"), AppLanguage().Text("UpdateOkText"));
    EXPECT_EQ(window_->Root()->findChild<QWidget*>("setbtn")->toolTip(),
              AppLanguage().Text("setbtn_tip"));
    // The language in use again changes nothing.
    emit languages->activated(1);
    EXPECT_EQ(AppLanguage().CurrentIndex(), 1);
}

// Reading every keyboard and mouse: the stored choice is shown; an account
// without access to the input devices can turn it off but not on.
TEST_F(SetWndInMainWindowTest, SystemWideCaptureIsStoredAndHandedToTheCapture) {
    QTemporaryDir noDevices;
    // An empty folder stands for the input devices, so the account has no access to any.
    AppKeyCapture().SetInputFolder(noDevices.path().toStdString());
    // The choice is stored as on before the window opens, so the window must show it.
    ASSERT_TRUE(StoreSystemCapture(true));
    window_->OpenSettingsWindow(false);
    CSetWnd* wnd = window_->SettingsWindow();
    ASSERT_NE(wnd, nullptr);
    auto* check = wnd->Content()->findChild<QCheckBox*>("system_capture_check");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(check->isEnabled());
    // With the choice on but no access, the note explains the missing access while the box stays
    // enabled for turning off.
    EXPECT_EQ(Text(wnd->Content(), "system_capture_note"),
              AppLanguage().Text("setwnd_capture_noaccess_text"));
    // Turning it off changes both the stored choice and the running capture.
    check->click();
    EXPECT_FALSE(SystemCaptureChosen());
    EXPECT_FALSE(AppKeyCapture().SystemWide());
    wnd->CloseFromOwner();
    // CloseFromOwner deletes the window later, so deferred deletes are run before checking that
    // the main window has dropped it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window_->SettingsWindow(), nullptr);
    // Off and without access: it cannot be turned on.
    window_->OpenSettingsWindow(false);
    check = window_->SettingsWindow()->Content()->findChild<QCheckBox*>("system_capture_check");
    ASSERT_NE(check, nullptr);
    // Now off and still without access, the box is unchecked and disabled, so it cannot be turned
    // on.
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(check->isEnabled());
    // The input folder is a global of the capture, so it is put back for the tests that follow.
    AppKeyCapture().SetInputFolder("/dev/input");
}

TEST_F(SetWndInMainWindowTest, UpdateInformationPutsABadgeThatTheLatestClears) {
    // The main window takes the information before any settings window exists, shows the badge,
    // and passes the information to the window opened next (row 3 is the application row).
    window_->TakeUpdateInformation({{"ALL", "99.0.0", "A new program"}});
    EXPECT_TRUE(window_->UpdateBadgeShown());
    window_->OpenSettingsWindow(false);
    CSetWnd* wnd = window_->SettingsWindow();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(Text(wnd->RowWidget(3), "updateRev"), "99.0.0");
    // The application row announced at the version installed: nothing newer.
    wnd->TakeUpdateInformation({{"ALL", wnd->Model().Rows()[3].installedVersion, ""}});
    EXPECT_FALSE(window_->UpdateBadgeShown());
}

TEST_F(SetWndInMainWindowTest, RowsShowTheFirmwareOfTheConnectedMouse) {
    std::vector<SimDeviceSpec> specs;
    std::string error;
    ASSERT_TRUE(ParseSimulateList("mouse", specs, error)) << error;
    world_ = std::make_unique<SimWorld>(std::move(specs));
    ASSERT_TRUE(world_->PlugAll());
    // The hub starts after the simulated devices are plugged, so it finds them when it starts.
    hub_->Start();
    // Current() stays null until the hub has picked up the mouse; this waits up to 8 s.
    ASSERT_TRUE(WaitFor([&] { return window_->Current() != nullptr; }, 8000));
    CZentrelUSBDevice* mouse = window_->Current();
    ASSERT_TRUE(WaitFor(
        [&] {
            bool opened = false;
            // The link state is read through hub_->RunAndWait instead of directly on the mouse.
            hub_->RunAndWait(mouse, [&] { opened = mouse->CommandLink().Opened(); });
            return opened;
        },
        8000));
    window_->OpenSettingsWindow(false);
    CSetWnd* wnd = window_->SettingsWindow();
    ASSERT_NE(wnd, nullptr);
    // The simulated mouse reports firmware 0x0126; it is the first device.
    EXPECT_TRUE(WaitFor([&] { return Text(wnd->RowWidget(0), "OldRev") == "V0126"; }))
        << Text(wnd->RowWidget(0), "OldRev").toStdString();
    EXPECT_EQ(Text(wnd->RowWidget(1), "OldRev"), "V0000");
}

}  // namespace
