// The USB descriptors of the test headset that r730-headset-gadget presents
// through gadgetfs: the headset's ids, a USB audio class 1 function on
// interfaces 0-2 and the simulated headset's HID interface at interface 3.
//
// Audio topology (unit ids):
//   1 USB streaming in (2 ch) ---------------------------> 2 speaker out
//   3 microphone (1 ch) -> 4 feature: mute, volume (master) -> 5 USB streaming out
//   6 microphone (2 ch) -> 7 feature: mute, volume (per channel) -> 8 headphones
// Unit 4 is the microphone level ("Mic Capture ..."), unit 7 the side tone
// ("Mic Playback ..."), as the headset's chip names them. Each streaming
// interface has an isochronous alternate setting, so the host sees real PCM
// streams; no sound flows (the emulated controller carries no isochronous data).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint8_t kGadgetCaptureUnit = 4;
inline constexpr uint8_t kGadgetSideToneUnit = 7;
inline constexpr uint8_t kGadgetHidInterface = 3;
inline constexpr uint8_t kGadgetHidEndpoint = 0x85;  // the emulated controller's ep5in-int
inline constexpr const char* kGadgetHidEndpointName = "ep5in-int";
inline constexpr uint16_t kGadgetReportSize = 64;

// Volume range of both feature units, in 1/256 dB: -100 dB to 0 dB in 1 dB steps.
inline constexpr int16_t kGadgetVolumeMin = -100 * 256;
inline constexpr int16_t kGadgetVolumeMax = 0;
inline constexpr int16_t kGadgetVolumeRes = 256;

std::vector<uint8_t> GadgetDeviceDescriptor(uint16_t vendor, uint16_t product);
// The full-speed configuration with the HID report descriptor's length.
std::vector<uint8_t> GadgetConfiguration(uint16_t reportDescriptorLength);
// The HID class descriptor of interface 3 (as inside the configuration).
std::vector<uint8_t> GadgetHidDescriptor(uint16_t reportDescriptorLength);
// The interrupt endpoint's descriptor.
std::vector<uint8_t> GadgetHidEndpointDescriptor();
