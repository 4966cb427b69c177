/*
 * Builds a set of simulated devices from a device list and moves their memory into and out of a
 * JSON state document. ParseSimulateList turns a "--simulate" list into specs, and CheckSimSpecs
 * validates them. SimWorld makes one device per spec, plus a receiver when the connection is not
 * cable-only and the kind has one. PlugAll plugs every cable before any receiver. StateText writes
 * each device's memory as hex strings keyed by kind name. LoadStateText parses every named device
 * into a copy and applies the copies only after all have parsed, so one bad entry leaves every
 * device unchanged.
 */
#include "sim/sim_world.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include <json/json.h>

#include "link/bounded_read.h"

namespace {

// Written into every document and required to match exactly on load; no other format or version is
// converted.
constexpr const char* kStateFormat = "r730-sim-state";
constexpr int kStateVersion = 1;
// 255 * 128 = 32640 bytes: the cap for any area whose Area size is 0, which is macro_data.
constexpr size_t kMaxMacroBytes = 255 * 128;

// Two lowercase digits per byte, high nibble first; for example {0xA5, 0x07} becomes "a507".
std::string ToHex(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0F]);
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Returns false on an odd length or any non-hex character, leaving `out` partly filled. An empty
// string gives an empty vector and true. For example, "0aFf" gives {0x0a, 0xff}.
bool FromHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

// strerror reads errno when this runs, so callers build the message right after the failing call
// and before any close or unlink that could change errno.
std::string Errno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Writes all of `text` to a new file beside `path`, then renames it over `path`.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
    // mkstemp rewrites the X's in place, so `temp` then holds the real name. It sits in the same
    // directory as `path`, so the rename replaces `path` in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = Errno("cannot create a temporary file for", path);
        return false;
    }
    // The message argument is evaluated before close and unlink run, so it still carries the errno
    // of the failed call.
    auto fail = [&](const std::string& message) {
        error = message;
        close(fd);
        unlink(temp.c_str());
        return false;
    };
    size_t done = 0;
    // Loops over partial writes and retries EINTR. A zero-byte write counts as a failure so the
    // loop cannot spin forever.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(Errno("cannot write", temp));
        done += static_cast<size_t>(n);
    }
    // Flushes the data to disk before the rename, so `path` never names a file whose contents are
    // not yet stored.
    if (fsync(fd) != 0)
        return fail(Errno("cannot flush", temp));
    // Handled apart from `fail` because the descriptor is already released here and must not be
    // closed twice.
    if (close(fd) != 0) {
        error = Errno("cannot close", temp);
        unlink(temp.c_str());
        return false;
    }
    // On failure the temporary file is removed and the old file at `path` stays as it was.
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = Errno("cannot rename the temporary file to", path);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// One memory area of SimMemory, reached through a pointer-to-member. `olderSize` is a second
// length that is also accepted; such data is zero-padded up to `size`.
struct Area {
    const char* key;
    std::vector<uint8_t> SimMemory::*vector;  // null for the fixed arrays
    size_t size;                              // 0: any size up to kMaxMacroBytes
    size_t olderSize = 0;  // also taken (padded with zeros): the size in older state files
};

// The vector areas of the memory and their sizes (settings: by kind).
std::vector<Area> VectorAreas(SimKind kind) {
    // The settings size depends on the kind. macro_data takes any length up to the cap. shoot_data
    // also accepts its older capacity. This list also fixes the JSON key of each area.
    return {{"settings", &SimMemory::settings, SettingsLayout(kind).areaSize},
            {"key_table", &SimMemory::keyTable, kSimKeyTableSize},
            {"led_map", &SimMemory::ledMap, kSimKeyTableSize},
            {"light_tables", &SimMemory::lightTables, kSimLightBlocks * kSimLightBlockSize},
            {"macro_data", &SimMemory::macroData, 0},
            {"shoot_data", &SimMemory::shootData, kSimShootCapacity, kSimShootCapacityBefore}};
}

// The info and status arrays and every vector area are written at their current lengths, so saving
// checks no sizes.
Json::Value MemoryToJson(SimKind kind, const SimMemory& m) {
    Json::Value d(Json::objectValue);
    d["firmware_version"] = m.firmwareVersion;
    d["profiles"] = m.profiles;
    d["info"] = ToHex(m.info.data(), m.info.size());
    d["status"] = ToHex(m.status.data(), m.status.size());
    for (const Area& a : VectorAreas(kind)) {
        const std::vector<uint8_t>& v = m.*(a.vector);
        d[a.key] = ToHex(v.data(), v.size());
    }
    return d;
}

// A missing key reads as null and fails the string check. With a nonzero size the length must
// match exactly: size 4 with "0102" fails with "must hold 4 bytes, not 2". With size 0 the length
// is only capped.
bool HexField(const Json::Value& d, const std::string& where, const char* key, size_t size,
              std::vector<uint8_t>& out, std::string& error) {
    const Json::Value& v = d[key];
    if (!v.isString() || !FromHex(v.asString(), out)) {
        error = where + "." + key + " must be a string of hex digit pairs";
        return false;
    }
    if (size != 0 && out.size() != size) {
        error = where + "." + key + " must hold " + std::to_string(size) + " bytes, not " +
                std::to_string(out.size());
        return false;
    }
    if (size == 0 && out.size() > kMaxMacroBytes) {
        error = where + "." + key + " holds more than " + std::to_string(kMaxMacroBytes) + " bytes";
        return false;
    }
    return true;
}

// Reads one device's memory over `m` (which keeps the parts the file does not hold).
bool MemoryFromJson(SimKind kind, const Json::Value& d, const std::string& where, SimMemory& m,
                    std::string& error) {
    // Writes info, status and the areas into `m` as it goes, so a failure leaves `m` half-updated.
    // LoadStateText passes a copy, so no device sees the partial result.
    if (!d.isObject()) {
        error = where + " must be an object";
        return false;
    }
    const Json::Value& version = d["firmware_version"];
    if (!version.isInt() || version.asInt() < 0 || version.asInt() > 0xFFFF) {
        error = where + ".firmware_version must be an integer from 0 to 65535";
        return false;
    }
    const Json::Value& profiles = d["profiles"];
    if (!profiles.isInt() || profiles.asInt() < 1 || profiles.asInt() > 4) {
        error = where + ".profiles must be an integer from 1 to 4";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!HexField(d, where, "info", kSimInfoSize, bytes, error))
        return false;
    // HexField has already checked that `bytes` holds exactly kSimInfoSize bytes.
    std::copy(bytes.begin(), bytes.end(), m.info.begin());
    if (!HexField(d, where, "status", kSimStatusSize, bytes, error))
        return false;
    std::copy(bytes.begin(), bytes.end(), m.status.begin());
    for (const Area& a : VectorAreas(kind)) {
        const Json::Value& field = d[a.key];
        // The older size is picked from the hex string's length before parsing. With olderSize
        // 100, a 200-character string is parsed as 100 bytes and then zero-padded to the current
        // size. Any other length is checked against the current size.
        const bool older =
            a.olderSize != 0 && field.isString() && field.asString().size() == 2 * a.olderSize;
        if (!HexField(d, where, a.key, older ? a.olderSize : a.size, bytes, error))
            return false;
        if (older)
            bytes.resize(a.size, 0);
        m.*(a.vector) = bytes;
    }
    // The two scalars were checked at the start but are stored only once every field has parsed.
    m.firmwareVersion = static_cast<uint16_t>(version.asInt());
    m.profiles = profiles.asInt();
    return true;
}

}  // namespace

const char* SimConnectionName(SimDeviceSpec::Connection connection) {
    switch (connection) {
        case SimDeviceSpec::Cable:
            return "cable";
        case SimDeviceSpec::Receiver:
            return "receiver";
        case SimDeviceSpec::Both:
            return "both";
    }
    // Reached only for a value outside the three enumerators.
    return "cable";
}

// Matches through SimConnectionName, so the two functions always use the same names.
bool SimConnectionFromName(std::string_view name, SimDeviceSpec::Connection& connection) {
    for (auto c : {SimDeviceSpec::Cable, SimDeviceSpec::Receiver, SimDeviceSpec::Both}) {
        if (name == SimConnectionName(c)) {
            connection = c;
            return true;
        }
    }
    return false;
}

std::vector<SimDeviceSpec> DefaultSimSpecs() {
    std::vector<SimDeviceSpec> specs;
    // Every other field keeps its SimDeviceSpec default, so each device is connected by cable.
    for (SimKind k : {SimKind::Mouse, SimKind::Keyboard, SimKind::MousePad, SimKind::Headset}) {
        SimDeviceSpec setup;
        setup.kind = k;
        specs.push_back(setup);
    }
    return specs;
}

// Reports the first problem found. Each spec is compared only with the specs before it.
bool CheckSimSpecs(const std::vector<SimDeviceSpec>& specs, std::string& error) {
    for (size_t i = 0; i < specs.size(); ++i) {
        const SimDeviceSpec& s = specs[i];
        if (s.connection != SimDeviceSpec::Cable && !SimHasReceiver(s.kind)) {
            error = std::string("the ") + SimKindName(s.kind) +
                    " has no receiver: it can only be connected by cable";
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (specs[j].kind == s.kind) {
                error = std::string("the ") + SimKindName(s.kind) + " is listed twice";
                return false;
            }
        }
    }
    return true;
}

// Splits at commas, then each item at its first '@'. For example, "mouse,keyboard@receiver" gives
// a cable mouse and a receiver keyboard. A cable connection has no suffix of its own, so "@cable"
// is rejected. `specs` is replaced only when the whole list parses and checks.
bool ParseSimulateList(std::string_view list, std::vector<SimDeviceSpec>& specs,
                       std::string& error) {
    std::vector<SimDeviceSpec> parsed;
    if (list.empty()) {
        error = "empty device list (expected e.g. mouse,keyboard@receiver)";
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string_view item = list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const size_t at = item.find('@');
        const std::string name(item.substr(0, at));
        SimDeviceSpec setup;
        if (!SimKindFromName(name, setup.kind)) {
            error = "unknown device '" + name + "' (expected mouse, keyboard, mousepad or headset)";
            return false;
        }
        if (at != std::string_view::npos) {
            const std::string_view how = item.substr(at + 1);
            if (how == "receiver") {
                setup.connection = SimDeviceSpec::Receiver;
            } else if (how == "both") {
                setup.connection = SimDeviceSpec::Both;
            } else {
                error = "unknown connection '" + std::string(how) + "' for the " + name +
                        " (expected @receiver or @both)";
                return false;
            }
        }
        parsed.push_back(setup);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (!CheckSimSpecs(parsed, error))
        return false;
    specs = std::move(parsed);
    return true;
}

// Each receiver keeps a reference to its device. The device lives behind a unique_ptr, so moving
// the Entry into the vector does not move it. A receiver is made only when the connection asks for
// one and the kind has one.
SimWorld::SimWorld(std::vector<SimDeviceSpec> specs) : specs_(std::move(specs)) {
    entries_.reserve(specs_.size());
    for (const SimDeviceSpec& setup : specs_) {
        Entry e;
        e.setup = setup;
        e.device = std::make_unique<SimulatedDevice>(setup.kind, setup.options);
        e.device->SetRadioReachable(setup.radioReachable);
        e.device->SetRealisticTiming(setup.realisticTiming);
        e.device->SetCableFaults(setup.faults);
        if (setup.connection != SimDeviceSpec::Cable && SimHasReceiver(setup.kind)) {
            e.receiver = std::make_unique<SimulatedReceiver>(*e.device);
            e.receiver->SetRealisticTiming(setup.realisticTiming);
            e.receiver->SetFaults(setup.faults);
        }
        entries_.push_back(std::move(e));
    }
}

// Unplugs everything before the members are destroyed.
SimWorld::~SimWorld() {
    UnplugAll();
}

// Runs the check again, so an unchecked list plugs nothing. Each plug call comes before `&& ok`,
// so every device and receiver is still tried after an earlier failure.
bool SimWorld::PlugAll() {
    std::string error;
    if (!CheckSimSpecs(specs_, error))
        return false;
    bool ok = true;
    for (Entry& e : entries_)
        if (e.setup.connection != SimDeviceSpec::Receiver)
            ok = e.device->PlugCable() && ok;
    // Receivers come after all cables; Cable and Both entries have their cables plugged above.
    for (Entry& e : entries_)
        if (e.receiver)
            ok = e.receiver->Plug() && ok;
    return ok;
}

void SimWorld::UnplugAll() {
    // In each entry the receiver is unplugged before the cable.
    for (Entry& e : entries_) {
        if (e.receiver)
            e.receiver->Unplug();
        e.device->UnplugCable();
    }
}

// Returns the first match; CheckSimSpecs keeps each kind to one entry.
SimWorld::Entry* SimWorld::Find(SimKind kind) {
    for (Entry& e : entries_)
        if (e.setup.kind == kind)
            return &e;
    return nullptr;
}

SimulatedDevice* SimWorld::Device(SimKind kind) {
    Entry* e = Find(kind);
    return e ? e->device.get() : nullptr;
}

SimulatedReceiver* SimWorld::Receiver(SimKind kind) {
    Entry* e = Find(kind);
    return e ? e->receiver.get() : nullptr;
}

// One member per device, named by its kind, with one-space indentation and a trailing newline.
std::string SimWorld::StateText() const {
    Json::Value root(Json::objectValue);
    root["format"] = kStateFormat;
    root["version"] = kStateVersion;
    Json::Value& devices = root["devices"] = Json::Value(Json::objectValue);
    for (const Entry& e : entries_)
        devices[SimKindName(e.setup.kind)] =
            MemoryToJson(e.setup.kind, e.device->Firmware().Memory());
    Json::StreamWriterBuilder writer;
    writer["indentation"] = " ";
    return Json::writeString(writer, root) + "\n";
}

bool SimWorld::SaveState(const std::string& path, std::string& error) const {
    std::string text;
    // Building the JSON can throw; the exception becomes an error message instead of leaving the
    // function.
    try {
        text = StateText();
    } catch (const std::exception& ex) {
        error = std::string("cannot build the state document: ") + ex.what();
        return false;
    }
    return WriteWhole(path, text, error);
}

bool SimWorld::LoadStateText(const std::string& text, std::string& error) {
    try {
        Json::CharReaderBuilder builder;
        // Turns on the library's strict parsing settings, so lenient JSON is rejected.
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string parseErrors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &parseErrors)) {
            error = "not valid JSON: " + parseErrors;
            // Drops the parser's trailing newlines and spaces so the message ends cleanly.
            while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
                error.pop_back();
            return false;
        }
        if (!root.isObject() || root["format"] != kStateFormat) {
            error = std::string("not a simulated-device state document (\"format\" is not \"") +
                    kStateFormat + "\")";
            return false;
        }
        if (!root["version"].isInt() || root["version"].asInt() != kStateVersion) {
            error = "unsupported state version (expected " + std::to_string(kStateVersion) + ")";
            return false;
        }
        const Json::Value& devices = root["devices"];
        if (!devices.isObject()) {
            error = "\"devices\" must be an object";
            return false;
        }
        // First phase: every named device is parsed into a copy. Nothing is applied until all have
        // succeeded.
        std::vector<std::pair<SimulatedDevice*, SimMemory>> loaded;
        for (Entry& e : entries_) {
            const char* name = SimKindName(e.setup.kind);
            // A device missing from the file keeps its memory. File entries for kinds not in this
            // world are never read.
            if (!devices.isMember(name))
                continue;
            // Starts from the current memory, so any part the file does not hold keeps its value.
            SimMemory m = e.device->Firmware().Memory();
            if (!MemoryFromJson(e.setup.kind, devices[name], std::string("devices.") + name, m,
                                error))
                return false;
            loaded.emplace_back(e.device.get(), std::move(m));
        }
        for (auto& [device, memory] : loaded)
            device->Firmware().SetMemory(memory);
        return true;
    } catch (const std::exception& ex) {
        error = std::string("cannot read the state document: ") + ex.what();
        return false;
    }
}

// A nonzero code from ReadWholeFile is turned into text. Parse errors get the path in front, as in
// "state.json: devices.mouse.profiles must be an integer from 1 to 4".
bool SimWorld::LoadState(const std::string& path, std::string& error) {
    std::string text;
    if (const int failed = ReadWholeFile(path, text); failed != 0) {
        error = "cannot open " + path + ": " + ReadFailureText(failed);
        return false;
    }
    if (!LoadStateText(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
