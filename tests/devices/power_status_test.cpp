// Status records as the power display reads them, and the low-battery notices.
#include "devices/power_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PowerStatus, RecordBytes) {
    // Byte 0 is the percentage, byte 1 the charge state, with 1 meaning charging, and byte 3
    // whether the record came through the receiver.
    const uint8_t mouse[] = {57, 1, 0, 1, 0, 0};
    PowerStatus s = ReadPowerStatus(mouse, sizeof mouse, DeviceKind::Mouse);
    EXPECT_EQ(s.percent, 57);
    EXPECT_EQ(s.charge, ChargeState::Charging);
    EXPECT_TRUE(s.throughReceiver);
    EXPECT_STREQ(ChargePicture(s.charge), "power/powering.svg");

    // For the pad, byte 5 carries the phone type; a value with no known type gives the no-device
    // id.
    const uint8_t pad[] = {0, 0, 0, 0, 0, 2};
    EXPECT_EQ(ReadPowerStatus(pad, sizeof pad, DeviceKind::MousePad).phone, PhoneType::Samsung);
    const uint8_t padUnknown[] = {0, 0, 0, 0, 0, 9};
    s = ReadPowerStatus(padUnknown, sizeof padUnknown, DeviceKind::MousePad);
    EXPECT_STREQ(PhoneTypeId(s.phone), "Phone_type_no_device");

    // Charge byte 3 has no state, so it reads as Unknown with an empty picture path.
    const uint8_t odd[] = {40, 3};
    s = ReadPowerStatus(odd, sizeof odd, DeviceKind::Keyboard);
    EXPECT_EQ(s.charge, ChargeState::Unknown);
    EXPECT_STREQ(ChargePicture(s.charge), "");  // the panel keeps its picture
    // A short record: the missing bytes are zeros.
    EXPECT_FALSE(s.throughReceiver);
    // A null record of length 0 reads as all zeros.
    EXPECT_EQ(ReadPowerStatus(nullptr, 0, DeviceKind::Mouse).percent, 0);
}

// Builds a six-byte mouse record for each percentage with the given charge and receiver bytes, and
// collects every level Take returns.
std::vector<int> Notices(LowBatteryNotices& n, std::initializer_list<int> percents, int charge = 0,
                         int receiver = 1) {
    std::vector<int> said;
    for (int p : percents) {
        const uint8_t record[] = {static_cast<uint8_t>(p),
                                  static_cast<uint8_t>(charge),
                                  0,
                                  static_cast<uint8_t>(receiver),
                                  0,
                                  0};
        if (auto level = n.Take(ReadPowerStatus(record, sizeof record, DeviceKind::Mouse)))
            said.push_back(*level);
    }
    return said;
}

TEST(LowBatteryNotices, OncePerLevelPerConnection) {
    LowBatteryNotices n;
    // 15 is said when the charge first reaches 15 and 5 when it reaches 5; a rise back to 15 or 5
    // says neither again.
    EXPECT_EQ(Notices(n, {60, 16, 15, 14, 15, 12, 6, 5, 4, 5, 3}), (std::vector<int>{15, 5}));
    EXPECT_TRUE(Notices(n, {2, 20, 10}).empty());  // not again on this connection
    n.Reset();
    EXPECT_EQ(Notices(n, {4, 3}), (std::vector<int>{5}));  // both crossed: the lower is said
    n.Reset();
    EXPECT_TRUE(Notices(n, {10, 4}, 1).empty());     // charging
    EXPECT_TRUE(Notices(n, {10, 4}, 0, 0).empty());  // by cable
    // The suppressed records used up no notice, so 10 still brings the 15 notice.
    EXPECT_EQ(Notices(n, {10}), (std::vector<int>{15}));
}

}  // namespace
