/*
 * Builds and parses the interface path strings. A path is the node, then '#', then hex vid, pid
 * and mi fields, an optional &col field and an optional &hid_ instance. For example, node
 * "/dev/hidraw3", vendor 0x320f, product 0x226e, interface 1, collection 2 and instance "X" give
 * "/dev/hidraw3#vid_320f&pid_226e&mi_01&col02&hid_X".
 */
#include "link/hid_path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::string MakeHidPath(std::string_view node, uint16_t vendorId, uint16_t productId,
                        uint16_t interfaceNumber, uint16_t collectionNumber,
                        std::string_view instance) {
    char ids[64];
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x&mi_%02x", vendorId, productId,
                  interfaceNumber);
    std::string path(node);
    path += ids;
    if (collectionNumber != 0) {
        char col[16];
        std::snprintf(col, sizeof col, "&col%02x", collectionNumber);
        path += col;
    }
    if (!instance.empty()) {
        path += "&hid_";
        path += instance;
    }
    return path;
}

std::string HidPathInstance(std::string_view path) {
    // The last "&hid_" is used, and the instance is everything after its five characters up to the
    // end.
    const size_t at = path.rfind("&hid_");
    return at == std::string_view::npos ? std::string() : std::string(path.substr(at + 5));
}

// Matches the key case-insensitively at its first occurrence and reads the hex digits that follow,
// stopping at the first non-digit. A missing key gives 0, and "&col0A" gives 10.
uint16_t HidPathNumber(std::string_view path, std::string_view key) {
    auto lowerEq = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    auto it = std::search(path.begin(), path.end(), key.begin(), key.end(), lowerEq);
    if (it == path.end())
        return 0;
    unsigned value = 0;
    for (it += static_cast<std::ptrdiff_t>(key.size()); it != path.end(); ++it) {
        const int c = std::tolower(static_cast<unsigned char>(*it));
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        // Keeps only the low 16 bits, so "12345" reads as 0x2345.
        value = ((value << 4) | static_cast<unsigned>(digit)) & 0xFFFFu;
    }
    return static_cast<uint16_t>(value);
}

std::string_view HidPathNode(std::string_view path) {
    // The node part is everything before the first '#', or the whole string when there is none.
    const size_t hash = path.find('#');
    return hash == std::string_view::npos ? path : path.substr(0, hash);
}
