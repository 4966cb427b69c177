// What the pages of the devices with settings share: the page layout with its
// profile bar, feature tabs and hint line, an edit posted to the device's
// queue and its result said in the hint line, and the profile bar's apply and
// reset run on the device's queue.
#pragma once

#include <QTimer>

#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_commit.h"
#include "devices/key_data.h"
#include "profiles/profile_records.h"
#include "shell/device_page.h"

class CDeviceProfileUI;
class CMpDevicePowerUI;
class CLightControlUI;
class CLedOverlayControlUI;
class CCustomEffectControlUI;
struct CustomEffectChange;
class LedSelectOverlay;

class SettingsPage : public DevicePage {
    Q_OBJECT
  public:
    // `layoutFile`: the page's layout in the skin folder.
    SettingsPage(DeviceHub& hub, CZentrelUSBDevice& device, const char* layoutFile,
                 QWidget* parent);

    CDeviceProfileUI* ProfileBar() const { return bar_; }
    // The power panel of a device that reports a status (null for the others).
    CMpDevicePowerUI* PowerPanel() const { return power_; }
    // The lighting panel on the lighting tab (null when the page has none).
    CLightControlUI* LightPanel() const { return light_; }
    // The LEDs picked on the picture while the lighting tab shows, and the
    // panel that gives them an overlay of their own (null without a picture).
    LedSelectOverlay* LedSelection() const { return ledSelect_; }
    CLedOverlayControlUI* LedOverlayPanel() const { return overlay_; }
    // The user's own effects below the lighting panel (null without it).
    CCustomEffectControlUI* CustomEffectPanel() const { return custom_; }

  signals:
    // The lighting panel showed what the device's queue read for it.
    void lightPanelShown();
    // An edit finished on the device's queue (for tests and the busy display).
    void editDone(int saved, int sent);
    // A request of the user's effects panel finished (0 or an errno value).
    void customEffectDone(int result);
    // A profile was applied to the device (the key data result: 0 sent).
    void profileApplied(int keyData);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs an edit on the device's queue; a later edit with the same field
    // replaces one that has not started yet. writesDevice: false for values
    // kept in the profile only.
    void PostEdit(const std::string& field, std::function<DeviceCommit()> edit,
                  bool writesDevice = true);
    // A note in the hint line below the page, for a few seconds.
    void ShowHint(const QString& text, bool ok);
    // What the hint line says between results.
    void SetHintId(const QString& id);
    // Said in front of the next edit's result.
    void SetPendingNote(const QString& note) { pendingNote_ = note; }
    // Options prefix + 0 … count-1, `selected` checked.
    void SelectOption(const QString& prefix, int count, int selected);
    // The profile bar's notifications; true when it took the notification.
    bool HandleBarNotify(const Notification& n);
    // The lighting panel in page 0 of "device_function_layout" (the lighting
    // tab), in place of its pending hint; made once by the page's constructor.
    void BuildLightPanel();
    // Reads the light state and lists on the device's queue and shows them.
    void RefreshLightPanel();
    // The panel's notifications; true when it took the notification.
    bool HandleLightNotify(const Notification& n);
    // The colour dialog over the page; nothing when cancelled.
    std::optional<uint32_t> PickColour(uint32_t current);
    // Feature tab `tab` was checked and its page shown.
    virtual void OnFeatureTabShown(int tab) { (void)tab; }
    // The picture whose LEDs can be selected, and each LED's area in it by
    // LED number (empty: not on the picture). None by default.
    virtual QWidget* LedSelectPicture() const { return nullptr; }
    virtual std::vector<QRect> LedRects() const { return {}; }
    // Texts the language ids do not cover; a page that adds its own calls this.
    void DoRetranslate() override;

  private:
    void DoSelectFeatureTab(int tab) override;
    // Made at the first showing of the lighting tab, once the picture is built.
    void BuildLedSelection();
    void ApplyLedOverlay(const LightListItem& item);
    // The user's effects: the panel below the lighting panel, and its
    // requests run on the device's queue.
    void BuildCustomEffectPanel(QWidget* column);
    void ShowCustomEffects();
    struct CustomEffectJob;
    void PostCustomEffect(const std::string& what, std::function<CustomEffectJob()> work);
    void CustomEffectDone(const CustomEffectJob& job);
    void ShowSelectedLedItem();
    // The panel is shown for a wireless device and, on the mouse pad, while a
    // phone lies on it.
    void DoShowStatus(const StatusRecord& record) override;
    void BuildPowerPanel();
    void ShowEditResult(const DeviceCommit& c, bool writesDevice);
    void ShowDefaultHint();
    void ApplyProfile(int index);
    void ReloadProfile();
    void ProfileDone(int keyData, const KeyDataMessage& message);

    CDeviceProfileUI* bar_ = nullptr;
    CMpDevicePowerUI* power_ = nullptr;
    CLightControlUI* light_ = nullptr;
    CLedOverlayControlUI* overlay_ = nullptr;
    CCustomEffectControlUI* custom_ = nullptr;
    LedSelectOverlay* ledSelect_ = nullptr;
    std::vector<LightListItem> overlays_;  // the per-LED list as last read
    uint64_t lightEdits_ = 0;              // lighting edits posted so far (UI thread)
    QString pendingNote_;
    QTimer hintReset_;  // puts the hint line back after an edit's result
    QString hintId_ = "device_tishi_info";
    static constexpr int kEditResultShownMs = 5000;
    static constexpr int kPageMinimumWidth = 600;
};

// Why a device did not take a change, as a language id of the hint line.
const char* EditReasonId(int sent);
// Checks a button of the page without raising its notification.
void SetPageChecked(QWidget* root, const QString& name, bool on);
