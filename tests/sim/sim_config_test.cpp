// Choosing the simulated devices (list syntax, configuration file, command-line
// options), the world built from them, and its state file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <sstream>

#include <json/json.h>

#include "link/device_commands.h"
#include "link/hid_interface.h"
#include "link/result_codes.h"
#include "sim/sim_config.h"
#include "sim/sim_world.h"
#include "tests/cli/run_program.h"
#include "tests/sim/sim_link.h"

namespace {

using Bytes = std::vector<uint8_t>;
using C = SimDeviceSpec::Connection;

// Pairs only the kind and the connection of a spec; the defaulted equality lets EXPECT_EQ compare
// whole vectors of them, ignoring options, faults and the other spec fields.
struct Listed {
    SimKind kind;
    C connection;
    bool operator==(const Listed&) const = default;
};

// Keeps the order of the specs, so a comparison of summaries checks the order of the devices as
// well as their kinds and connections.
std::vector<Listed> Summary(const std::vector<SimDeviceSpec>& specs) {
    std::vector<Listed> out;
    for (const SimDeviceSpec& s : specs)
        out.push_back({s.kind, s.connection});
    return out;
}

// googletest looks up PrintTo in the argument's namespace to print a failing Listed as the kind
// name, "@", then the connection name, instead of raw bytes.
void PrintTo(const Listed& l, std::ostream* os) {
    *os << SimKindName(l.kind) << "@" << SimConnectionName(l.connection);
}

// Compares the nine listed SimOptions fields one by one; a field added to SimOptions is not
// checked here unless it is added to this expression too.
bool SameOptions(const SimOptions& a, const SimOptions& b) {
    return a.sensorId == b.sensorId && a.keySlots == b.keySlots &&
           a.macroCapacity == b.macroCapacity && a.hostFlag == b.hostFlag &&
           a.battery == b.battery && a.charging == b.charging && a.phoneType == b.phoneType &&
           a.firmwareVersion == b.firmwareVersion && a.profiles == b.profiles;
}

// ---- the --simulate list ----

TEST(SimulateList, AcceptedLists) {
    // Each accepted list with the summary it must give; an entry without "@" comes out as Cable,
    // and the devices keep the order in which they are listed.
    const struct {
        const char* list;
        std::vector<Listed> expected;
    } cases[] = {
        {"mouse", {{SimKind::Mouse, C::Cable}}},
        {"headset,mousepad", {{SimKind::Headset, C::Cable}, {SimKind::MousePad, C::Cable}}},
        {"mouse@both,keyboard@receiver",
         {{SimKind::Mouse, C::Both}, {SimKind::Keyboard, C::Receiver}}},
        {"keyboard@both,mouse@receiver,mousepad,headset",
         {{SimKind::Keyboard, C::Both},
          {SimKind::Mouse, C::Receiver},
          {SimKind::MousePad, C::Cable},
          {SimKind::Headset, C::Cable}}},
    };
    // Each list must parse, match its summary, and leave every device at the factory SimOptions,
    // since the list syntax carries no option values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<SimDeviceSpec> specs;
        std::string error;
        ASSERT_TRUE(ParseSimulateList(c.list, specs, error)) << error;
        EXPECT_EQ(Summary(specs), c.expected);
        for (const SimDeviceSpec& s : specs)
            EXPECT_TRUE(SameOptions(s.options, SimOptions{}));
    }
}

TEST(SimulateList, RefusedListsSayWhy) {
    // Each refused list with a fragment its error must contain: names are case-sensitive ("Mouse"
    // fails), a leading or trailing comma yields an empty name, and a space does not separate
    // entries.
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"", "empty"},
        {"mousepad@receiver", "mousepad has no receiver"},
        {"headset@both", "headset has no receiver"},
        {"mouse,mouse@receiver", "mouse is listed twice"},
        {"mose", "unknown device 'mose'"},
        {"Mouse", "unknown device 'Mouse'"},
        {"mouse@", "unknown connection ''"},
        {"mouse@wifi", "unknown connection 'wifi'"},
        {"mouse,", "unknown device ''"},
        {",mouse", "unknown device ''"},
        {"mouse keyboard", "unknown device 'mouse keyboard'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The output starts filled with the defaults so that a refused list can be seen to leave
        // it untouched rather than cleared or half written.
        std::vector<SimDeviceSpec> specs = DefaultSimSpecs();
        std::string error;
        EXPECT_FALSE(ParseSimulateList(c.list, specs, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(specs.size(), 4u);  // left alone
    }
}

// ---- the configuration file ----

TEST(SimConfig, EveryValueIsReadAndUnknownKeysAreIgnored) {
    // The text mixes unknown keys ("comment", "colour") that must be skipped, hex strings
    // ("0x8925", "0x02") and plain numbers (4660 is 0x1234) for numeric fields, and a second
    // device that gives only two values.
    const char* text = R"({
      "comment": "two devices",
      "devices": [
        { "kind": "mouse", "connection": "both", "radio_reachable": false, "colour": "red",
          "realistic_timing": true,
          "sensor_id": "0x8925", "key_slots": 9, "macro_capacity": 64, "host_flag": "0x02",
          "battery": 17, "charging": 2, "phone_type": 0, "firmware_version": "0x0131",
          "profiles": 2 },
        { "kind": "mousepad", "phone_type": 3, "sensor_id": 4660 }
      ]
    })";
    std::vector<SimDeviceSpec> specs;
    std::string error;
    ASSERT_TRUE(ParseSimConfig(text, specs, error)) << error;
    ASSERT_EQ(Summary(specs),
              (std::vector<Listed>{{SimKind::Mouse, C::Both}, {SimKind::MousePad, C::Cable}}));
    const SimOptions& m = specs[0].options;
    EXPECT_FALSE(specs[0].radioReachable);
    EXPECT_TRUE(specs[0].realisticTiming);
    // realistic_timing left out of the second device reads as false.
    EXPECT_FALSE(specs[1].realisticTiming);
    EXPECT_EQ(m.sensorId, 0x8925);
    EXPECT_EQ(m.keySlots, 9);
    EXPECT_EQ(m.macroCapacity, 64);
    EXPECT_EQ(m.hostFlag, 2);
    EXPECT_EQ(m.battery, 17);
    EXPECT_EQ(m.charging, 2);
    EXPECT_EQ(m.firmwareVersion, 0x0131);
    EXPECT_EQ(m.profiles, 2);
    // radio_reachable left out reads as true, unlike the first device, which sets it false.
    EXPECT_TRUE(specs[1].radioReachable);
    EXPECT_EQ(specs[1].options.phoneType, 3);
    EXPECT_EQ(specs[1].options.sensorId, 4660);
    SimOptions expected;  // everything not given keeps its factory value
    expected.phoneType = 3;
    expected.sensorId = 4660;
    EXPECT_TRUE(SameOptions(specs[1].options, expected));
}

TEST(SimConfig, WithoutDevicesTheFourDefaultsAreSimulated) {
    // Three documents without a "devices" key, one with a line comment before the object, each
    // giving the default device list.
    for (const char* text : {"{}", "{ \"other\": [1, 2] }", "// nothing here\n{}"}) {
        SCOPED_TRACE(text);
        std::vector<SimDeviceSpec> specs;
        std::string error;
        ASSERT_TRUE(ParseSimConfig(text, specs, error)) << error;
        EXPECT_EQ(Summary(specs), Summary(DefaultSimSpecs()));
    }
    // An explicit empty array is not the same as a missing key: it replaces the prefilled defaults
    // with no devices at all.
    std::vector<SimDeviceSpec> specs = DefaultSimSpecs();
    std::string error;
    ASSERT_TRUE(ParseSimConfig(R"({"devices": []})", specs, error));
    EXPECT_TRUE(specs.empty());
}

TEST(SimConfig, BadValuesAreRefusedWithTheirPlace) {
    // Each text with a fragment its error must contain; field errors name their place by index and
    // key path, as devices[1].battery for the second device, so a user can find the bad value.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "not valid JSON"},
        {"{\"devices\": [", "not valid JSON"},
        {"{} {}", "not valid JSON"},
        {"{\"devices\": [], \"devices\": []}", "not valid JSON"},  // a key given twice
        {"[]", "must be a JSON object"},
        {"{\"devices\": {}}", "\"devices\" must be an array"},
        {"{\"devices\": [3]}", "devices[0] must be an object"},
        {"{\"devices\": [{}]}", "devices[0].kind"},
        {"{\"devices\": [{\"kind\": \"trackball\"}]}", "devices[0].kind"},
        {"{\"devices\": [{\"kind\": 1}]}", "devices[0].kind"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"connection\": \"radio\"}]}",
         "devices[0].connection"},
        {"{\"devices\": [{\"kind\": \"headset\", \"connection\": \"receiver\"}]}",
         "headset has no receiver"},
        {"{\"devices\": [{\"kind\": \"mouse\"}, {\"kind\": \"mouse\"}]}", "mouse is listed twice"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"radio_reachable\": 1}]}",
         "devices[0].radio_reachable"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"realistic_timing\": \"yes\"}]}",
         "devices[0].realistic_timing"},
        {"{\"devices\": [{\"kind\": \"mouse\"}, {\"kind\": \"keyboard\", \"battery\": 101}]}",
         "devices[1].battery must be an integer from 0 to 100"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"battery\": -1}]}", "devices[0].battery"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"battery\": 5.5}]}", "devices[0].battery"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"battery\": \"50\"}]}", "devices[0].battery"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"battery\": 1e300}]}", "devices[0].battery"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"charging\": 3}]}", "devices[0].charging"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"profiles\": 0}]}", "devices[0].profiles"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"profiles\": 5}]}", "devices[0].profiles"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"key_slots\": 256}]}", "devices[0].key_slots"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"macro_capacity\": 0}]}",
         "devices[0].macro_capacity"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"sensor_id\": 65536}]}", "devices[0].sensor_id"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"sensor_id\": \"0x10000\"}]}",
         "devices[0].sensor_id"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"sensor_id\": \"3104\"}]}", "devices[0].sensor_id"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"sensor_id\": \"0x\"}]}", "devices[0].sensor_id"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"sensor_id\": \"0x31g4\"}]}",
         "devices[0].sensor_id"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"firmware_version\": null}]}",
         "devices[0].firmware_version"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"phone_type\": [1]}]}", "devices[0].phone_type"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"faults\": []}]}",
         "devices[0].faults must be an object"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"faults\": {\"no_reply\": 1}}]}",
         "devices[0].faults.no_reply must be true or false"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"faults\": {\"wrong_echoes\": -1}}]}",
         "devices[0].faults.wrong_echoes"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"faults\": {\"reply_delay_ms\": 60001}}]}",
         "devices[0].faults.reply_delay_ms"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"faults\": {\"refuse\": [{}]}}]}",
         "devices[0].faults.refuse[0] must be an object with a \"command\""},
        {"{\"devices\": [{\"kind\": \"mouse\", \"faults\": {\"refuse\": [{\"command\": 256}]}}]}",
         "devices[0].faults.refuse[0].command"},
        {"{\"devices\": [{\"kind\": \"mouse\", \"faults\": {\"refuse\": "
         "[{\"command\": 5, \"status\": \"0x01\"}]}}]}",
         "devices[0].faults.refuse[0].status must be 0xFF (refused) or 0xFE (busy)"},
    };
    // A refused document leaves the output empty: no device parsed before the error is handed
    // back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<SimDeviceSpec> specs;
        std::string error;
        EXPECT_FALSE(ParseSimConfig(c.text, specs, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(specs.empty());
    }
}

// Device trouble is a key of the configuration: the devices it describes
// show it from the start.
TEST(SimConfig, FaultsAreReadAndTheDeviceShowsThem) {
    std::vector<SimDeviceSpec> specs;
    std::string error;
    // The refusals use both forms of command, a hex string and a plain number; the second gives
    // neither frame nor status, so it takes the defaults checked below.
    ASSERT_TRUE(ParseSimConfig(R"({"devices": [{"kind": "mouse", "faults": {
        "no_reply": false, "wrong_echoes": 3, "fail_writes": false, "stall_writes": false,
        "unplug_after_frames": 40, "reply_delay_ms": 0,
        "refuse": [{"command": "0x1A", "frame": 1, "status": "0xFE"}, {"command": 5}]}}]})",
                               specs, error))
        << error;
    ASSERT_EQ(specs.size(), 1u);
    const SimFaults& f = specs[0].faults;
    EXPECT_EQ(f.wrongEchoes, 3);
    EXPECT_EQ(f.unplugAfterFrames, 40);
    ASSERT_EQ(f.refusals.size(), 2u);
    // "0x1A" is read as kCmdReadStatus and the number 5 as kCmdReadSettings.
    EXPECT_EQ(f.refusals[0].command, kCmdReadStatus);
    EXPECT_EQ(f.refusals[0].frame, 1);
    EXPECT_EQ(f.refusals[0].status, 0xFE);
    EXPECT_EQ(f.refusals[1].command, kCmdReadSettings);
    EXPECT_EQ(f.refusals[1].frame, -1);  // every frame
    EXPECT_EQ(f.refusals[1].status, 0xFF);

    // The faults are cleared and replaced with one refusal of the status command at frame 0, so
    // only the first status read is refused and the next one succeeds.
    specs[0].faults = {};
    specs[0].faults.refusals = {{kCmdReadStatus, 0, 0xFF}};
    SimWorld world(specs);
    ASSERT_TRUE(world.PlugAll());
    DeviceLink link;
    // Short timeouts and no pause before reads keep the test fast; 200 ms is still long enough for
    // the simulated device to answer.
    LinkTimeouts t;
    t.wiredMs = t.receiverMs = 200;
    t.pauseBeforeReadMs = 0;
    link.SetTimeouts(t);
    ASSERT_TRUE(
        OpenLinkOn(link, SimKind::Mouse, world.Device(SimKind::Mouse)->Cable(), kConnectionCable));
    uint8_t status[2];
    // The refusal status reaches the caller as kResultDeviceRefused, and the following read, no
    // longer at frame 0, returns kResultOk.
    EXPECT_EQ(ReadStatus(link, status, 2, 0), kResultDeviceRefused);
    EXPECT_EQ(ReadStatus(link, status, 2, 0), kResultOk);
    link.WiredInterface().Close();
}

// Each proper prefix, from the empty string up to one byte short, must be refused with a message;
// the full text ends in its closing brace, so no prefix is a whole document.
TEST(SimConfig, EveryTruncationOfADocumentIsHandled) {
    const std::string text =
        R"({"devices": [{"kind": "keyboard", "connection": "both", "battery": 40, "sensor_id": "0x3104"},)"
        R"( {"kind": "headset", "radio_reachable": true}]})";
    for (size_t n = 0; n < text.size(); ++n) {
        std::vector<SimDeviceSpec> specs;
        std::string error;
        // The string_view still points into the full text, so the parser must stop at the view's
        // length and not read on to the bytes that follow it.
        EXPECT_FALSE(ParseSimConfig(std::string_view(text).substr(0, n), specs, error)) << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimConfig, FileErrorsNameTheFile) {
    TempFolder folder;
    std::vector<SimDeviceSpec> specs;
    std::string error;
    // A file that cannot be read gives an error naming its path.
    EXPECT_FALSE(LoadSimConfig(folder.File("missing.json"), specs, error));
    EXPECT_NE(error.find(folder.File("missing.json")), std::string::npos) << error;
    WriteWholeFile(folder.File("bad.json"),
                   "{\"devices\": [{\"kind\": \"mouse\", \"battery\": 200}]}");
    EXPECT_FALSE(LoadSimConfig(folder.File("bad.json"), specs, error));
    // A value error in a file must start with the file's path, then ": " and the field path;
    // position 0 proves it is a prefix.
    EXPECT_EQ(error.find(folder.File("bad.json") + ": devices[0].battery"), 0u) << error;
}

// ---- command-line options ----

TEST(SimOptionsOnTheCommandLine, TakenAndRefused) {
    // Each argument vector with the expected return (1 taken, 0 not a simulator option, -1
    // refused) and the index after the call.
    const struct {
        std::vector<std::string> args;
        int result;
        int nextIndex;  // i after the call
    } cases[] = {
        {{"--simulate"}, 1, 0},
        {{"--simulate=mouse@both"}, 1, 0},
        {{"--simulate="}, -1, 0},
        {{"--simulate=pad"}, -1, 0},
        {{"--sim-config", "f.json"}, 1, 1},
        {{"--sim-config=f.json"}, 1, 0},
        {{"--sim-config"}, -1, 0},
        {{"--sim-config="}, -1, 0},
        {{"--simulation"}, 0, 0},
        {{"list"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<char*> argv;
        // The pointers come from strings in the case table, which outlive argv; the const_cast
        // only fits the char** signature.
        for (const std::string& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        int i = 0;
        SimSelection selection;
        std::string error;
        EXPECT_EQ(TakeSimOption(static_cast<int>(argv.size()), argv.data(), i, selection, error),
                  c.result);
        EXPECT_EQ(i, c.nextIndex);
        // An error message is set exactly when the return is negative.
        EXPECT_EQ(c.result < 0, !error.empty()) << error;
        if (c.result >= 0) {
            // When the option is taken, the selection becomes active; when it is not ours, it
            // stays inactive.
            EXPECT_EQ(selection.Active(), c.result > 0);
        }
    }
}

TEST(SimOptionsOnTheCommandLine, ListTakesTheConfigurationValuesOfItsDevices) {
    TempFolder folder;
    WriteWholeFile(folder.File("c.json"), R"({"devices": [
        {"kind": "mouse", "connection": "cable", "battery": 40, "radio_reachable": false},
        {"kind": "keyboard", "battery": 30}]})");
    SimSelection selection;
    selection.configPath = folder.File("c.json");
    std::vector<SimDeviceSpec> specs;
    std::string error;
    // With only a configuration path, the file decides the devices; the keyboard, with no
    // connection, comes out as Cable.
    ASSERT_TRUE(ResolveSimSpecs(selection, specs, error)) << error;  // the file's devices
    EXPECT_EQ(Summary(specs),
              (std::vector<Listed>{{SimKind::Mouse, C::Cable}, {SimKind::Keyboard, C::Cable}}));

    // A list given with the file picks the devices and their connections, but a device also in the
    // file keeps its values from there: the mouse is now on both connections yet keeps battery 40
    // and radio_reachable false, while the headset, absent from the file, gets factory options.
    selection.simulate = selection.listGiven = true;
    selection.list = "headset,mouse@both";
    ASSERT_TRUE(ResolveSimSpecs(selection, specs, error)) << error;
    ASSERT_EQ(Summary(specs),
              (std::vector<Listed>{{SimKind::Headset, C::Cable}, {SimKind::Mouse, C::Both}}));
    EXPECT_TRUE(SameOptions(specs[0].options, SimOptions{}));
    EXPECT_EQ(specs[1].options.battery, 40);
    EXPECT_FALSE(specs[1].radioReachable);

    // A missing file is refused even when a list is given, and the error names the file.
    selection.configPath = folder.File("none.json");
    EXPECT_FALSE(ResolveSimSpecs(selection, specs, error));
    EXPECT_NE(error.find("none.json"), std::string::npos);
}

// ---- the world ----

// The configured values reach the devices: the host reads them back, and a
// mouse out of radio range is refused by its receiver.
TEST(SimWorldTest, ConfiguredDevicesAnswerWithTheirValues) {
    std::vector<SimDeviceSpec> specs;
    std::string error;
    ASSERT_TRUE(ParseSimConfig(R"({"devices": [
        {"kind": "mouse", "connection": "both", "radio_reachable": false, "sensor_id": "0x8925",
         "key_slots": 7, "host_flag": 1, "battery": 33, "charging": 1},
        {"kind": "keyboard", "connection": "receiver", "macro_capacity": 10}]})",
                               specs, error))
        << error;
    SimWorld world(specs);
    // Only listed devices exist, so the headset lookup gives null; receivers exist for the mouse
    // (both) and the keyboard (receiver only), and the keyboard has no cable plugged.
    ASSERT_TRUE(world.PlugAll());
    EXPECT_EQ(world.Device(SimKind::Headset), nullptr);
    ASSERT_NE(world.Receiver(SimKind::Mouse), nullptr);
    ASSERT_NE(world.Receiver(SimKind::Keyboard), nullptr);
    EXPECT_TRUE(world.Device(SimKind::Mouse)->Cable().Plugged());
    EXPECT_FALSE(world.Device(SimKind::Keyboard)->Cable().Plugged());

    DeviceLink cable;
    cable.SetTimeouts(FastTimeouts());
    ASSERT_TRUE(
        OpenLinkOn(cable, SimKind::Mouse, world.Device(SimKind::Mouse)->Cable(), kConnectionCable));
    uint8_t info[kInfoBlockSize] = {};
    ASSERT_EQ(ReadInfoBlock(cable, info), kResultOk);
    // The sensor id is stored low byte first: 0x8925 sits as 0x25 at kSimInfoSensorId and 0x89
    // just after it.
    EXPECT_EQ(info[kSimInfoSensorId] | info[kSimInfoSensorId + 1] << 8, 0x8925);
    EXPECT_EQ(info[kInfoKeySlotsByte], 7);
    EXPECT_EQ(info[kInfoHostFlagByte], 1);
    uint8_t status[2] = {};
    ASSERT_EQ(ReadStatus(cable, status, 2, 0), kResultOk);
    // The status block's two bytes carry the configured battery (33) and charging (1).
    EXPECT_EQ(status[0], 33);
    EXPECT_EQ(status[1], 1);

    DeviceLink radio;
    radio.SetTimeouts(FastTimeouts());
    // The mouse's receiver exists, but with radio_reachable false the receiver reports no wireless
    // device and refuses the info read with kResultReceiverRefused.
    ASSERT_TRUE(OpenLinkOn(radio, SimKind::Mouse, world.Receiver(SimKind::Mouse)->Connection(),
                           kConnectionReceiver));
    EXPECT_FALSE(QueryWireless(radio));
    EXPECT_EQ(ReadInfoBlock(radio, info), kResultReceiverRefused);

    DeviceLink keyboard;
    keyboard.SetTimeouts(FastTimeouts());
    ASSERT_TRUE(OpenLinkOn(keyboard, SimKind::Keyboard,
                           world.Receiver(SimKind::Keyboard)->Connection(), kConnectionReceiver));
    // The keyboard is reachable over its receiver and reports its configured macro capacity of 10.
    EXPECT_TRUE(QueryWireless(keyboard));
    ASSERT_EQ(ReadInfoBlock(keyboard, info), kResultOk);
    EXPECT_EQ(info[kSimInfoMacroCapacity], 10);

    // After unplugging, no interface with either vendor and product pair is left to find.
    world.UnplugAll();
    EXPECT_TRUE(FindInterfacePath(0x320F, 0x226E, 1, 2).empty());
    EXPECT_TRUE(FindInterfacePath(0x320F, 0x226F, 1, 2).empty());
}

// A memory that differs from the factory's in every area.
SimMemory Scribbled(const SimMemory& factory, int seed) {
    // Each byte i of an area becomes the low 8 bits of i*7 + seed*13 + salt; with seed 1 and salt
    // 1, info starts 14, 21, 28. The salt differs per area, so no two areas share a pattern.
    SimMemory m = factory;
    auto fill = [&](uint8_t* p, size_t n, int salt) {
        for (size_t i = 0; i < n; ++i)
            p[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed * 13 + salt));
    };
    fill(m.info.data(), m.info.size(), 1);
    fill(m.status.data(), m.status.size(), 2);
    fill(m.settings.data(), m.settings.size(), 3);
    fill(m.keyTable.data(), m.keyTable.size(), 4);
    fill(m.ledMap.data(), m.ledMap.size(), 5);
    fill(m.lightTables.data(), m.lightTables.size(), 6);
    // The macro area is resized to 384 bytes before filling, so a load must restore its length as
    // well as its bytes.
    m.macroData.assign(3 * 128, 0);  // a capacity other than the factory's
    fill(m.macroData.data(), m.macroData.size(), 7);
    fill(m.shootData.data(), m.shootData.size(), 8);
    // Seed 1 gives firmware version 0x0201; each seed gives a different version.
    m.firmwareVersion = static_cast<uint16_t>(0x0200 + seed);
    m.profiles = 2;
    return m;
}

// Each area is compared on its own so that a failure names the area that differs.
void ExpectSameMemory(const SimMemory& a, const SimMemory& b) {
    EXPECT_EQ(a.info, b.info);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.settings, b.settings);
    EXPECT_EQ(a.keyTable, b.keyTable);
    EXPECT_EQ(a.ledMap, b.ledMap);
    EXPECT_EQ(a.lightTables, b.lightTables);
    EXPECT_EQ(a.macroData, b.macroData);
    EXPECT_EQ(a.shootData, b.shootData);
    EXPECT_EQ(a.firmwareVersion, b.firmwareVersion);
    EXPECT_EQ(a.profiles, b.profiles);
}

// EXPECT_TRUE rather than ASSERT_TRUE, because googletest's ASSERT macros return void and cannot
// be used in a function that returns a value.
std::vector<SimDeviceSpec> AllFourMouseBoth() {
    std::vector<SimDeviceSpec> specs;
    std::string error;
    EXPECT_TRUE(ParseSimulateList("mouse@both,keyboard,mousepad,headset", specs, error));
    return specs;
}

TEST(SimWorldState, EveryDeviceMemorySurvivesIntoAnotherWorld) {
    TempFolder folder;
    const std::string path = folder.File("state.json");
    std::map<SimKind, SimMemory> saved;
    std::string error;
    {
        // The block ends the first world's life before the folder is checked and a second world is
        // built, so nothing from it can linger.
        SimWorld first(AllFourMouseBoth());
        ASSERT_TRUE(first.PlugAll());
        int seed = 0;
        for (const SimDeviceSpec& setup : first.Specs()) {
            SimFirmware& fw = first.Device(setup.kind)->Firmware();
            // Seeds 1 to 4 give each device its own memory contents.
            fw.SetMemory(Scribbled(fw.Memory(), ++seed));
        }
        // A host's write through the receiver is part of what is kept.
        DeviceLink link;
        link.SetTimeouts(FastTimeouts());
        ASSERT_TRUE(OpenLinkOn(link, SimKind::Mouse, first.Receiver(SimKind::Mouse)->Connection(),
                               kConnectionReceiver));
        const Bytes block = {9, 8, 7, 6, 5, 4, 3, 2, 1};
        // Nine bytes written at offset 130 of the mouse's settings through its receiver.
        ASSERT_EQ(WriteSettings(link, block.data(), block.size(), 130), kResultOk);
        for (const SimDeviceSpec& setup : first.Specs())
            saved[setup.kind] = first.Device(setup.kind)->Firmware().Memory();
        EXPECT_TRUE(
            std::equal(block.begin(), block.end(), saved[SimKind::Mouse].settings.begin() + 130));
        ASSERT_TRUE(first.SaveState(path, error)) << error;
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.json"});  // no temporary file left

    SimWorld second(AllFourMouseBoth());
    // The state is loaded before plugging in, and the check below shows that plugging in keeps the
    // loaded memory.
    ASSERT_TRUE(second.LoadState(path, error)) << error;
    ASSERT_TRUE(second.PlugAll());
    for (const auto& [kind, memory] : saved) {
        SCOPED_TRACE(SimKindName(kind));
        ExpectSameMemory(second.Device(kind)->Firmware().Memory(), memory);
    }
    // The devices answer from the loaded memory, and present its firmware version.
    DeviceLink link;
    link.SetTimeouts(FastTimeouts());
    ASSERT_TRUE(OpenLinkOn(link, SimKind::Mouse, second.Receiver(SimKind::Mouse)->Connection(),
                           kConnectionReceiver));
    Bytes back(9);
    ASSERT_EQ(ReadSettings(link, back.data(), back.size(), 130), kResultOk);
    EXPECT_EQ(back, (Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    HidInterface cable;
    // The cable's command interface reports a version number equal to the firmware version from
    // the loaded memory.
    ASSERT_TRUE(
        cable.Open(second.Device(SimKind::Mouse)->Cable().CommandPath(), true, false, true, false));
    EXPECT_EQ(cable.VersionNumber(), saved[SimKind::Mouse].firmwareVersion);

    // Saving again replaces the file whole; a world of other kinds takes only its own.
    ASSERT_TRUE(second.SaveState(path, error)) << error;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.json"});
    // A spec with only its kind set; loading the four-device file into a one-device world takes
    // the mousepad's entry and leaves the others unused.
    SimDeviceSpec padOnly;
    padOnly.kind = SimKind::MousePad;
    SimWorld third({padOnly});
    ASSERT_TRUE(third.LoadState(path, error)) << error;
    ExpectSameMemory(third.Device(SimKind::MousePad)->Firmware().Memory(),
                     saved[SimKind::MousePad]);
}

TEST(SimWorldState, ABadDocumentChangesNothing) {
    SimWorld source(AllFourMouseBoth());
    Json::Value good;
    {
        // The fresh world's state text is parsed into a JSON document that the cases start from.
        std::istringstream in(source.StateText());
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &good, nullptr));
    }
    // The mouse comes first and is valid; each case spoils something after it.
    const SimMemory changedMouse = Scribbled(source.Device(SimKind::Mouse)->Firmware().Memory(), 5);
    source.Device(SimKind::Mouse)->Firmware().SetMemory(changedMouse);
    {
        std::istringstream in(source.StateText());
        Json::Value withMouse;
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &withMouse, nullptr));
        good["devices"]["mouse"] = withMouse["devices"]["mouse"];
    }
    // Each case damages the top level or a device after the mouse, with the fragment its error
    // must contain: "aa55" is 2 bytes where info needs 34, 258*2 hex digits are 258 bytes where
    // settings need 256, and 40000 macro bytes exceed the limit.
    const struct {
        const char* name;
        std::function<void(Json::Value&)> spoil;
        const char* message;
    } cases[] = {
        {"other format", [](Json::Value& d) { d["format"] = "profile"; },
         "not a simulated-device state"},
        {"newer version", [](Json::Value& d) { d["version"] = 2; }, "unsupported state version"},
        {"devices not an object", [](Json::Value& d) { d["devices"] = 1; },
         "\"devices\" must be an object"},
        {"device not an object", [](Json::Value& d) { d["devices"]["keyboard"] = "x"; },
         "devices.keyboard must be"},
        {"short info", [](Json::Value& d) { d["devices"]["keyboard"]["info"] = "aa55"; },
         "devices.keyboard.info must hold 34 bytes, not 2"},
        {"odd digits", [](Json::Value& d) { d["devices"]["keyboard"]["status"] = "123"; },
         "devices.keyboard.status must be a string of hex"},
        {"not hex", [](Json::Value& d) { d["devices"]["headset"]["status"] = "zz0000000000"; },
         "devices.headset.status must be a string of hex"},
        {"missing area", [](Json::Value& d) { d["devices"]["mousepad"].removeMember("led_map"); },
         "devices.mousepad.led_map"},
        {"long settings",
         [](Json::Value& d) { d["devices"]["keyboard"]["settings"] = std::string(258 * 2, '0'); },
         "devices.keyboard.settings must hold 256 bytes"},
        {"huge macro",
         [](Json::Value& d) {
             d["devices"]["keyboard"]["macro_data"] = std::string(40000 * 2, '0');
         },
         "devices.keyboard.macro_data holds more than"},
        {"profiles", [](Json::Value& d) { d["devices"]["keyboard"]["profiles"] = 0; },
         "devices.keyboard.profiles"},
        {"version text",
         [](Json::Value& d) { d["devices"]["keyboard"]["firmware_version"] = "1.2"; },
         "devices.keyboard.firmware_version"},
    };
    SimWorld target(AllFourMouseBoth());
    // Memory as built; every refused load below must leave it exactly so.
    const SimMemory before = target.Device(SimKind::Mouse)->Firmware().Memory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value doc = good;
        c.spoil(doc);
        std::string error;
        EXPECT_FALSE(
            target.LoadStateText(Json::writeString(Json::StreamWriterBuilder(), doc), error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        ExpectSameMemory(target.Device(SimKind::Mouse)->Firmware().Memory(), before);
    }
    // Empty, unfinished, non-object and trailing-text documents are refused, each with a message.
    for (const char* text : {"", "{", "[1]", "{\"format\": \"r730-sim-state\"} x"}) {
        std::string error;
        EXPECT_FALSE(target.LoadStateText(text, error)) << text;
        EXPECT_FALSE(error.empty());
    }
    std::string error;  // the unspoilt document loads, mouse included
    ASSERT_TRUE(target.LoadStateText(Json::writeString(Json::StreamWriterBuilder(), good), error))
        << error;
    // The unspoilt document loads the scribbled mouse memory.
    ExpectSameMemory(target.Device(SimKind::Mouse)->Firmware().Memory(), changedMouse);
}

// The firing area grew to hold four patterns of 180 events; a state file of an
// older build (2048 bytes there) still loads, its bytes kept and the rest zero.
TEST(SimWorldState, AnOlderFiringAreaLoadsPadded) {
    SimWorld world(DefaultSimSpecs());
    Json::Value doc;
    {
        std::istringstream in(world.StateText());
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, nullptr));
    }
    std::string older;
    // Even indices get "a5" and odd ones "5a", so the old area starts with 0xA5 and, its length
    // being even, ends with 0x5A.
    for (size_t i = 0; i < kSimShootCapacityBefore; ++i)
        older += i % 2 ? "5a" : "a5";
    doc["devices"]["mouse"]["shoot_data"] = older;
    std::string error;
    ASSERT_TRUE(world.LoadStateText(Json::writeString(Json::StreamWriterBuilder(), doc), error))
        << error;
    const std::vector<uint8_t> area = world.Device(SimKind::Mouse)->Firmware().Memory().shootData;
    // The loaded area is widened to the current capacity: the old bytes are kept and the byte
    // right after them is zero.
    ASSERT_EQ(area.size(), kSimShootCapacity);
    // Only a lower bound on the capacity is checked, not its exact value.
    EXPECT_GE(kSimShootCapacity, 2920u);  // four patterns of 180 events
    EXPECT_EQ(area[0], 0xA5);
    EXPECT_EQ(area[kSimShootCapacityBefore - 1], 0x5A);
    EXPECT_EQ(area[kSimShootCapacityBefore], 0);

    // 3000 bytes matches neither the old size nor the current one, and the error names 4096 as the
    // required size.
    doc["devices"]["mouse"]["shoot_data"] = std::string(3000 * 2, '0');  // neither size
    EXPECT_FALSE(world.LoadStateText(Json::writeString(Json::StreamWriterBuilder(), doc), error));
    EXPECT_NE(error.find("shoot_data must hold 4096 bytes"), std::string::npos) << error;
}

TEST(SimWorldState, FileErrorsAreReported) {
    TempFolder folder;
    SimWorld world(DefaultSimSpecs());
    std::string error;
    EXPECT_FALSE(world.LoadState(folder.File("absent.json"), error));
    EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
    // Saving into a folder that does not exist fails, and the error names the path.
    EXPECT_FALSE(world.SaveState(folder.File("no/such/folder/state.json"), error));
    EXPECT_NE(error.find("no/such/folder/state.json"), std::string::npos) << error;
    // The rename over the old file fails (a folder is in the way): no temporary file is left.
    ASSERT_EQ(mkdir(folder.File("state.json").c_str(), 0700), 0);
    WriteWholeFile(folder.File("state.json/keep"), "x");
    EXPECT_FALSE(world.SaveState(folder.File("state.json"), error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.json"});
}

// ---- the uhid bridge ----

TEST(UhidBridge, RefusesBadOptionsAndExplainsAMissingUhid) {
    // Bad options end with exit code 2 and their reason, whether or not /dev/uhid exists.
    ProgramRun run = RunProgram(R730_UHID_BRIDGE, {"--simulate=mousepad@both"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("mousepad has no receiver"), std::string::npos) << run.err;
    run = RunProgram(R730_UHID_BRIDGE, {"--frobnicate"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("unknown argument '--frobnicate'"), std::string::npos) << run.err;

    struct stat st {};
    // The last check needs a system without /dev/uhid; where it exists, the bridge would start
    // running, so the test stops here.
    if (stat("/dev/uhid", &st) == 0)
        GTEST_SKIP() << "this kernel has /dev/uhid; the bridge would run";
    run = RunProgram(R730_UHID_BRIDGE, {"--simulate=mouse@both"});
    // Without /dev/uhid, the bridge exits with code 1 and says it cannot open it.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot open /dev/uhid"), std::string::npos) << run.err;
}

}  // namespace
