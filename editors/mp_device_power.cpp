/*
 * Builds a device's power panel: a wireless logo, a battery picture, a 0 to 100 bar with its
 * percentage, and for a mouse pad a phone picture and phone type instead of the battery parts.
 * ShowStatus decodes a raw status record for the device kind through ReadPowerStatus and updates
 * only the parts that status reports, leaving the others as they were. The whole panel starts
 * hidden until ShowPowerLayout turns it on.
 */
#include "editors/mp_device_power.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int kPictureSize = 20;

// A fixed square label that scales its pixmap to kPictureSize.
QLabel* Picture(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(kPictureSize, kPictureSize);
    label->setScaledContents(true);
    return label;
}

}  // namespace

CMpDevicePowerUI::CMpDevicePowerUI(DeviceKind kind, const QString& pictures,
                                   std::function<QString(const QString&)> text, QWidget* parent)
    : QWidget(parent), kind_(kind), pictures_(pictures), text_(std::move(text)) {
    setObjectName("device_power_switch");
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    layout_ = new QWidget(this);
    layout_->setObjectName("device_power_Layout");
    layout_->setProperty("skinRole", "powerPanel");
    outer->addWidget(layout_);
    auto* row = new QHBoxLayout(layout_);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);

    wireless_ = Picture(layout_, "device_wuxian_logo");
    QString logo;
    SetPicture(wireless_, "power/wireless.svg", logo);
    wireless_->hide();
    wireless_->setProperty("langTipId", "power_wireless_tip");
    wireless_->setToolTip(text_("power_wireless_tip"));
    status_ = Picture(layout_, "device_power_status");
    progress_ = new QProgressBar(layout_);
    progress_->setObjectName("device_Power_progress");
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setFixedSize(64, 10);
    value_ = new QLabel(layout_);
    value_->setObjectName("device_power_value");
    value_->setMinimumWidth(36);
    phoneIcon_ = Picture(layout_, "device_phone_picture");
    phoneText_ = new QLabel(layout_);
    phoneText_->setObjectName("device_phone_type");
    for (QWidget* w : {static_cast<QWidget*>(wireless_), static_cast<QWidget*>(status_),
                       static_cast<QWidget*>(progress_), static_cast<QWidget*>(value_),
                       static_cast<QWidget*>(phoneIcon_), static_cast<QWidget*>(phoneText_)})
        row->addWidget(w);
    row->addStretch(1);
    // A pad has no battery; the others carry no phone.
    const bool pad = kind == DeviceKind::MousePad;
    status_->setVisible(!pad);
    progress_->setVisible(!pad);
    value_->setVisible(!pad);
    phoneIcon_->setVisible(pad);
    phoneText_->setVisible(pad);
    // Stays hidden until ShowPowerLayout(true).
    layout_->hide();
}

void CMpDevicePowerUI::ShowPowerLayout(bool on) {
    layout_->setVisible(on);
}

// Also stores the name in shown, so the caller's field tracks the picture now displayed.
void CMpDevicePowerUI::SetPicture(QLabel* label, const QString& name, QString& shown) {
    shown = name;
    // The path is a plain concatenation, so pictures_ needs its trailing separator, as in "skin/"
    // + "power/wireless.svg".
    label->setPixmap(QIcon(pictures_ + name).pixmap(kPictureSize, kPictureSize));
}

void CMpDevicePowerUI::ShowStatus(const uint8_t* record, size_t length) {
    const PowerStatus s = ReadPowerStatus(record, length, kind_);
    if (s.HasBattery()) {
        // The bar is clamped while the text is not: a reading of 105 fills the bar and shows
        // "105%".
        progress_->setValue(s.percent > 100 ? 100 : s.percent);
        value_->setText(QString("%1%").arg(s.percent));
        // A state the panel does not know keeps the picture shown.
        if (const QString picture = ChargePicture(s.charge); !picture.isEmpty()) {
            SetPicture(status_, picture, statusPicture_);
            const QString id = QString("power_state_") + ChargeWord(s.charge);
            status_->setProperty("langTipId", id);
            status_->setToolTip(text_(id));
        }
        // Set on every battery update, so it turns false again once charging stops.
        progress_->setProperty("charging", s.charge == ChargeState::Charging);
        // The "power_tip" text carries a %1 that receives the percentage.
        setToolTip(text_("power_tip").arg(s.percent));
    }
    // When the status gives no wireless logo information, the logo keeps its previous visibility.
    if (s.ShowsWirelessLogo())
        wireless_->setVisible(s.throughReceiver);
    if (s.HasPhone()) {
        phoneId_ = PhoneTypeId(s.phone);
        phoneText_->setProperty("langId", phoneId_);  // the language switch translates it
        phoneText_->setText(text_(phoneId_));
        SetPicture(phoneIcon_, PhoneTypePicture(s.phone), phonePicture_);
    }
}
