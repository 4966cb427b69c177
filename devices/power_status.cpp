/*
 * Turns a raw status record into a PowerStatus, and maps its states to language ids, picture names
 * and plain words. LowBatteryNotices remembers which low-battery levels were already announced.
 */
#include "devices/power_status.h"

PowerStatus ReadPowerStatus(const uint8_t* record, size_t length, DeviceKind kind) {
    // Bytes past the record's length, and every byte of a null record, read as 0.
    auto byte = [&](size_t i) -> int { return record && i < length ? record[i] : 0; };
    PowerStatus s;
    s.kind = kind;
    s.percent = byte(kStatusPercent);
    s.chargeByte = byte(kStatusCharging);
    // Charge bytes 0-2 map to the enum and any other byte to Unknown. The raw byte stays in
    // chargeByte.
    s.charge = s.chargeByte <= 2 ? static_cast<ChargeState>(s.chargeByte) : ChargeState::Unknown;
    s.throughReceiver = byte(kStatusReceiver) != 0;
    const int phone = byte(kStatusPhone);
    // Only bytes 1-3 name a phone; 0 or any other byte means none.
    s.phone = phone >= 1 && phone <= 3 ? static_cast<PhoneType>(phone) : PhoneType::None;
    return s;
}

const char* PhoneTypeId(PhoneType phone) {
    switch (phone) {
        case PhoneType::IPhone:
            return "Phone_type_iphone";
        case PhoneType::Samsung:
            return "Phone_type_samsung";
        case PhoneType::Other:
            return "Phone_type_other";
        case PhoneType::None:
            break;
    }
    // None falls through to the no-device id, the same pattern as the other mappings below.
    return "Phone_type_no_device";
}

const char* PhoneTypePicture(PhoneType phone) {
    switch (phone) {
        case PhoneType::IPhone:
            return "power/Phone_type_iphone.svg";
        case PhoneType::Samsung:
            return "power/Phone_type_samsung.svg";
        case PhoneType::Other:
            return "power/Phone_type_other.svg";
        case PhoneType::None:
            break;
    }
    return "power/Phone_type_no_device.svg";
}

const char* ChargePicture(ChargeState charge) {
    switch (charge) {
        case ChargeState::OnBattery:
            return "power/powered.svg";
        case ChargeState::Charging:
            return "power/powering.svg";
        case ChargeState::Charged:
            return "power/power.svg";
        case ChargeState::Unknown:
            break;
    }
    return "";
}

const char* PhoneTypeWord(PhoneType phone) {
    switch (phone) {
        case PhoneType::IPhone:
            return "iphone";
        case PhoneType::Samsung:
            return "samsung";
        case PhoneType::Other:
            return "other";
        case PhoneType::None:
            break;
    }
    return "none";
}

const char* ChargeWord(ChargeState charge) {
    switch (charge) {
        case ChargeState::OnBattery:
            return "battery";
        case ChargeState::Charging:
            return "charging";
        case ChargeState::Charged:
            return "charged";
        case ChargeState::Unknown:
            break;
    }
    return "unknown";
}

std::optional<int> LowBatteryNotices::Take(const PowerStatus& status) {
    // By cable the device is powered (and charging) anyway.
    if (!status.HasBattery() || !status.throughReceiver || status.charge == ChargeState::Charging)
        return std::nullopt;
    // A reading skipped above leaves the given bits as they were, so charging pauses notices
    // without re-arming them.
    std::optional<int> due;
    unsigned bit = 1;
    for (int level : kLowBatteryLevels) {
        // Each level fires once until Reset. A reading of 12 % gives 15, and a later 4 % gives 5.
        // A first reading of 3 % sets both bits and returns 5.
        if (status.percent <= level && !(given_ & bit)) {
            given_ |= bit;
            due = level;  // the lowest level crossed is the one said
        }
        bit <<= 1;
    }
    return due;
}
