/*
 * Fills the lighting lists of one device row from two JSON documents. The default-light document
 * gives the effect names, their visible flags and their mode values, plus the area names. The
 * library document gives the custom light names. Each list is cleared and refilled only when its
 * row exists and is an array, so a missing row leaves the earlier contents. MapDeviceMode then
 * turns a mode value from the device into the position of its entry in those lists.
 */
#include "devices/light_library.h"

#include <json/json.h>

namespace {

// The row of an array member of a document, or null when any part is missing.
const Json::Value* Row(const Json::Value& doc, const char* member, int row) {
    // A negative row would wrap when cast to the unsigned array index, so it is rejected first.
    if (!doc.isObject() || row < 0)
        return nullptr;
    const Json::Value& array = doc[member];
    if (!array.isArray() || static_cast<Json::ArrayIndex>(row) >= array.size())
        return nullptr;
    const Json::Value& r = array[static_cast<Json::ArrayIndex>(row)];
    // Only a nested array counts as a row; an object or scalar at that index is treated like a
    // missing row.
    return r.isArray() ? &r : nullptr;
}

std::string Text(const Json::Value& entry, const char* member) {
    // A missing member, a number or any non-string gives empty text rather than a converted value.
    if (!entry.isObject() || !entry[member].isString())
        return {};
    return entry[member].asString();
}

bool Flag(const Json::Value& entry, const char* member) {
    if (!entry.isObject())
        return false;
    const Json::Value& v = entry[member];
    // A nonzero number counts as set (0.5 gives true), while text such as "1" gives false.
    if (v.isBool())
        return v.asBool();
    if (v.isNumeric())
        return v.asDouble() != 0;
    return false;
}

int Number(const Json::Value& entry, const char* member) {
    if (!entry.isObject())
        return 0;
    const Json::Value& v = entry[member];
    // Only values that fit an int are read; a fraction or a number too large for int gives 0.
    if (v.isInt())
        return v.asInt();
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    return 0;
}

}  // namespace

void LoadLightLibrary(const Json::Value& defaultLight, const Json::Value& library, int row,
                      LightLibraryLists& lists) {
    // The three effect lists are cleared and filled together, so index i names the same entry in
    // each.
    if (const Json::Value* effects = Row(defaultLight, "DefaultLightName", row)) {
        lists.effectNames.clear();
        lists.visible.clear();
        lists.modes.clear();
        for (const Json::Value& e : *effects) {
            lists.effectNames.push_back(Text(e, "LightName"));
            lists.visible.push_back(Flag(e, "visible"));
            lists.modes.push_back(Number(e, "value"));
        }
    }
    if (const Json::Value* areas = Row(defaultLight, "AreaLightName", row)) {
        lists.areaNames.clear();
        for (const Json::Value& a : *areas)
            lists.areaNames.push_back(Text(a, "LightName"));
    }
    if (const Json::Value* custom = Row(library, "LightInfo", row)) {
        lists.customNames.clear();
        for (const Json::Value& c : *custom)
            lists.customNames.push_back(Text(c, "LightName"));
    }
}

int MapDeviceMode(const LightLibraryLists& lists, int mode) {
    // The first entry with that mode wins when modes repeat; -1 when none matches.
    for (size_t i = 0; i < lists.modes.size(); ++i)
        if (lists.modes[i] == mode)
            return static_cast<int>(i);
    return -1;
}
