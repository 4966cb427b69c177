/*
 * Shows a macro's events and reads ".mac" files. For display, each JSON event goes through
 * DeviceEvent to a BlockEvent, and both the text table and the JSON list come from its code,
 * button and delay. The low seven bits of code pick the type name, the top bit says down or up,
 * and Bytes prints the four raw bytes with the delay's low byte first. MacroRowsOf and
 * ReadMacroFile work on the ".mac" document itself rather than on BlockEvents.
 */
#include "cli/macro_events.h"

#include <cstdio>
#include <cstring>

#include "devices/macro_block.h"
#include "profiles/file_io.h"
#include "profiles/json_file_util.h"

namespace {

const char* TypeName(uint8_t code) {
    // Only the low seven bits choose the name, so a press and a release of the same kind share it.
    // Codes 2 and 3 both read "mouse", and any unlisted code reads "other".
    switch (code & 0x7F) {
        case 1:
            return "button";
        case 2:
        case 3:
            return "mouse";
        case 4:
            return "move-x";
        case 5:
            return "move-y";
        case 9:
            return "modifier";
        case 10:
            return "key";
        default:
            return "other";
    }
}

std::string Bytes(const BlockEvent& e) {
    char text[16];
    // The four two-digit fields and three spaces take 11 characters plus the terminator, which
    // fits in 16. Delay 300 (0x012C) with code 0x8A and button 0x04 prints "2C 01 8A 04".
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", e.delay & 0xFF, e.delay >> 8, e.code,
                  e.button);
    return text;
}

}  // namespace

std::string MacroEventsText(const Json::Value& events) {
    std::string text;
    char line[128];
    for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
        const BlockEvent e = DeviceEvent(events[i]);
        // The event at position 0 with code 0x8A prints as "key", "down", and the same event with
        // code 0x0A prints as "up".
        std::snprintf(line, sizeof line, "%3u  %-8s  %-4s  0x%02X  %5u ms  %s\n", i,
                      TypeName(e.code), e.code & 0x80 ? "down" : "up", e.button,
                      static_cast<unsigned>(e.delay), Bytes(e).c_str());
        text += line;
    }
    return text;
}

Json::Value MacroEventsJson(const Json::Value& events) {
    Json::Value list(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
        const BlockEvent e = DeviceEvent(events[i]);
        Json::Value v(Json::objectValue);
        v["type"] = e.code & 0x7F;
        v["action"] = e.code & 0x80 ? "down" : "up";
        v["button"] = e.button;
        v["delay"] = e.delay;
        v["bytes"] = Bytes(e);
        list.append(v);
    }
    return list;
}

std::vector<MacroRow> MacroRowsOf(const Json::Value& document) {
    std::vector<MacroRow> rows;
    for (const Json::Value& event : document["Events"]) {
        // A Delay stored as a string is shown exactly as written, and any other Delay is printed
        // through asInt. Each row also carries the event's full styled JSON text.
        const Json::Value& delay = event["Delay"];
        rows.push_back({delay.isString() ? delay.asString() : std::to_string(delay.asInt()),
                        CJsonFileUtil::StyledText(event)});
    }
    return rows;
}

bool ReadMacroFile(const std::string& path, size_t maxEvents, Json::Value& document,
                   std::string& reason) {
    std::string text;
    if (const int e = ReadWholeFile(path, text); e != 0) {
        reason = std::strerror(e);
        return false;
    }
    // The document is overwritten even when the check below rejects it. CheckMacroDocument alone
    // decides whether the parsed text is a macro file, and it fills reason when it is not.
    document = CJsonFileUtil::ParseJson(text);
    return CMacroLibrary::CheckMacroDocument(document, maxEvents, reason);
}
