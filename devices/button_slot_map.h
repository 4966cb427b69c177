// Which key slot of the mouse's key table belongs to which of its eleven
// buttons. The table itself only shows factory functions: once a button has
// been given another function, its slot no longer says whose it is. So the map
// learned from the factory functions is kept in a small file per mouse, and a
// button keeps its slot for good: assigning one button never moves another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "profiles/profile_records.h"

inline constexpr size_t kMouseButtons = 11;
inline constexpr uint8_t kNoSlot = 0xAA;

// The slot of each button, kNoSlot for a button without one.
using ButtonSlots = std::array<uint8_t, kMouseButtons>;

// The factory function (category, param1, param2) of a button below kMouseButtons.
std::array<uint8_t, 3> ButtonFactoryFunction(size_t button);

// No button has a slot.
ButtonSlots NoButtonSlots();

// The map for a key table of `slots` slots (3 bytes each in `table`).
// `learned`: the map known before (from the file, or the one in use); `keys`
// and `macroCount`: the key list and the macro library's size, which say what
// the learned slots were last given.
//
// A learned slot is trusted while it is below `slots` and no other button
// claims the same slot. A trusted slot is kept, whatever it holds now, unless
// the table shows every button's factory function again and some trusted slot
// holds another button's factory function that its own button was not given:
// then the learned map does not fit this table and the map is built from the
// table again (a learned slot that still holds its own button's factory
// function is kept even then). A button still without a slot takes the first
// slot no other button has that holds its factory function, or none.
ButtonSlots BuildButtonSlots(std::span<const uint8_t> table, size_t slots,
                             const ButtonSlots& learned, std::span<const KeyEntry> keys,
                             size_t macroCount);

// The map file of one mouse, a plain name inside the device folder:
// "ButtonSlots_VVVV_PPPP_SSSS.json" (vendor id, product id, sensor id in hex).
std::string ButtonSlotFileName(uint16_t vendorId, uint16_t productId, uint16_t sensorId);

// A list of slots kept at path: {"slots": [slot or null, … `count` entries]};
// -1 for null and for an entry that is not a whole number from 0 to 169. A
// file that is missing, not a regular file (a link included), too large or not
// of this form gives `count` times -1.
std::vector<int> LoadSlotList(const std::string& path, size_t count);
// Writes the list (-1: null) whole to a temporary file renamed over path; a
// link at path is replaced, not followed. Returns 0 or the errno value.
int SaveSlotList(const std::string& path, std::span<const int> slots);

// The map kept at path: {"slots": [slot or null, … one per button]}. A file
// that is missing, not a regular file (a link included), too large or not of
// this form gives NoButtonSlots(); an entry that is not a whole number from 0
// to 169 (a key table holds 170 slots at most) counts as unknown.
ButtonSlots LoadButtonSlots(const std::string& path);

// Writes the map whole to a temporary file renamed over path; a link at path
// is replaced, not followed. Returns 0 or the errno value of the failing step.
int SaveButtonSlots(const std::string& path, const ButtonSlots& slots);
