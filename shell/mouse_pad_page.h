// The page of the mouse pad: its picture with its 15 LEDs (LED 0 and seven
// zones of two) showing the lighting preview, the profile bar, the lighting
// tab and the power panel while a phone lies on the pad.
#pragma once

#include <QVector>

#include "devices/mouse_pad_snapshot.h"
#include "devices/zentrel_mouse_pad_device.h"
#include "shell/settings_page.h"

class CLedDotUI;
class LedPicture;

class MousePadPage final : public SettingsPage {
    Q_OBJECT
  public:
    MousePadPage(DeviceHub& hub, CZentrelMousePadDevice& pad, QWidget* parent = nullptr);

    CZentrelMousePadDevice& Pad() { return pad_; }
    const MousePadSnapshot& State() const { return state_; }
    LedPicture* Picture() const { return ledPicture_; }
    CLedDotUI* Led(int index) const {
        return index >= 0 && index < leds_.size() ? leds_[index] : nullptr;
    }

    // A lighting edit (the lighting editor's): light state, profile, mirror
    // and the pad's block, on the pad's queue; the hint line says the result.
    void PostLightEdit(const LightInfo& light);

  private:
    void DoShowSnapshot(const SnapshotPtr& snapshot) override;
    void DoShowFrame() override;
    bool DoHandleNotify(const Notification& n) override;
    QWidget* LedSelectPicture() const override;
    std::vector<QRect> LedRects() const override;

    CZentrelMousePadDevice& pad_;
    QVector<CLedDotUI*> leds_;
    LedPicture* ledPicture_ = nullptr;
    MousePadSnapshot state_;
};
