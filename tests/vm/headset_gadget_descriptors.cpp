/*
 * Builds the raw USB descriptors of the test headset gadget as byte vectors. Each helper in the
 * anonymous namespace returns one descriptor, and 16-bit fields are split low byte first.
 * GadgetConfiguration joins the audio control interface and its terminals and units, two streaming
 * interfaces and the HID interface into one block. It works out the class-specific header length
 * and the configuration's total length from the bytes it has just assembled, so both stay correct
 * when a unit is added or removed. The HID class descriptor and the HID endpoint descriptor are
 * also exported on their own.
 */
#include "tests/vm/headset_gadget_descriptors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// USB class-specific descriptor types: the audio units use the interface type, and each streaming
// endpoint's extra descriptor uses the endpoint type.
constexpr uint8_t kCsInterface = 0x24;
constexpr uint8_t kCsEndpoint = 0x25;

void Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Lo and Hi split a 16-bit field low byte first and drop any higher bits. For example, 0x0301
// becomes 0x01 then 0x03.
uint8_t Lo(unsigned v) {
    return static_cast<uint8_t>(v & 0xFF);
}
uint8_t Hi(unsigned v) {
    return static_cast<uint8_t>((v >> 8) & 0xFF);
}

Bytes Interface(uint8_t number, uint8_t alt, uint8_t endpoints, uint8_t cls, uint8_t sub) {
    return {9, 4, number, alt, endpoints, cls, sub, 0, 0};
}

Bytes InputTerminal(uint8_t id, unsigned type, uint8_t channels, unsigned config) {
    return {12, kCsInterface, 2, id, Lo(type), Hi(type), 0, channels, Lo(config), Hi(config), 0, 0};
}

Bytes OutputTerminal(uint8_t id, unsigned type, uint8_t source) {
    return {9, kCsInterface, 3, id, Lo(type), Hi(type), 0, source, 0};
}

// Controls: mute (bit 0) and volume (bit 1), on the master channel or on each channel.
Bytes FeatureUnit(uint8_t id, uint8_t source, uint8_t channels, bool perChannel) {
    // The length byte counts the six fixed bytes, the master control byte, one control byte per
    // channel and the trailing zero. With channels = 2 that is 7 + 2 + 1 = 10 bytes, which matches
    // what is pushed.
    Bytes d{static_cast<uint8_t>(7 + channels + 1), kCsInterface, 6, id, source, 1};
    d.push_back(perChannel ? 0x00 : 0x03);
    for (uint8_t c = 0; c < channels; ++c)
        d.push_back(perChannel ? 0x03 : 0x00);
    d.push_back(0);
    return d;
}

// One streaming interface: alternate 0 without endpoints, alternate 1 with a
// 16-bit 48 kHz isochronous endpoint.
Bytes Streaming(uint8_t number, uint8_t terminal, uint8_t channels, uint8_t endpoint) {
    Bytes d = Interface(number, 0, 0, 1, 2);
    Append(d, Interface(number, 1, 1, 1, 2));
    Append(d, {7, kCsInterface, 1, terminal, 1, 0x01, 0x00});  // general, PCM
    Append(d, {11, kCsInterface, 2, 1, channels, 2, 16, 1, 0x80, 0xBB, 0x00});
    // This is the largest packet in bytes: 48 samples per 1 ms frame times channels times 2 bytes.
    // That gives 192 for two channels and 96 for one.
    const unsigned packet = 48u * channels * 2u;
    // Address 0x82 has the direction bit set and gets 0x05; address 0x01 does not and gets 0x09.
    const uint8_t sync = (endpoint & 0x80) ? 0x05 : 0x09;  // asynchronous in, adaptive out
    Append(d, {9, 5, endpoint, sync, Lo(packet), Hi(packet), 1, 0, 0});
    Append(d, {7, kCsEndpoint, 1, 0, 0, 0, 0});
    return d;
}

}  // namespace

Bytes GadgetDeviceDescriptor(uint16_t vendor, uint16_t product) {
    return {18,         1,           0x00,        0x02, 0,    0, 0, 64, Lo(vendor),
            Hi(vendor), Lo(product), Hi(product), 0x00, 0x01, 0, 0, 0,  1};
}

Bytes GadgetHidDescriptor(uint16_t reportDescriptorLength) {
    return {
        9, 0x21, 0x11, 0x01, 0, 1, 0x22, Lo(reportDescriptorLength), Hi(reportDescriptorLength)};
}

Bytes GadgetHidEndpointDescriptor() {
    return {7, 5, kGadgetHidEndpoint, 0x03, Lo(kGadgetReportSize), Hi(kGadgetReportSize), 1};
}

Bytes GadgetConfiguration(uint16_t reportDescriptorLength) {
    Bytes units;
    Append(units, InputTerminal(1, 0x0101, 2, 0x0003));
    Append(units, OutputTerminal(2, 0x0301, 1));
    Append(units, InputTerminal(3, 0x0201, 1, 0x0000));
    Append(units, FeatureUnit(kGadgetCaptureUnit, 3, 1, false));
    Append(units, OutputTerminal(5, 0x0101, kGadgetCaptureUnit));
    Append(units, InputTerminal(6, 0x0201, 2, 0x0003));
    Append(units, FeatureUnit(kGadgetSideToneUnit, 6, 2, true));
    Append(units, OutputTerminal(8, 0x0302, kGadgetSideToneUnit));
    // The header's 10 bytes plus the units. Here that is 3×12 + 3×9 + (9 + 10) = 82 bytes of
    // units, so the value is 92.
    const unsigned controlLength = 10 + static_cast<unsigned>(units.size());

    Bytes body = Interface(0, 0, 0, 1, 1);
    Append(body, {10, kCsInterface, 1, 0x00, 0x01, Lo(controlLength), Hi(controlLength), 2, 1, 2});
    Append(body, units);
    Append(body, Streaming(1, 1, 2, 0x01));
    Append(body, Streaming(2, 5, 1, 0x82));
    Append(body, Interface(kGadgetHidInterface, 0, 1, 3, 0));
    Append(body, GadgetHidDescriptor(reportDescriptorLength));
    Append(body, GadgetHidEndpointDescriptor());

    // The 9 counts the configuration descriptor itself. This runs after every append, so the total
    // covers the whole body.
    const unsigned total = 9 + static_cast<unsigned>(body.size());
    Bytes config{9, 2, Lo(total), Hi(total), 4, 1, 0, 0x80, 50};
    Append(config, body);
    return config;
}
