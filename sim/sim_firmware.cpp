/*
 * Handles the simulated device's command protocol. Handle checks a 64-byte frame: its length, its
 * checksum, that the kind supports the command, and that the payload is at most 56 bytes. It then
 * reads or writes the addressed memory area and answers with the command, length and offset echoed
 * and a status in byte 7. Commands 1 and 2 bracket a transfer, and macro and firing data written
 * inside one are decoded only when command 2 closes it. Every public method takes mutex_, so the
 * interfaces may call in from different threads, and the getters return copies.
 */
#include "sim/sim_firmware.h"

#include <algorithm>

namespace {

constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusRefused = 0xFF;
constexpr size_t kMaxPayload = 56;

// The checksum is the 16-bit sum of bytes 3 to 63, stored little-endian in bytes 1 and 2. For
// example, a frame whose only non-zero byte from 3 on is command 5 needs byte 1 = 5 and byte 2 =
// 0.
bool ChecksumMatches(const uint8_t* frame) {
    unsigned sum = 0;
    for (size_t i = 3; i < kSimFrameSize; ++i)
        sum += frame[i];
    return (sum & 0xFFFFu) == static_cast<unsigned>(frame[1] | (frame[2] << 8));
}

}  // namespace

SimFirmware::SimFirmware(SimKind kind, const SimOptions& options)
    : kind_(kind), memory_(FactoryMemory(kind, options)) {}

bool SimFirmware::Supports(uint8_t command) const {
    // Command sets per kind: a command outside the kind's set is refused even when Handle has a
    // case for it.
    static const std::vector<uint8_t> mouse = {1, 2, 3, 4, 5, 6, 7, 9, 21, 23, 26, 0xAA};
    static const std::vector<uint8_t> keyboard = {1,  2,  3,  5,  6,  7,  9,   10,
                                                  11, 18, 21, 26, 27, 28, 0xAA};
    static const std::vector<uint8_t> pad = {1, 2, 3, 5, 6, 26};
    static const std::vector<uint8_t> headset = {1, 2, 5, 6, 26};
    // Starts at the mouse set so the pointer is valid whatever kind_ holds.
    const std::vector<uint8_t>* set = &mouse;
    switch (kind_) {
        case SimKind::Mouse:
            set = &mouse;
            break;
        case SimKind::Keyboard:
            set = &keyboard;
            break;
        case SimKind::MousePad:
            set = &pad;
            break;
        case SimKind::Headset:
            set = &headset;
            break;
    }
    return std::find(set->begin(), set->end(), command) != set->end();
}

uint8_t* SimFirmware::Area(std::vector<uint8_t>& area, size_t offset, size_t length) {
    // Compares length with the room left instead of adding offset + length, so the sum cannot
    // wrap. For example, with a 512-byte area, offset 500 and length 20, 20 > 12 gives null. An
    // offset equal to the size with length 0 passes and copies nothing.
    if (offset > area.size() || length > area.size() - offset)
        return nullptr;
    return area.data() + offset;
}

SimFrame SimFirmware::Handle(const uint8_t* frame, size_t length) {
    SimFrame reply{};
    // Byte 0 is the command frame's report id; it is set before any early return, so even a
    // short-frame refusal carries it.
    reply[0] = 4;
    std::lock_guard lock(mutex_);
    ++stats_.frames;
    // A short frame cannot be parsed, so only the status is set and the echo bytes stay zero.
    if (length < kSimFrameSize) {
        ++stats_.refused;
        reply[7] = kStatusRefused;
        return reply;
    }
    const uint8_t command = frame[3];
    const size_t len = frame[4];
    // The offset is little-endian in bytes 5 and 6; for example, 0x80, 0x01 gives 384.
    const size_t offset = static_cast<size_t>(frame[5] | (frame[6] << 8));
    std::copy_n(frame + 3, 4, reply.begin() + 3);  // command, length, offset echoed
    // The payload starts at byte 8, and at most 56 bytes end at byte 63, so both copies stay
    // inside the 64-byte frames.
    const uint8_t* payload = frame + 8;
    uint8_t* out = reply.data() + 8;

    // Any path that does not set OK, including an unknown command, an unsupported one or an
    // out-of-range request, ends here and is counted as refused.
    uint8_t status = kStatusRefused;
    if (!ChecksumMatches(frame)) {
        ++stats_.checksumErrors;
    } else if (Supports(command) && len <= kMaxPayload) {
        auto read = [&](std::vector<uint8_t>& area) {
            if (uint8_t* p = Area(area, offset, len)) {
                std::copy_n(p, len, out);
                status = kStatusOk;
            }
        };
        // When highWater is given, it keeps the largest end offset written; for example, 56-byte
        // writes at offsets 0 and 56 leave 112.
        auto write = [&](std::vector<uint8_t>& area, size_t* highWater = nullptr) {
            if (uint8_t* p = Area(area, offset, len)) {
                std::copy_n(payload, len, p);
                if (highWater)
                    *highWater = std::max(*highWater, offset + len);
                status = kStatusOk;
            }
        };
        // info and status are std::array, so they are copied into vectors to fit Area. A write to
        // info is copied back below, while the status block is only read.
        std::vector<uint8_t> info(memory_.info.begin(), memory_.info.end());
        std::vector<uint8_t> statusBlock(memory_.status.begin(), memory_.status.end());
        switch (command) {
            case 1:
                // Opening a transfer forgets earlier writes, so only blocks written after this
                // point are decoded on close.
                transferOpen_ = true;
                macroWritten_ = shootWritten_ = false;
                macroBytes_ = shootBytes_ = 0;
                ++stats_.transfersOpened;
                status = kStatusOk;
                break;
            case 2:
                // A close without an open decodes nothing but still counts and answers OK.
                if (transferOpen_)
                    DecodeWrittenBlocks();
                transferOpen_ = false;
                ++stats_.transfersClosed;
                status = kStatusOk;
                break;
            case 3:
                read(info);
                break;
            case 4:
                write(info);
                std::copy(info.begin(), info.end(), memory_.info.begin());
                break;
            case 5:
                read(memory_.settings);
                break;
            case 6:
                write(memory_.settings);
                break;
            case 7:
                read(memory_.keyTable);
                break;
            case 9:
                write(memory_.keyTable);
                break;
            case 10:
                read(memory_.lightTables);
                break;
            case 11:
                write(memory_.lightTables);
                break;
            case 18:
                write(memory_.lightFrame);
                break;
            case 21:
                write(memory_.macroData, &macroBytes_);
                // Stays true once any write in this transfer succeeded; a later refused write does
                // not clear it.
                macroWritten_ = macroWritten_ || status == kStatusOk;
                break;
            case 23:
                write(memory_.shootData, &shootBytes_);
                shootWritten_ = shootWritten_ || status == kStatusOk;
                break;
            case 26:
                read(statusBlock);
                break;
            case 27:
                read(memory_.ledMap);
                break;
            case 28:
                lightControl_ = true;
                ++stats_.lightControlEntered;
                status = kStatusOk;
                break;
            case 0xAA:
                // This command answers without touching any memory area.
                out[0] = 0xFF;  // answering for itself: reachable
                status = kStatusOk;
                break;
            default:
                break;
        }
    }
    if (status == kStatusRefused)
        ++stats_.refused;
    reply[7] = status;
    return reply;
}

void SimFirmware::DecodeWrittenBlocks() {
    // Only areas written in the transfer are decoded, and the other keeps its last decoded block.
    // The whole area is passed, not just up to the high-water mark.
    if (macroWritten_)
        macroBlock_ = DecodeEventBlock(memory_.macroData.data(), memory_.macroData.size(), -1);
    if (shootWritten_)
        shootBlock_ = DecodeEventBlock(memory_.shootData.data(), memory_.shootData.size(), 4);
    macroWritten_ = shootWritten_ = false;
}

bool SimFirmware::TakeLightReport(const uint8_t* report, size_t length) {
    // Checked before locking: the device must be a headset, the report at least 4 bytes, and the
    // first byte 0xFF.
    if (kind_ != SimKind::Headset || length < 4 || report[0] != 0xFF)
        return false;
    const uint8_t group = report[1], selector = report[2];
    if ((group != 0x22 && group != 0x44) || selector < 0xAA || selector > 0xAF)
        return false;
    // Group 0x22 takes slots 0 to 5 and group 0x44 slots 6 to 11, matching the twelve slots
    // FactoryMemory creates. For example, 0x44 with selector 0xAC is slot 8.
    const size_t index = (group == 0x44 ? 6u : 0u) + (selector - 0xAAu);
    std::lock_guard lock(mutex_);
    ++stats_.lightReports;
    std::vector<uint8_t>& slot = memory_.lightReports[index];
    // The slot is first reset to 17 zero bytes, so a shorter report leaves zeros after its end and
    // a longer one is cut to 17 bytes.
    slot.assign(kSimHeadsetLightReport, 0);
    std::copy_n(report, std::min(length, kSimHeadsetLightReport), slot.begin());
    return true;
}

uint16_t SimFirmware::PressProfileButton() {
    std::lock_guard lock(mutex_);
    // At least one profile, so the modulo never divides by zero.
    const int profiles = std::max(1, memory_.profiles);
    // Byte 0 of the settings area is the active profile. With 4 profiles, 3 wraps to 0 and the
    // code returned is 0x1000.
    const auto next = static_cast<uint8_t>((memory_.settings[0] + 1) % profiles);
    memory_.settings[0] = next;
    return static_cast<uint16_t>(0x1000 | next);
}

SimMemory SimFirmware::Memory() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

void SimFirmware::SetMemory(const SimMemory& memory) {
    std::lock_guard lock(mutex_);
    memory_ = memory;
}

SimFirmwareStats SimFirmware::Stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

bool SimFirmware::TransferOpen() const {
    std::lock_guard lock(mutex_);
    return transferOpen_;
}

bool SimFirmware::LightControl() const {
    std::lock_guard lock(mutex_);
    return lightControl_;
}

SimDecodedBlock SimFirmware::LastMacroBlock() const {
    std::lock_guard lock(mutex_);
    return macroBlock_;
}

SimDecodedBlock SimFirmware::LastShootBlock() const {
    std::lock_guard lock(mutex_);
    return shootBlock_;
}

void SimFirmware::SetBattery(uint8_t percent, uint8_t charging) {
    std::lock_guard lock(mutex_);
    // Status bytes 0 and 1 are what command 26 reads at offsets 0 and 1.
    memory_.status[0] = percent;
    memory_.status[1] = charging;
}

void SimFirmware::SetFirmwareVersion(uint16_t version) {
    std::lock_guard lock(mutex_);
    memory_.firmwareVersion = version;
}
