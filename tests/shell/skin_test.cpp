// The skin delivered with the program: every layout loads through the control
// factory, holds every control the code looks up, and every language holds a
// text for every language id the layouts and the code use.
#include <gtest/gtest.h>

#include "devices/key_codes.h"

#include <QCoreApplication>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <memory>

#include "devices/power_status.h"
#include "link/debug_trace.h"
#include "shell/language.h"
#include "shell/led_dot.h"
#include "shell/message_window.h"
#include "shell/skin.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Builds prefix0 through prefix(count-1), so Indexed("key_", 3) gives key_0, key_1 and key_2; a
// count of zero or less gives an empty list.
QStringList Indexed(const QString& prefix, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << prefix + QString::number(i);
    return names;
}

// Pairs a layout file with the object names that must each occur exactly once in it.
struct LayoutNames {
    const char* file;
    QStringList names;
};

// Each name is checked only inside its own layout, so names such as closebtn may repeat across
// files. The mouse page list joins fixed names with numbered families; light_0 to light_14 are the
// same 15 controls the LED test below looks up by class.
std::vector<LayoutNames> LookedUpNames() {
    return {
        {"main.ui",
         {"root", "title_bar", "closebtn", "minbtn", "maxbtn", "restorebtn", "setbtn",
          "control_light_status", "device_select_layout", "device_select_prev",
          "device_select_next", "device_page_layout", "No_device_Link", "nodevice_ok_btn",
          "Error_device_Link", "errordevice_ok_btn", "errordevice_connect_btn",
          "setting_progress"}},
        {"device_option.ui",
         {"device_select", "synchro_device_select", "device_select_name", "device_power"}},
        {"device_profile.ui",
         {"device_profile_combo", "device_profile_name_edit", "device_profile_edit_save_btn",
          "profile_fun_spread_btn", "profile_menu_layout", "device_add_btn", "device_sub_btn",
          "device_copy_btn", "device_import_btn", "device_export_btn", "device_reset_btn"}},
        {"mouse_page.ui",
         QStringList{"DeviceProfileItem",
                     "default_btn",
                     "deng_Op_tab",
                     "key_Op_tab",
                     "macro_Op_tab",
                     "system_Op_tab",
                     "cursor_Op_tab",
                     "6533_voice_Op_tab",
                     "magic_Op_tab",
                     "Virtual7.1_Op_tab",
                     "otherset_Op_tab",
                     "device_function_layout",
                     "mouse_device_seting_layout",
                     "mouse_option_layout",
                     "logo",
                     "device_battery",
                     "Anti_Shake_combo_timeSelect",
                     "ble_sleep1_combo",
                     "ble_sleep2_combo",
                     "device_sleep1_combo",
                     "device_sleep2_combo",
                     "pointer_speed_slider",
                     "pointer_precision_check",
                     "scrolls_page_check",
                     "scroll_speed_slider",
                     "double_click_slider",
                     "device_tishi_info"} +
             Indexed("light_", 15) + Indexed("key_", 11) + Indexed("DPI_enable_check_", 7) +
             Indexed("DPI_select_check_", 7) + Indexed("DPI_slider_", 7) + Indexed("DPI_edit_", 7) +
             Indexed("DPI_color_option_", 7) + Indexed("polling_rate_option_", 5) +
             Indexed("Silent_Altitude_option_", 2) + Indexed("Linear_Calibration_option_", 2) +
             Indexed("Ripple_option_", 2) + Indexed("mouse_device_seting_option_", 3)},
        {"msg.ui", {"MessageTitle", "MessageText", "confirm_btn", "cancel_btn", "closebtn"}},
        {"setwnd.ui",
         {"closebtn", "minbtn", "maxbtn", "restorebtn", "laterbtn", "Language_combox_info",
          "device_update_list_info", "set_in_update_wnd_btn", "update_tishi_layout",
          "update_fw_and_ap", "get_update_tab_layout", "update_status_ring", "Update_Status_text",
          "update_status_image", "about_btn"}},
        {"device_update_list_item.ui",
         {"check_name_select", "updateRev", "OldRev", "update_status_text", "update_status_ing",
          "update_progress_value", "update_status_ok"}},
        {"about_wnd.ui",
         {"closebtn", "minbtn", "maxbtn", "restorebtn", "software_ver_label", "about_data_folder",
          "about_settings_file", "about_licences"}},
        {"skin.ui", {"skin_tab", "skin_color", "skin_image", "skin_reset", "skin_Custom"}},
    };
}

// Loads every listed layout and counts each name over the whole tree. A missing name and a name
// used twice both fail.
TEST(Skin, EveryLayoutHoldsTheControlsTheCodeLooksUp) {
    for (const LayoutNames& layout : LookedUpNames()) {
        // The unique_ptr owns the loaded tree, and deleting the root also deletes its children.
        std::unique_ptr<QWidget> root(LoadLayout(layout.file));
        ASSERT_NE(root, nullptr) << layout.file;
        for (const QString& name : layout.names) {
            const auto found = root->findChildren<QWidget*>(name);
            // findChildren only searches below the root, so the root's own object name is counted
            // separately. Without this, a name carried by the root widget would count 0 and fail.
            const int count = static_cast<int>(found.size()) + (root->objectName() == name ? 1 : 0);
            EXPECT_EQ(count, 1) << layout.file << ": " << name.toStdString();
        }
    }
}

// Loading a layout loads no designer plugin (Qt Quick's would come with it),
// and Qt's own plugins are still found afterwards.
TEST(Skin, LayoutsLoadNoDesignerPlugin) {
    // Takes a snapshot of the plugin search paths before loading, so the later equality shows that
    // loading a layout leaves them as they were.
    const QStringList paths = QCoreApplication::libraryPaths();
    std::unique_ptr<QWidget> page(LoadLayout("mouse_page.ui"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(QCoreApplication::libraryPaths(), paths);
    // /proc/self/maps lists every file mapped into the process. A plain substring search over its
    // text shows whether any designer plugin or the Qt Quick library was loaded. This check needs
    // Linux.
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("/designer/")) << "a designer plugin was loaded";
    EXPECT_FALSE(mapped.contains("libQt6Quick")) << "Qt Quick was loaded";
}

// findChild<CLedDotUI*> returns null when an object with that name exists but has a different
// class. So this checks that the factory built the LED class, not just that the name is present.
TEST(Skin, LedControlsAreMadeByTheFactory) {
    std::unique_ptr<QWidget> page(LoadLayout("mouse_page.ui"));
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 15; ++i)
        EXPECT_NE(page->findChild<CLedDotUI*>(QString("light_%1").arg(i)), nullptr) << i;
}

// Every language id: the layouts' langId/langTipId properties, and the ids the
// code passes to Tr(), sets as "langId" or returns for device names.
QSet<QString> UsedLanguageIds() {
    // Gathers ids from three places: layout properties, string literals in the sources, and ids
    // built from the power-status enums.
    QSet<QString> ids;
    const QString skin = SkinFolder();
    // Without the Subdirectories flag QDirIterator does not recurse, so only .ui files directly in
    // the skin folder are read.
    QDirIterator layouts(skin, {"*.ui"}, QDir::Files);
    // Captures the text of a langId or langTipId property. [^>]* allows extra attributes, and \s*
    // allows line breaks between the tags. For example, <property
    // name="langTipId"><string>abc</string> yields abc.
    const QRegularExpression property(
        R"(<property name="lang(?:Tip)?Id"[^>]*>\s*<string[^>]*>([^<]+)</string>)");
    while (layouts.hasNext()) {
        QFile f(layouts.next());
        // Uses EXPECT because ASSERT cannot return from a function that returns a value. A file
        // that fails to open is recorded as a failure, and its read comes back empty.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const auto& m : property.globalMatch(QString::fromUtf8(f.readAll())))
            ids << m.captured(1);
    }
    // Language ids in the code are string literals of these shapes.
    const QRegularExpression inCode(
        R"re("(message_text_\d+|[a-z_]+_name_text|control_light_(?:on|off)|edit_(?:result|reason)_[a-z_]+|dpi_(?:range_tip|rounded|clamped)|profile_(?:delete_confirm|export_failed|import_refused)|pointer_values_(?:applied_)?note|tray_notice_text|key_info_(?:text|none)|keyboard_tishi_info|nodevice_(?:receiver_|access_)?text|show_menu|exit|device_page_pending|UpdateTiShi\w*|mouse_move_to_[a-z]+_text|keyset_(?:hint_line|function_\d+|tilt_(?:left|right)|wheel_(?:up|down)|macro_mode_\d|key_title_text)|key_capture_(?:howto|system(?:_ready)?)|shoot_(?:sent|not_sent|value_range|write_failed|import_refused|export_failed|reset_failed|hint)|mousepad_tishi_info|power_(?:tip|wireless_tip)|battery_low_(?:title|text)|tray_battery_line|light_set_[a-z_]+_text|lighting_[a-z_]+|led_overlay_(?:title|none_selected|selected|mode_[a-z]+|[a-z]+_text)|colour_dialog_[a-z_]+|(?:LessUpdate|NeedUpdate|DownloadWait|DownloadIng|DownloadOk|UpdateIng|UpdateOk|UpdateFail|GetUpdateInfo|HaveUpdateInfo|NoUpdateInfo|ISUpdateING|UpdateIsLast)Text|skin_[a-z_]+_text|about_[a-z_]+_text|software_rev_text|setwnd_menu|setwnd_capture_(?:no)?access_text|about_menu|macro_(?:menu_[a-z_]+|action_(?:down|up)|write_failed)|headset_tishi_info|hs_audio_unavailable_[a-z]+|hs_(?:eq_name_hint|eq_title|mic_title|monitor_title)|light_custom_(?:mode_[a-z]+|default_name|delete_question|name_invalid|write_failed|steps_title)|music_(?:style_default_\d|[a-z_]+_text))")re");
    // R730_SOURCE_DIR is a compile-time macro. As with the layouts, only files directly inside
    // shell and editors are scanned, not their subfolders.
    for (const char* folder : {"/shell", "/editors"}) {
        QDirIterator sources(QStringLiteral(R730_SOURCE_DIR) + folder, {"*.cpp", "*.h"},
                             QDir::Files);
        while (sources.hasNext()) {
            QFile f(sources.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (const auto& m : inCode.globalMatch(text))
                ids << m.captured(1);
        }
    }
    // The power panel's ids, built from the status record's values.
    for (PhoneType phone :
         {PhoneType::None, PhoneType::IPhone, PhoneType::Samsung, PhoneType::Other})
        ids << PhoneTypeId(phone);
    for (ChargeState charge : {ChargeState::OnBattery, ChargeState::Charging, ChargeState::Charged})
        ids << QString("power_state_") + ChargeWord(charge);
    // Added directly so that every language file must hold it.
    ids << "hs_audio_unavailable_none";  // the headset without any sound control
    // QSet drops duplicates, so an id found in several places is checked once per language.
    return ids;
}

// Requires at least two table entries. It then checks every language file for every id in use.
TEST(Skin, EveryLanguageHasEveryIdInUse) {
    Language language;
    ASSERT_TRUE(language.LoadTable(SkinFolder() + "../DefaultData/Language.config"));
    ASSERT_GE(language.Table().size(), 2);
    const QSet<QString> used = UsedLanguageIds();
    // These spot checks, one per id shape, fail if the layout or source scan quietly matched
    // nothing. Otherwise the loop below would check an empty set and pass.
    EXPECT_TRUE(used.contains("ms_device_name_text"));
    EXPECT_TRUE(used.contains("device_page_pending"));
    EXPECT_TRUE(used.contains("control_light_off"));
    EXPECT_TRUE(used.contains("edit_reason_no_reply"));
    EXPECT_TRUE(used.contains("mouse_move_to_left_text"));  // the shoot editor's
    EXPECT_TRUE(used.contains("shoot_import_refused"));
    EXPECT_TRUE(used.contains("battery_low_text"));
    EXPECT_TRUE(used.contains("mousepad_tishi_info"));
    for (const LanguageEntry& entry : language.Table()) {
        QHash<QString, QString> texts;
        // An unreadable language file stops the test at once, because the per-id checks would be
        // meaningless against an empty hash.
        ASSERT_TRUE(Language::ReadLanguageFile(SkinFolder() + entry.file, texts))
            << entry.file.toStdString();
        for (const QString& id : used)
            EXPECT_TRUE(texts.contains(id))
                << entry.file.toStdString() << " lacks " << id.toStdString();
    }
}

// The keyboard's key names label its keys on the page: every language names
// every key of the keyboard table.
TEST(Skin, EveryLanguageNamesEveryKeyboardKey) {
    Language language;
    ASSERT_TRUE(language.LoadTable(SkinFolder() + "../DefaultData/Language.config"));
    for (const LanguageEntry& entry : language.Table()) {
        QHash<QString, QString> texts;
        ASSERT_TRUE(Language::ReadLanguageFile(SkinFolder() + entry.file, texts));
        // The names are UTF-8 C strings and are compared as keys of each language's text hash.
        for (const char* name : KeyboardKeyTable().names)
            EXPECT_TRUE(texts.contains(QString::fromUtf8(name)))
                << entry.file.toStdString() << " lacks " << name;
    }
}

// Qt's own dialogs and menus follow the language: its texts are loaded with it.
TEST(Language, QtsOwnTextsFollowTheLanguage) {
    Language language;
    ASSERT_TRUE(language.LoadTable(SkinFolder() + "../DefaultData/Language.config"));
    // Looks up the index of the zh_CN entry. If that name appears twice, the later entry is kept.
    int chinese = -1;
    for (int i = 0; i < language.Table().size(); ++i)
        if (language.Table()[i].name == "zh_CN")
            chinese = i;
    ASSERT_GE(chinese, 0);
    // Applying Chinese must also install Qt's own translations, so the QPlatformTheme "Cancel"
    // text changes. Applying entry 0 afterwards must remove them again, which expects entry 0 to
    // leave Qt's texts untranslated.
    ASSERT_TRUE(language.Apply(chinese, SkinFolder()));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    ASSERT_TRUE(language.Apply(0, SkinFolder()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(Language, StoredChoiceSelectsItsEntryElseTheFirst) {
    Language language;
    ASSERT_TRUE(language.LoadTable(SkinFolder() + "../DefaultData/Language.config"));
    // The default id maps to the first entry, and the last entry's id maps to the last index.
    EXPECT_EQ(language.IndexOfId(kDefaultLanguageId), 0);
    EXPECT_EQ(language.IndexOfId(language.Table().back().id), language.Table().size() - 1);
    // Round trip: the id written by StoreLanguageId is what StoredLanguageId reads back.
    ASSERT_TRUE(StoreLanguageId(language.Table().back().id));
    EXPECT_EQ(StoredLanguageId(), language.Table().back().id);
}

// Puts entry 0 into the application-wide language object for the message window tests. The return
// values are not checked here.
void LoadEnglish() {
    AppLanguage().LoadTable(SkinFolder() + "../DefaultData/Language.config");
    AppLanguage().Apply(0, SkinFolder());
}

// Presses a button of the message window once it is up.
void PressWhenShown(const char* name) {
    // ShowMessageWindow blocks inside its own event loop, so the press is queued as a zero-delay
    // timer that fires inside that loop. If no message window is visible yet, the lambda queues
    // itself again and so polls once per event-loop pass until one appears.
    QTimer::singleShot(0, [name] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* msg = qobject_cast<CMsgWnd*>(w); msg && msg->isVisible()) {
                if (auto* b = msg->findChild<QPushButton*>(name))
                    b->click();
                // Stops at the first visible message window, whether or not the named button was
                // found there.
                return;
            }
        PressWhenShown(name);
    });
}

// The close button gives the same result, 0, as cancel, and only confirm gives 1.
TEST(MessageWindow, ButtonsAndResults) {
    LoadEnglish();
    struct Case {
        int mode;
        const char* press;
        int result;
    } cases[] = {{kMessageOk, "confirm_btn", 1},
                 {kMessageOk, "closebtn", 0},
                 {kMessageOkCancel, "cancel_btn", 0},
                 {kMessageOkCancel, "confirm_btn", 1}};
    for (const Case& c : cases) {
        // Must be queued before the call below, because that call does not return until the window
        // closes.
        PressWhenShown(c.press);
        // The true flag, as with Prepare below, makes message_text_7 an id to look up in the
        // language, and c.mode chooses which buttons are shown.
        EXPECT_EQ(ShowMessageWindow(nullptr, {}, "message_text_7", 96, true, c.mode), c.result)
            << c.press;
    }
}

TEST(MessageWindow, TextByIdOrLiteralAndTheCancelButtonByMode) {
    LoadEnglish();
    CMsgWnd byId(nullptr);
    // Prepare with true looks the text up by id. kMessageOk hides the cancel button and
    // kMessageOkCancel shows it.
    byId.Prepare({}, "message_text_7", true, kMessageOk);
    const QString text = byId.Content()->findChild<QLabel*>("MessageText")->text();
    EXPECT_EQ(text, AppLanguage().Text("message_text_7"));
    // The EQ alone would also pass if both sides were the raw id. This check makes sure a real
    // translation reached the label.
    EXPECT_NE(text, "message_text_7");
    EXPECT_TRUE(byId.Content()->findChild<QPushButton*>("cancel_btn")->isHidden());

    CMsgWnd literal(nullptr);
    // With false, both the title and the text are shown exactly as given, with no lookup.
    literal.Prepare("Title", "message_text_7", false, kMessageOkCancel);
    EXPECT_EQ(literal.Content()->findChild<QLabel*>("MessageText")->text(), "message_text_7");
    EXPECT_EQ(literal.Content()->findChild<QLabel*>("MessageTitle")->text(), "Title");
    EXPECT_FALSE(literal.Content()->findChild<QPushButton*>("cancel_btn")->isHidden());
}

TEST(MessageWindow, UnknownScaleIsTakenAs96WithItsDebugText) {
    std::vector<std::string> texts;
    // Collects every debug trace text until the sink is reset below. This lets the test prove that
    // only the rejected scale logged its text.
    SetDebugTraceSink([&](std::string_view t) { texts.emplace_back(t); });
    // 100 is not accepted, so 96 is returned and the text is logged. 144 is accepted as it is and
    // logs nothing, so exactly one text is expected.
    EXPECT_EQ(AcceptedScale(100, "MSG_WND DPI SET ERROR"), 96);
    EXPECT_EQ(AcceptedScale(144, "MSG_WND DPI SET ERROR"), 144);
    SetDebugTraceSink(nullptr);
    EXPECT_EQ(texts, std::vector<std::string>{"MSG_WND DPI SET ERROR"});
}

}  // namespace
