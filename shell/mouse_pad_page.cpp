/*
 * Builds the mouse pad's settings page on the shared SettingsPage base. It collects the pad's LED
 * dots and hangs a LedPicture over the pad picture. It hides every feature tab but lighting, and
 * it routes snapshots, LED frames and notifications through the base's light and profile-bar
 * handling.
 */
#include "shell/mouse_pad_page.h"

#include "devices/device_kind.h"
#include "profiles/feature_tabs.h"
#include "shell/led_dot.h"
#include "shell/led_picture.h"
#include "shell/skin.h"

namespace {

constexpr int kLightingTab = 1;

}  // namespace

MousePadPage::MousePadPage(DeviceHub& hub, CZentrelMousePadDevice& pad, QWidget* parent)
    : SettingsPage(hub, pad, "mousepad_page.ui", parent), pad_(pad) {
    SetHintId("mousepad_tishi_info");
    // The dot count comes from the pad's device-kind row, so the layout is expected to name its
    // dots light_0 up to light_(count−1).
    for (int i = 0; i < RowOf(DeviceKind::MousePad).LedCount(); ++i)
        leds_.push_back(FindControl<CLedDotUI>(Content(), QString("light_%1").arg(i)));
    ledPicture_ =
        new LedPicture(FindControl<QWidget>(Content(), "mousepad_device_key_light"), leds_, this);
    // The pad has lighting only.
    for (int tab = 2; tab <= kFeatureTabCount; ++tab)
        if (auto* option =
                FindControl<QWidget>(Content(), kFeatureTabNames[static_cast<size_t>(tab - 1)]))
            option->hide();
    BuildLightPanel();
    // Lighting is chosen after the other tabs are hidden, so the page opens on its only visible
    // tab.
    SelectFeatureTab(kLightingTab);
}

QWidget* MousePadPage::LedSelectPicture() const {
    return FindControl<QWidget>(Content(), "mousepad_device_key_light");
}

std::vector<QRect> MousePadPage::LedRects() const {
    return DotRects(LedSelectPicture(), leds_);
}

void MousePadPage::PostLightEdit(const LightInfo& light) {
    CZentrelMousePadDevice* pad = &pad_;
    // Only the device pointer is captured, so the work posted by PostEdit does not depend on the
    // page.
    PostEdit("light", [pad, light] { return pad->EditLight(light); });
}

void MousePadPage::DoShowSnapshot(const SnapshotPtr& snapshot) {
    // The snapshot is assumed to be a MousePadSnapshot. It is copied into state_ before the light
    // panel and the picture are redrawn.
    state_ = static_cast<const MousePadSnapshot&>(*snapshot);
    RefreshLightPanel();
    DoShowFrame();
}

void MousePadPage::DoShowFrame() {
    ledPicture_->Show(pad_.Frame());
}

bool MousePadPage::DoHandleNotify(const Notification& n) {
    return HandleBarNotify(n) || HandleLightNotify(n);
}
