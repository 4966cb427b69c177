/*
 * Reads and writes the colour dialog's settings file. Loading falls back to a default copy and
 * writes that copy as the user's file, then takes the preset index and the collection slots from
 * the "coloroptioninfo" object. Each save reads the current file again and rebuilds only its own
 * list and index; Root, List and Element replace values of the wrong type with empty ones along
 * the way. The result is written after the parent folders are made. Colours pass as eight-digit
 * hexadecimal text in both directions.
 */
#include "profiles/color_option_file.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>

#include "profiles/data_folders.h"
#include "profiles/json_file_util.h"

namespace {

constexpr char kRoot[] = "coloroptioninfo";
constexpr char kPresets[] = "palletDialogcoloroption";
constexpr char kPresetIndex[] = "palletDialogcoloroption_selectitem";
constexpr char kCollection[] = "palletDialogcollectcoloroption";
constexpr char kCollectionIndex[] = "palletDialogcollectcoloroption_selectitem";

// Only the part before the last '/' is created; a path without '/' is written as it is. When
// folder creation fails, its errno is returned and nothing is written.
int WriteWithFolder(const std::string& path, const Json::Value& document) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        if (const int r = MakeFolders(path.substr(0, slash)); r != 0)
            return r;
    return CJsonFileUtil::WriteJsonFile(path, document);
}

// A document that is not an object is replaced whole, so saving over a file of another shape drops
// all of its content.
Json::Value& Root(Json::Value& document) {
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    Json::Value& root = document[kRoot];
    if (!root.isObject())
        root = Json::Value(Json::objectValue);
    return root;
}

Json::Value& List(Json::Value& root, const char* key) {
    Json::Value& list = root[key];
    if (!list.isArray())
        list = Json::Value(Json::arrayValue);
    return list;
}

Json::Value& Element(Json::Value& list, size_t i) {
    // Indexing past the end grows the array, so a shorter stored list is padded with null
    // elements, which the check below turns into objects.
    Json::Value& e = list[static_cast<Json::ArrayIndex>(i)];
    if (!e.isObject())
        e = Json::Value(Json::objectValue);
    return e;
}

}  // namespace

std::string ColourOptionsPath() {
    // Only an absolute XDG_CONFIG_HOME is used. A relative or empty one falls through to
    // $HOME/.config, and without HOME to the current folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/" + kApplicationTitle + "/color_option_info.config";
}

std::string ColourText(uint32_t argb) {
    char text[9];
    // Nine bytes hold eight digits plus the terminator; %08X zero-pads, e.g. 0x1A gives
    // "0000001A".
    std::snprintf(text, sizeof text, "%08X", argb);
    return text;
}

uint32_t ParseColourText(const std::string& text) {
    if (text.empty())
        return 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    // The whole text must be hexadecimal: "FF00FF00" gives 0xFF00FF00, while "FF0G" stops at 'G'
    // and gives 0.
    return end && *end == '\0' ? static_cast<uint32_t>(v) : 0;
}

ColourOptions LoadColourOptions(const std::string& path, const std::string& defaultPath,
                                const std::array<uint32_t, kColourSlots>& presets,
                                int* writeResult) {
    if (writeResult)
        *writeResult = 0;
    Json::Value document = CJsonFileUtil::ReadJsonFile(path);
    if (document.isNull()) {
        document = CJsonFileUtil::ReadJsonFile(defaultPath);
        if (!document.isNull()) {
            const int r = WriteWithFolder(path, document);
            if (writeResult)
                *writeResult = r;
        }
    }
    ColourOptions o;
    o.presets = presets;
    // The shared null value stands in for a non-object document, so the root lookup never indexes
    // a value of another type.
    const Json::Value& root = document.isObject() ? document[kRoot] : Json::Value::nullSingleton();
    if (!root.isObject())
        return o;
    // Preset colours are never read from the file here; only the preset index is, and only when it
    // is integral.
    if (root[kPresetIndex].isIntegral())
        o.presetIndex = root[kPresetIndex].asInt();
    const Json::Value& collection = root[kCollection];
    // Slots past the stored array's end, and elements without a string "color", keep their default
    // slot.
    for (size_t i = 0; i < kColourSlots && collection.isArray(); ++i) {
        const Json::Value& e = collection[static_cast<Json::ArrayIndex>(i)];
        if (!e.isObject() || !e["color"].isString())
            continue;
        ColourSlot& slot = o.collection[i];
        slot.userData = e["UserData"].isString() ? e["UserData"].asString() : std::string();
        // Only a slot whose UserData is "1" takes the stored colour; any other gets 0xFFFFFFFF,
        // whatever "color" holds.
        slot.colour = slot.Filled() ? ParseColourText(e["color"].asString()) : 0xFFFFFFFFu;
    }
    // Any stored selection is ignored on load.
    o.collectionIndex = -1;  // no slot is chosen when the dialog opens
    return o;
}

int SaveColourPresets(const std::string& path, const ColourOptions& o) {
    Json::Value document = CJsonFileUtil::ReadJsonFile(path);
    Json::Value& root = Root(document);
    Json::Value& list = List(root, kPresets);
    // Each of the kColourSlots elements gets its "color" overwritten; other members of existing
    // elements, and elements past the twentieth, are kept.
    for (size_t i = 0; i < kColourSlots; ++i)
        Element(list, i)["color"] = ColourText(o.presets[i]);
    root[kPresetIndex] = o.presetIndex;
    return WriteWithFolder(path, document);
}

int SaveColourCollection(const std::string& path, const ColourOptions& o) {
    Json::Value document = CJsonFileUtil::ReadJsonFile(path);
    Json::Value& root = Root(document);
    Json::Value& list = List(root, kCollection);
    for (size_t i = 0; i < kColourSlots; ++i) {
        Json::Value& e = Element(list, i);
        e["color"] = ColourText(o.collection[i].colour);
        e["UserData"] = o.collection[i].userData;
    }
    root[kCollectionIndex] = o.collectionIndex;
    return WriteWithFolder(path, document);
}
