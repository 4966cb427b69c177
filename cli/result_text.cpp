/*
 * Turns device result codes and errno values into text for the user, writes JSON values as
 * two-space indented text, and escapes control characters in strings read from files before they
 * are printed. ResultText puts the given device word into each message, and a code it does not
 * know is quoted as a number.
 */
#include "cli/result_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <json/json.h>

#include "link/result_codes.h"

std::string ResultText(int result, const std::string& d) {
    switch (result) {
        case kResultOk:
            return "the " + d + " took the settings";
        case kResultNoReply:
            return "the " + d + " did not answer or could not be reached";
        case kResultWriteFailed:
            return "the frame to the " + d + " could not be written";
        case kResultReceiverRefused:
            return "the receiver cannot reach the " + d;
        case kResultDeviceRefused:
            return "the " + d + " refused (0xFF)";
        case kResultDeviceBusy:
            return "the " + d + " refused as busy (0xFE)";
        case kResultBadBlock:
            return "no such block";
        default:
            // Any other code gives its number, e.g. result 7 for "mouse" reads "the mouse answered
            // 7".
            return "the " + d + " answered " + std::to_string(result);
    }
}

std::string JsonText(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    return Json::writeString(writer, value);
}

void PrintJson(std::FILE* out, const Json::Value& value) {
    std::fprintf(out, "%s\n", JsonText(value).c_str());
}

std::string WriteErrorText(int error) {
    // ELOOP gets its own text, since a data file that is a symbolic link is not written through.
    if (error == ELOOP)
        return "it is a symbolic link, which is never written through";
    return std::strerror(error);
}

std::string PrintableText(const std::string& text) {
    std::string shown;
    char escape[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // next is 0 at the last byte, so a trailing 0xC2 falls through and is copied unchanged.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F) {
            // escape needs 5 of its 8 bytes: \x, two digits and the terminator.
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {  // U+0080-U+009F
            std::snprintf(escape, sizeof escape, "\\u%04X", next);
            shown += escape;
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}
