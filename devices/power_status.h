// What a device's status record means to the user: the battery charge and
// charging state, the connection, and the phone lying on a mouse pad. The
// power panel of the pages, the device list, the tray and `r730ctl DEVICE
// battery` all read a record through it; low-battery notices are decided here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "devices/device_kind.h"

// Status record bytes (6 bytes; fewer read as zeros).
inline constexpr size_t kStatusPercent = 0;
inline constexpr size_t kStatusCharging = 1;
inline constexpr size_t kStatusReceiver = 3;
inline constexpr size_t kStatusPhone = 5;

enum class ChargeState { OnBattery = 0, Charging = 1, Charged = 2, Unknown };
enum class PhoneType { None = 0, IPhone = 1, Samsung = 2, Other = 3 };

struct PowerStatus {
    DeviceKind kind = DeviceKind::Mouse;
    int percent = 0;
    int chargeByte = 0;
    ChargeState charge = ChargeState::OnBattery;
    bool throughReceiver = false;
    PhoneType phone = PhoneType::None;

    bool HasBattery() const { return kind != DeviceKind::MousePad; }
    // Only a mouse or keyboard is reached through the receiver.
    bool ShowsWirelessLogo() const {
        return kind == DeviceKind::Mouse || kind == DeviceKind::Keyboard;
    }
    bool HasPhone() const { return kind == DeviceKind::MousePad; }
};

PowerStatus ReadPowerStatus(const uint8_t* record, size_t length, DeviceKind kind);

// Language ids and picture names (in the skin's "power" folder).
const char* PhoneTypeId(PhoneType phone);       // "Phone_type_iphone", … "Phone_type_no_device"
const char* PhoneTypePicture(PhoneType phone);  // "power/Phone_type_iphone.svg", …
// Empty for a state the panel does not know (it keeps its picture then).
const char* ChargePicture(ChargeState charge);  // "power/powered.svg", …
const char* PhoneTypeWord(PhoneType phone);     // "iphone", "samsung", "other", "none"
const char* ChargeWord(ChargeState charge);     // "battery", "charging", "charged", "unknown"

// Notices of a low battery: at 15 % and at 5 %, each once while the device
// stays connected (Reset when it connects again), for a device reached
// through the receiver that is not charging.
inline constexpr int kLowBatteryLevels[] = {15, 5};
class LowBatteryNotices {
  public:
    // The level crossed by this reading, if a notice is due.
    std::optional<int> Take(const PowerStatus& status);
    void Reset() { given_ = 0; }

  private:
    unsigned given_ = 0;  // bit i: kLowBatteryLevels[i] was noticed
};
