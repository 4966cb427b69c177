/*
 * Turns a JSON configuration and the command-line options into the list of simulated devices to
 * build. ParseSimConfig reads the document strictly, with comments allowed. ReadEntry fills one
 * SimDeviceSpec from each entry through ReadInt, ReadFlag and ReadFaults, and any failure leaves a
 * message naming the path of the bad value, such as devices[1].faults.refuse[0].status.
 * TakeSimOption only records what argv asked for and checks a list early; ResolveSimSpecs later
 * loads the file, parses the list and merges the two.
 */
#include "sim/sim_config.h"

#include <cerrno>
#include <cstring>

#include <json/json.h>

#include "link/bounded_read.h"

namespace {

// "0x" followed by one to eight hex digits.
bool ParseHex(const std::string& text, long& value) {
    // A length of 3 to 10 means "0x" plus one to eight digits, so "0x" alone and "0x123456789"
    // both fail.
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        // Accumulates in base 16: "0x1F" gives 1 × 16 + 15 = 31.
        value = value * 16 + digit;
    }
    return true;
}

// Reads an integer member into `out` when present: a JSON integer, or (when
// `hex` is allowed) a string "0x…". False with a message when out of range.
bool ReadInt(const Json::Value& entry, const std::string& where, const char* key, long min,
             long max, bool hex, long& out, bool& present, std::string& error) {
    // present tells the caller whether to apply out. An absent key leaves out untouched and is not
    // an error.
    present = entry.isMember(key);
    if (!present)
        return true;
    const Json::Value& v = entry[key];
    const std::string name = where + "." + key;
    const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
    // A string is taken only where hex is allowed; elsewhere it falls through to the integer check
    // and fails with the plain message.
    if (v.isString() && hex) {
        long value = 0;
        if (!ParseHex(v.asString(), value) || value < min || value > max) {
            error = name + " must be a number " + range + " (an integer or a \"0x\" hex string)";
            return false;
        }
        out = value;
        return true;
    }
    // isInt64 rejects fractions, strings and booleans. The range is checked on the 64-bit value
    // before it is narrowed to long.
    if (!v.isInt64() || v.asInt64() < min || v.asInt64() > max) {
        error = name + " must be an integer " + range;
        return false;
    }
    out = static_cast<long>(v.asInt64());
    return true;
}

bool ReadFlag(const Json::Value& object, const std::string& where, const char* key, bool& flag,
              std::string& error) {
    // An absent key leaves flag as it was, so any value set before the call survives.
    if (!object.isMember(key))
        return true;
    if (!object[key].isBool()) {
        error = where + "." + key + " must be true or false";
        return false;
    }
    flag = object[key].asBool();
    return true;
}

// "refuse": [{"command": 5, "frame": -1, "status": "0xFF"}, …]
bool ReadRefusals(const Json::Value& list, const std::string& where,
                  std::vector<SimRefusal>& refusals, std::string& error) {
    if (!list.isArray()) {
        error = where + " must be an array";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& rule = list[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!rule.isObject() || !rule.isMember("command")) {
            error = at + " must be an object with a \"command\"";
            return false;
        }
        // When the rule omits them, frame defaults to -1 (every frame) and status to 0xFF
        // (refused). The check above makes command required.
        long command = 0, frame = -1, status = 0xFF;
        bool present = false;
        // present is overwritten by each call and never read here, because the defaults above
        // already hold for absent keys.
        if (!ReadInt(rule, at, "command", 0, 255, true, command, present, error) ||
            !ReadInt(rule, at, "frame", -1, 1000000, false, frame, present, error) ||
            !ReadInt(rule, at, "status", 0, 255, true, status, present, error))
            return false;
        // ReadInt allowed 0 to 255, but only the two status codes pass: "0xFE" is accepted and
        // "0x10" is refused.
        if (status != 0xFF && status != 0xFE) {
            error = at + ".status must be 0xFF (refused) or 0xFE (busy)";
            return false;
        }
        refusals.push_back(
            {static_cast<uint8_t>(command), static_cast<int>(frame), static_cast<uint8_t>(status)});
    }
    return true;
}

// The device trouble to simulate on the device's interfaces (see SimFaults).
bool ReadFaults(const Json::Value& object, const std::string& where, SimFaults& faults,
                std::string& error) {
    if (!object.isObject()) {
        error = where + " must be an object";
        return false;
    }
    // value and present are reused for each integer. Each result is copied into faults only when
    // present, so absent keys keep what faults already held.
    long value = 0;
    bool present = false;
    if (!ReadFlag(object, where, "no_reply", faults.noReply, error) ||
        !ReadFlag(object, where, "fail_writes", faults.failWrites, error) ||
        !ReadFlag(object, where, "stall_writes", faults.stallWrites, error))
        return false;
    if (!ReadInt(object, where, "wrong_echoes", 0, 1000000, false, value, present, error))
        return false;
    if (present)
        faults.wrongEchoes = static_cast<int>(value);
    if (!ReadInt(object, where, "unplug_after_frames", 0, 1000000, false, value, present, error))
        return false;
    if (present)
        faults.unplugAfterFrames = static_cast<int>(value);
    if (!ReadInt(object, where, "reply_delay_ms", 0, 60000, false, value, present, error))
        return false;
    if (present)
        faults.replyDelayMs = static_cast<int>(value);
    // Refusals are appended to faults.refusals; rules already in the list stay.
    return !object.isMember("refuse") ||
           ReadRefusals(object["refuse"], where + ".refuse", faults.refusals, error);
}

bool ReadEntry(const Json::Value& entry, const std::string& where, SimDeviceSpec& setup,
               std::string& error) {
    if (!entry.isObject()) {
        error = where + " must be an object";
        return false;
    }
    // kind is required: an absent member reads as null, which is not a string, so the entry fails.
    const Json::Value& kind = entry["kind"];
    if (!kind.isString() || !SimKindFromName(kind.asString(), setup.kind)) {
        error = where + ".kind must be \"mouse\", \"keyboard\", \"mousepad\" or \"headset\"";
        return false;
    }
    if (entry.isMember("connection")) {
        const Json::Value& c = entry["connection"];
        if (!c.isString() || !SimConnectionFromName(c.asString(), setup.connection)) {
            error = where + ".connection must be \"cable\", \"receiver\" or \"both\"";
            return false;
        }
    }
    // Each pair couples a key with the field it sets, so both flags share one check. An absent key
    // leaves its field unchanged.
    for (auto [key, flag] : {std::pair{"radio_reachable", &setup.radioReachable},
                             std::pair{"realistic_timing", &setup.realisticTiming}}) {
        if (!entry.isMember(key))
            continue;
        if (!entry[key].isBool()) {
            error = where + "." + key + " must be true or false";
            return false;
        }
        *flag = entry[key].asBool();
    }
    if (entry.isMember("faults") &&
        !ReadFaults(entry["faults"], where + ".faults", setup.faults, error))
        return false;
    SimOptions& o = setup.options;
    // One row per SimOptions member read from an entry: its key, allowed range, whether a "0x"
    // string is accepted, and how to store the value.
    struct Field {
        const char* key;
        long min, max;
        bool hex;
        void (*apply)(SimOptions&, long);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer that Field holds.
    // The static table is built once.
    static const Field fields[] = {
        {"sensor_id", 0, 0xFFFF, true,
         [](SimOptions& s, long v) { s.sensorId = static_cast<uint16_t>(v); }},
        {"key_slots", 0, 255, false,
         [](SimOptions& s, long v) { s.keySlots = static_cast<int>(v); }},
        {"macro_capacity", 1, 255, false,
         [](SimOptions& s, long v) { s.macroCapacity = static_cast<uint8_t>(v); }},
        {"host_flag", 0, 255, true,
         [](SimOptions& s, long v) { s.hostFlag = static_cast<uint8_t>(v); }},
        {"battery", 0, 100, false,
         [](SimOptions& s, long v) { s.battery = static_cast<uint8_t>(v); }},
        {"charging", 0, 2, false,
         [](SimOptions& s, long v) { s.charging = static_cast<uint8_t>(v); }},
        {"phone_type", 0, 3, false,
         [](SimOptions& s, long v) { s.phoneType = static_cast<uint8_t>(v); }},
        {"firmware_version", 0, 0xFFFF, true,
         [](SimOptions& s, long v) { s.firmwareVersion = static_cast<uint16_t>(v); }},
        {"profiles", 1, 4, false, [](SimOptions& s, long v) { s.profiles = static_cast<int>(v); }},
    };
    // ReadInt checks each value against its row's range before apply narrows it, so "battery": 101
    // fails instead of being stored.
    for (const Field& f : fields) {
        long value = 0;
        bool present = false;
        if (!ReadInt(entry, where, f.key, f.min, f.max, f.hex, value, present, error))
            return false;
        if (present)
            f.apply(o, value);
    }
    return true;
}

}  // namespace

bool ParseSimConfig(std::string_view text, std::vector<SimDeviceSpec>& specs, std::string& error) {
    try {
        Json::CharReaderBuilder builder;
        // Strict mode refuses duplicate keys, text after the root value and other lenient forms.
        // Comments are then allowed again on top of it.
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder["allowComments"] = true;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string parseErrors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &parseErrors)) {
            // Trailing newlines and spaces are cut from the reader's message so that it reads as
            // one line after the prefix.
            while (!parseErrors.empty() &&
                   (parseErrors.back() == '\n' || parseErrors.back() == ' '))
                parseErrors.pop_back();
            error = "not valid JSON: " + parseErrors;
            return false;
        }
        if (!root.isObject()) {
            error = "the document must be a JSON object";
            return false;
        }
        // A document without "devices", even "{}", selects the defaults. An empty "devices" array
        // instead goes on to CheckSimSpecs with no entries.
        if (!root.isMember("devices")) {
            specs = DefaultSimSpecs();
            return true;
        }
        const Json::Value& devices = root["devices"];
        if (!devices.isArray()) {
            error = "\"devices\" must be an array";
            return false;
        }
        // Entries are gathered in a local list, and specs is replaced only after every entry and
        // CheckSimSpecs pass. A failure therefore leaves the caller's list unchanged.
        std::vector<SimDeviceSpec> parsed;
        for (Json::ArrayIndex i = 0; i < devices.size(); ++i) {
            SimDeviceSpec setup;
            if (!ReadEntry(devices[i], "devices[" + std::to_string(i) + "]", setup, error))
                return false;
            parsed.push_back(setup);
        }
        if (!CheckSimSpecs(parsed, error))
            return false;
        specs = std::move(parsed);
        return true;
    } catch (const std::exception& ex) {
        error = std::string("cannot read the configuration: ") + ex.what();
        return false;
    }
}

bool LoadSimConfig(const std::string& path, std::vector<SimDeviceSpec>& specs, std::string& error) {
    std::string text;
    // A nonzero result from ReadWholeFile is a failure code, which ReadFailureText puts into
    // words.
    if (const int failed = ReadWholeFile(path, text); failed != 0) {
        error = "cannot open " + path + ": " + ReadFailureText(failed);
        return false;
    }
    if (!ParseSimConfig(text, specs, error)) {
        // The path goes before the parse message, for example "sim.json: devices[0].kind must be
        // …".
        error = path + ": " + error;
        return false;
    }
    return true;
}

int TakeSimOption(int argc, char** argv, int& i, SimSelection& selection, std::string& error) {
    const std::string arg = argv[i];
    if (arg == "--simulate") {
        selection.simulate = true;
        return 1;
    }
    // rfind from position 0 is a prefix test. 11 is the length of "--simulate=".
    if (arg.rfind("--simulate=", 0) == 0) {
        selection.simulate = true;
        selection.listGiven = true;
        selection.list = arg.substr(11);
        std::vector<SimDeviceSpec> specs;
        // The list is parsed here only to report a bad list while reading the arguments. The
        // result is dropped, and ResolveSimSpecs parses the list again.
        if (!ParseSimulateList(selection.list, specs, error)) {
            error = "--simulate: " + error;
            return -1;
        }
        return 1;
    }
    if (arg == "--sim-config") {
        // When --sim-config is the last argument, there is no file name to take. Otherwise i moves
        // onto the file name, so the caller's loop skips it.
        if (i + 1 >= argc) {
            error = "--sim-config needs a file name";
            return -1;
        }
        selection.configPath = argv[++i];
        return 1;
    }
    if (arg.rfind("--sim-config=", 0) == 0) {
        // 13 is the length of "--sim-config=". The option with nothing after the sign is refused.
        selection.configPath = arg.substr(13);
        if (selection.configPath.empty()) {
            error = "--sim-config needs a file name";
            return -1;
        }
        return 1;
    }
    return 0;
}

bool ResolveSimSpecs(const SimSelection& selection, std::vector<SimDeviceSpec>& specs,
                     std::string& error) {
    // Without a file, the defaults act as the configuration, so listed devices take their kind's
    // default values.
    std::vector<SimDeviceSpec> configured = DefaultSimSpecs();
    if (!selection.configPath.empty() && !LoadSimConfig(selection.configPath, configured, error))
        return false;
    if (!selection.listGiven) {
        specs = std::move(configured);
        return true;
    }
    std::vector<SimDeviceSpec> listed;
    if (!ParseSimulateList(selection.list, listed, error)) {
        error = "--simulate: " + error;
        return false;
    }
    // Every configured device of the same kind copies its options, radio state and faults into the
    // listed device. The listed connection and realistic timing stay. If two configured entries
    // share a kind, the later one wins because each match overwrites.
    for (SimDeviceSpec& setup : listed) {
        for (const SimDeviceSpec& c : configured) {
            if (c.kind != setup.kind)
                continue;
            setup.options = c.options;
            setup.radioReachable = c.radioReachable;
            setup.faults = c.faults;
        }
    }
    specs = std::move(listed);
    return true;
}
