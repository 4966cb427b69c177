/*
 * Builds fixed-size report frames: a report id in byte 0, a 16-bit checksum in bytes 1 and 2, then
 * command, length, offset, status and payload. BuildFrame clears the frame and sets the id and
 * command, then calls RefillFrame. RefillFrame writes the per-call fields and payload and
 * recomputes the checksum, so a caller can change length, offset and payload while keeping the
 * command. FormatTraceLine prints the first 32 bytes in hex.
 */
#include "link/command_frame.h"

#include <algorithm>
#include <cstdio>

// Sums every byte from the command byte to the end of the frame, keeping the low 16 bits; for
// example, bytes 0x01, 0xFF and 0x02 give 0x0102.
uint16_t FrameChecksum(const uint8_t* frame) {
    unsigned sum = 0;
    for (size_t i = kFrameCommandByte; i < kFrameSize; ++i)
        sum += frame[i];
    return static_cast<uint16_t>(sum & 0xFFFFu);
}

void SetFrameChecksum(uint8_t* frame) {
    const uint16_t sum = FrameChecksum(frame);
    // Little-endian: 0x0102 stores 0x02 in byte 1 and 0x01 in byte 2.
    frame[1] = static_cast<uint8_t>(sum & 0xFF);
    frame[2] = static_cast<uint8_t>(sum >> 8);
}

void BuildFrame(CommandFrame& frame, uint8_t command, uint8_t length, uint16_t offset,
                const uint8_t* payload, size_t payloadLength) {
    // Byte 0 is skipped because it is set just below.
    std::fill(frame.begin() + 1, frame.end(), uint8_t{0});
    frame[0] = kFrameReportId;
    frame[kFrameCommandByte] = command;
    RefillFrame(frame, length, offset, payload, payloadLength);
}

void RefillFrame(CommandFrame& frame, uint8_t length, uint16_t offset, const uint8_t* payload,
                 size_t payloadLength) {
    frame[kFrameLengthByte] = length;
    frame[kFrameOffsetLowByte] = static_cast<uint8_t>(offset & 0xFF);
    frame[kFrameOffsetHighByte] = static_cast<uint8_t>(offset >> 8);
    frame[kFrameStatusByte] = 0;
    // A longer payload is cut to kFrameMaxPayload bytes; payload bytes past n keep what they held,
    // which after BuildFrame is zeros.
    const size_t n = std::min(payloadLength, kFrameMaxPayload);
    if (payload && n > 0)
        std::copy_n(payload, n, frame.begin() + kFramePayloadOffset);
    // Last, so the checksum covers every field written above.
    SetFrameChecksum(frame.data());
}

// Reads b[0] to b[31]; the caller must supply at least 32 bytes. Bytes are printed in groups of
// four.
std::string FormatTraceLine(const uint8_t* b) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   "
                  "%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  "
                  "%02x %02x %02x %02x  %02x %02x %02x %02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12],
                  b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21], b[22], b[23],
                  b[24], b[25], b[26], b[27], b[28], b[29], b[30], b[31]);
    return line;
}
