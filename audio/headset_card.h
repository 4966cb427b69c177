// Finds the headset's sound card by the USB ids of the device it belongs to
// (sysfs through libudev), and watches sound cards come and go.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint16_t kHeadsetAudioVendor = 0x0C76;
inline constexpr uint16_t kHeadsetAudioProduct = 0x1630;

struct HeadsetCard {
    int number = -1;  // the ALSA card number, -1 when there is none
    std::string why;  // language id of why there is none ("" when found)
};

HeadsetCard FindHeadsetCard(uint16_t vendor = kHeadsetAudioVendor,
                            uint16_t product = kHeadsetAudioProduct);

// A udev monitor of the "sound" subsystem: its descriptor becomes readable
// when a card arrives or leaves; Drain reads what arrived and says whether a
// card came or went.
class SoundCardMonitor {
  public:
    SoundCardMonitor();
    ~SoundCardMonitor();
    SoundCardMonitor(const SoundCardMonitor&) = delete;
    SoundCardMonitor& operator=(const SoundCardMonitor&) = delete;
    int Fd() const;  // -1 when the monitor could not be made
    bool Drain();

  private:
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
};
