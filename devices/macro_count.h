// How many macros a device's library holds, read from its index file without
// changing anything.
#pragma once

#include <string>

#include "profiles/json_file_util.h"

inline int LibraryMacroCount(const std::string& folder) {
    const Json::Value config = CJsonFileUtil::ReadJsonFile(folder + "macro.config");
    if (!config.isObject() || !config["MacroInfo"].isArray())
        return 0;
    return static_cast<int>(config["MacroInfo"].size());
}
