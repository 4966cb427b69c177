/*
 * Converts the lighting sections of profile JSON to records and back through constant key tables.
 * Each table pairs a key text with a member pointer, and pjson::ReadFields and pjson::WriteFields
 * walk a table to copy values in one direction or the other. The reader and writer of a section
 * share one table, so a key text changed in a table changes both directions at once. The list and
 * effect readers build one record per array element, and CustomEffectGuid follows a library
 * document by row and item to the Guid text that the lighting library code turns into an effect
 * file name.
 */
#include "profiles/light_sections.h"

#include "profiles/field_table.h"

using pjson::FieldKey;

namespace {

// The third member is set here only on "MultiColor". WriteLightInfo and ReadLightInfo both walk
// this table, so its eleven entries are exactly the members that go to and from the section.
constexpr FieldKey<LightInfo, uint8_t> kLightInfoKeys[] = {
    {"SelectItem", &LightInfo::selectItem},
    {"Light", &LightInfo::light},
    {"Speed", &LightInfo::speed},
    {"Fx", &LightInfo::fx},
    {"MultiColor", &LightInfo::multiColor, true},
    {"Red", &LightInfo::red},
    {"Green", &LightInfo::green},
    {"Blue", &LightInfo::blue},
    {"ZZCCLedMode", &LightInfo::zzccLedMode},
    {"CustomGroup", &LightInfo::customGroup},
    {"OldLedmode", &LightInfo::oldLedMode},
};

constexpr FieldKey<AudioLightInfo, uint8_t> kAudioLightKeys[] = {
    {"AudioMode", &AudioLightInfo::audioMode},
    {"BkColorR", &AudioLightInfo::bkColorR},
    {"BkColorG", &AudioLightInfo::bkColorG},
    {"BkColorB", &AudioLightInfo::bkColorB},
    {"FgColorR", &AudioLightInfo::fgColorR},
    {"FgColorG", &AudioLightInfo::fgColorG},
    {"FgColorB", &AudioLightInfo::fgColorB},
    {"7ColorFlags", &AudioLightInfo::sevenColorFlags, true},
    {"ColorTypeFlags", &AudioLightInfo::colorTypeFlags, true},
};

constexpr FieldKey<LightListItem, uint8_t> kLightListKeys[] = {
    {"LEDREGMode", &LightListItem::mode},
    {"LEDBrightness", &LightListItem::brightness},
    {"LEDSpeed", &LightListItem::speed},
    {"LEDDirection", &LightListItem::direction, true},
    {"LEDMultiColor", &LightListItem::multiColor, true},
    {"red", &LightListItem::red},
    {"green", &LightListItem::green},
    {"blue", &LightListItem::blue},
};

// This table holds the same key texts as kLightListKeys but sets no third member, not even on
// "LEDDirection" or "LEDMultiColor". The two tables are therefore not interchangeable.
constexpr FieldKey<EffectStep, uint8_t> kEffectStepKeys[] = {
    {"LEDREGMode", &EffectStep::mode},
    {"LEDBrightness", &EffectStep::brightness},
    {"LEDSpeed", &EffectStep::speed},
    {"LEDDirection", &EffectStep::direction},
    {"LEDMultiColor", &EffectStep::multiColor},
    {"red", &EffectStep::red},
    {"green", &EffectStep::green},
    {"blue", &EffectStep::blue},
};

// This table is kept apart from kEffectStepKeys because FieldKey is typed by member type, and
// these two members are int32_t rather than uint8_t.
constexpr FieldKey<EffectStep, int32_t> kEffectTimeKeys[] = {
    {"Time", &EffectStep::time},
    {"Cyle", &EffectStep::cycle},
};

}  // namespace

LightInfo ReadLightInfo(const Json::Value& section) {
    LightInfo info;
    pjson::ReadFields(section, info, kLightInfoKeys);
    return info;
}

void WriteLightInfo(Json::Value& section, const LightInfo& info) {
    pjson::WriteFields(section, info, kLightInfoKeys);
}

AudioLightInfo ReadAudioLightInfo(const Json::Value& section) {
    AudioLightInfo info;
    pjson::ReadFields(section, info, kAudioLightKeys);
    // This line overwrites whatever the section held, so a record written with colorTypeFlags 0
    // reads back as 1.
    info.colorTypeFlags = 1;
    return info;
}

void WriteAudioLightInfo(Json::Value& section, const AudioLightInfo& info) {
    // Each key is written through pjson::SetInt with the member value, not through WriteFields, so
    // the third member of these entries plays no part in writing.
    for (const auto& f : kAudioLightKeys)
        pjson::SetInt(section, f.key, info.*f.field);
}

std::vector<LightListItem> ReadLightList(const Json::Value& list) {
    std::vector<LightListItem> items;
    // A missing or non-array "LightList" gives an empty vector, not an error.
    if (!list.isArray())
        return items;
    items.reserve(list.size());
    for (const Json::Value& element : list) {
        LightListItem item;
        // An element that is not an object still gets a default item, so item i always matches
        // array element i. For example, [obj, 5, obj] gives three items, and only the first and
        // third have valid set to 1.
        if (element.isObject()) {
            pjson::ReadFields(element, item, kLightListKeys);
            item.valid = 1;
        }
        items.push_back(item);
    }
    return items;
}

Json::Value WriteLightList(const std::vector<LightListItem>& items) {
    Json::Value list(Json::arrayValue);
    for (const LightListItem& item : items) {
        Json::Value element(Json::objectValue);
        // valid is not in kLightListKeys, so it is never written, and on read it comes only from
        // the element being an object.
        pjson::WriteFields(element, item, kLightListKeys);
        list.append(element);
    }
    return list;
}

Json::Value WriteEffectSteps(const std::vector<EffectStep>& steps) {
    Json::Value list(Json::arrayValue);
    for (const EffectStep& step : steps) {
        Json::Value element(Json::objectValue);
        // Both tables write into the same element object, giving one object with ten keys per
        // step. ReadEffectSteps reads them back with the same two tables.
        pjson::WriteFields(element, step, kEffectStepKeys);
        pjson::WriteFields(element, step, kEffectTimeKeys);
        list.append(element);
    }
    Json::Value effect(Json::objectValue);
    effect["LEDEffectList"] = list;
    return effect;
}

std::vector<EffectStep> ReadEffectSteps(const Json::Value& effect) {
    std::vector<EffectStep> steps;
    // The steps sit under "LEDEffectList", the same wrapper that WriteEffectSteps adds.
    const Json::Value& list = pjson::At(effect, "LEDEffectList");
    if (!list.isArray())
        return steps;
    steps.reserve(list.size());
    for (const Json::Value& element : list) {
        EffectStep step;
        pjson::ReadFields(element, step, kEffectStepKeys);
        pjson::ReadFields(element, step, kEffectTimeKeys);
        steps.push_back(step);
    }
    return steps;
}

std::string CustomEffectGuid(const Json::Value& library, int row, int item) {
    // Negative row or item are rejected here, before the casts to the unsigned Json::ArrayIndex.
    if (!pjson::ValidIndex(row) || !pjson::ValidIndex(item))
        return {};
    const Json::Value& entry =
        pjson::At(pjson::At(pjson::At(library, "LightInfo"), static_cast<Json::ArrayIndex>(row)),
                  static_cast<Json::ArrayIndex>(item));
    return pjson::ToText(pjson::At(entry, "Guid"));
}
