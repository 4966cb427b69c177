/*
 * Turns the first word of r730ctl's arguments into a call to the runner that handles it, and
 * separately decides which commands a running application should carry out instead. RunCtlCommand
 * passes straight to RunCommandIn, which tests the words in a fixed order: the multi-word forms
 * (kind light render, kind profile, kind battery, kind light, mouse or keyboard macro, mouse gun)
 * come before the bare device names, so those forms are not handed to a device's general runner.
 * RoutedCommand reads the same words without running anything and reports the device kind they
 * name. Exit code 2 means an unknown command or argument; a runner's own exit code is returned
 * unchanged.
 */
#include "cli/command_dispatch.h"

#include <cstring>
#include <string>

#include "cli/audio_command.h"
#include "cli/battery_command.h"
#include "cli/device_kinds.h"
#include "cli/global_options.h"
#include "cli/gun_command.h"
#include "cli/headset_command.h"
#include "cli/interfaces_command.h"
#include "cli/keyboard_command.h"
#include "cli/light_command.h"
#include "cli/light_render.h"
#include "cli/list_command.h"
#include "cli/macro_command.h"
#include "cli/monitor_command.h"
#include "cli/mouse_command.h"
#include "cli/mousepad_command.h"
#include "cli/profile_command.h"
#include "cli/raw_command.h"

namespace {

// Writes the whole usage text with one fputs of a single literal that the compiler joins from the
// adjacent pieces, so nothing is formatted and no argument is substituted. The paragraph on
// r730cfg describes the split that RoutedCommand makes, and the command list describes the words
// RunCommandIn accepts; a new command or subcommand needs its line here as well as its branch
// there.
void PrintHelpText(std::FILE* out) {
    std::fputs(
        "Usage: r730ctl [OPTIONS] COMMAND [ARGS]\n"
        "\n"
        "Configures the R730-VXT-1K gaming mouse, its keyboard, mouse pad and headset.\n"
        "\n"
        "Commands:\n"
        "  list [--json]        list the supported devices present (one per mouse or\n"
        "                       keyboard, by cable, receiver or both), then every HID\n"
        "                       interface of the machine; --json: the devices only, as\n"
        "                       a JSON array of kind, connection, vendor_id, product_id\n"
        "  interfaces [--json]  list the supported interfaces found and the entries they\n"
        "                       take in the interface list (index, ids, interface and\n"
        "                       collection numbers, type, role, usage page and usage,\n"
        "                       path); --json: as a JSON array\n"
        "  monitor [--for SECONDS]\n"
        "                       print, as they happen, the supported interfaces that\n"
        "                       arrive (+) and leave (-) and the connection switches of\n"
        "                       a mouse or keyboard (~), until Ctrl-C or SIGTERM or, with\n"
        "                       --for, until SECONDS have passed\n"
        "  raw [KIND] AREA [--json]\n"
        "                       read a device's memory through its command frames and\n"
        "                       print it in hex; KIND: mouse, keyboard, mousepad,\n"
        "                       headset (default: the first found); AREA: info, status,\n"
        "                       keytable, ledmap, or settings OFFSET LENGTH\n"
        "  mouse SUBCOMMAND [--json]\n"
        "                       read the mouse (taking it over and loading its profile),\n"
        "                       then show its settings or change one; a change is saved\n"
        "                       in the profile and written to the mouse:\n"
        "    show               DPI stages, report rate, lift-off, calibration, ripple,\n"
        "                       debounce, sleep times, light effect, battery, sensor\n"
        "    dpi STAGE VALUE    DPI of stage 0-6, VALUE 0-10000 (the mouse rounds it to\n"
        "                       its nearest lower level)\n"
        "    stage STAGE on|off switch stage 0-6 on or off\n"
        "    active-stage STAGE make stage 0-6 the active one\n"
        "    rate N             report-rate index 0-4\n"
        "    liftoff N          lift-off distance 0-1\n"
        "    calibration N      linear calibration 0-1\n"
        "    ripple N           ripple control 0-1\n"
        "    debounce N         key debounce 0-255\n"
        "    sleep ble1|ble2|dev1|dev2 VALUE\n"
        "                       a wireless or device sleep time, 0-255\n"
        "    defaults           restore the default profile and write it to the mouse\n"
        "    buttons            each button's function, code, default code and slot\n"
        "    assign BUTTON FUNCTION\n"
        "                       give button 0-10 a function and write the key table:\n"
        "                       default | button left|middle|right|forward|back |\n"
        "                       tilt left|right COUNT [speed S] [delay D] |\n"
        "                       wheel up|down COUNT [speed S] [delay D] |\n"
        "                       dpi up|down|cycle | fire INTERVAL SHOTS |\n"
        "                       key [MODIFIER+...]KEY | media NAME | system NAME |\n"
        "                       macro INDEX [mode 0-3|repeat N] | gun 0-3 |\n"
        "                       shortcut NAME (see the README for the names); the\n"
        "                       macros the keys use are sent with the key table\n"
        "  keyboard SUBCOMMAND [--json]\n"
        "                       read the keyboard (layout, profile, settings), then show\n"
        "                       its settings or keys or change one; a change is saved in\n"
        "                       the profile and, where the keyboard keeps it, written to it:\n"
        "    show               report rate, repeat rate and delay, Windows-key lock,\n"
        "                       W key, 6-key mode, light effect, key slots\n"
        "    rate N             report-rate option 0-3 (written to the keyboard)\n"
        "    repeat N           key repeat rate 0-31, slow to fast (profile only)\n"
        "    repeat-delay N     key repeat delay option 0-3 (profile only)\n"
        "    winlock on|off     lock the Windows keys (written to the keyboard)\n"
        "    wkey on|off        the W-key flag (written to the keyboard)\n"
        "    6key on|off        6-key rollover mode (written to the keyboard)\n"
        "    defaults           restore the default profile and write it to the keyboard\n"
        "    keys               each key position: function, code, factory code, the\n"
        "                       keyboard's slot and LED\n"
        "    assign POSITION FUNCTION\n"
        "                       give the key at POSITION (see keys) a function and write\n"
        "                       the key table: the mouse's functions except dpi and gun,\n"
        "                       or special off|fn|smart|game | memory 1-5\n"
        "  mouse macro SUBCOMMAND [--json]\n"
        "  keyboard macro SUBCOMMAND [--json]\n"
        "                       the device's macro library in its data folder:\n"
        "    list               index, name and event count of each macro\n"
        "    new                add a macro named macro_N\n"
        "    rename INDEX NAME  rename a macro (blank and taken names are refused)\n"
        "    delete INDEX [--yes]\n"
        "                       delete a macro; keys using it get their default function\n"
        "                       and keys of later macros follow, in every profile; the\n"
        "                       device then gets the key data; exit 3 without --yes when\n"
        "                       a key of the current profile uses it (nothing changed)\n"
        "    show INDEX         the events as the device gets them\n"
        "    import FILE        add a .mac file as a macro (checked, 64 events at most)\n"
        "    export INDEX FILE  copy the macro's file to FILE\n"
        "    save INDEX FILE    replace the macro's events with those of the .mac file\n"
        "                       FILE (at most 58)\n"
        "    send               send the macros the keys use and the key table\n"
        "  DEVICE light show|effects|effect I|brightness N|speed N|colour #rrggbb|\n"
        "               colourful on|off|direction left|right [--json]\n"
        "                       the light state (kept in the profile, written to the device)\n"
        "  DEVICE light led I[,I...] breathing|static|spectrum|flash|off|none\n"
        "               [brightness N] [speed N] [colour #rrggbb] [colourful on|off]\n"
        "  DEVICE light led clear\n"
        "                       per-LED overlay effects (kept in the profile)\n"
        "  DEVICE light custom list|new NAME|rename I NAME|select I|delete I|\n"
        "                       steps I [show|STEP...]\n"
        "                       user-defined effects; STEP: MODE,BRIGHTNESS,SPEED,DIRECTION,\n"
        "                       #rrggbb|multi,TIME_MS (MODE breathing|static|flash|wave|cycle)\n"
        "  mouse gun G show|set|import|export|reset [--json]\n"
        "  mouse gun send [--json]\n"
        "                       the firing patterns of the mouse's four guns (G 0-3), one\n"
        "                       file each in its data folder (ShootData_G.Shoot):\n"
        "    G show             the 30 shots of gun G (SHOT 0-29)\n"
        "    G set SHOT X left|right Y up|down DELAY\n"
        "                       one shot: moves X and Y 0-255, then DELAY 0-65535 ms\n"
        "    G import FILE      take a .shoot file as gun G's pattern (checked: 180 events)\n"
        "    G export FILE      copy gun G's pattern file to FILE\n"
        "    G reset            gun G gets its shipped pattern again\n"
        "    send               write the four patterns to the mouse\n"
        "  DEVICE light render --effect N --steps K [--speed 0-4] [--brightness 0-4]\n"
        "        [--colour #rrggbb] [--colourful] [--direction 0|1] [--audio-mode M\n"
        "        --bands v1,...,v25] [--seed S] [--json]\n"
        "                       run the kind's lighting preview offline (no device) for\n"
        "                       K effect steps; print each LED's r,g,b,a after each step\n"
        "  mousepad show|defaults [--json]\n"
        "                       read the mouse pad (its profile and its block), then\n"
        "                       show its lighting, or restore the default profile and\n"
        "                       write it to the pad\n"
        "  headset show|eq PRESET|eq-user INDEX|band N GAIN|mic LEVEL|mic on|off\n"
        "        |monitor LEVEL|monitor on|off|voice on|off|voice 1-4 [--json]\n"
        "                       the headset's sound settings: equaliser preset 1-12,\n"
        "                       user equaliser INDEX (from 1), band N (1-10) gain -20-20,\n"
        "                       microphone and monitoring level 0-100 and switch, voice\n"
        "                       changer and its voice; then shows them\n"
        "  audio styles [--json]\n"
        "                       the four music styles (AudioFile.json), '*' marking the\n"
        "                       selected one\n"
        "  audio style INDEX [name NAME] [colour R G B] [--json]\n"
        "                       select style INDEX (0-3), set its name (empty: the\n"
        "                       default name) and colour levels 0-9; saved\n"
        "  audio monitor [--for SECONDS]\n"
        "                       capture what the desktop plays and print the 25 band\n"
        "                       levels the keyboard would get, one line per hand-on\n"
        "  DEVICE battery [--json]\n"
        "                       the status of a mouse, keyboard or mouse pad: charge and\n"
        "                       charging state, connection, the phone lying on the pad\n"
        "  DEVICE profile SUBCOMMAND [--json]\n"
        "                       the profiles of a device kind in the user's data folder;\n"
        "                       DEVICE: mouse, keyboard, mousepad, headset. copy, rename,\n"
        "                       delete, export and reset act on the selected profile,\n"
        "                       which select changes and the profile list keeps:\n"
        "    list [--json]      the profiles, '*' marking the selected one; --json: a\n"
        "                       JSON array of name, id, selected\n"
        "    new                add \"Profile1\", else \"profile2\", \"profile3\", ...; it\n"
        "                       becomes the selected profile (nothing is sent)\n"
        "    copy               add a copy named \"NAME copy\" (\" copy\" again while taken)\n"
        "    rename NAME        at most 16 characters (one outside ASCII counts as two),\n"
        "                       not blank, no space or < > : \" / \\ | ? # % & * =, not\n"
        "                       another profile's name in any letter case\n"
        "    delete             delete it and its file (the only profile is kept); the\n"
        "                       one before it becomes the selected profile\n"
        "    select INDEX       make profile INDEX (from 0) the selected one; on the\n"
        "                       mouse, a mouse present gets the profile's settings and\n"
        "                       key assignments; other kinds: the files only\n"
        "    export FILE        write the profile to FILE\n"
        "    import FILE        add the profile file FILE, named after the file\n"
        "    reset              give the profile the default settings (a headset keeps\n"
        "                       its custom equaliser names and curves); the files only\n"
        "\n"
        "While r730cfg runs, it carries out the commands that use devices (all but\n"
        "help, monitor and light render) with its own devices, through its D-Bus\n"
        "interface on the session bus; the output and exit code are the same; monitor\n"
        "then prints the events of the application's devices. Runs with --simulate\n"
        "always use their own simulated devices.\n"
        "\n"
        "Options:\n"
        "  --simulate[=LIST]    add simulated devices: LIST of mouse, keyboard, mousepad,\n"
        "                       headset, comma-separated, each optionally @receiver or\n"
        "                       @both (mouse and keyboard); default: the four by cable\n"
        "  --sim-config FILE    simulate the devices a JSON configuration file describes\n"
        "  --sim-state FILE     load the simulated devices' memory from FILE (when it\n"
        "                       exists) and save it there at exit\n"
        "  --trace              write the debug texts and frame traces to stderr\n"
        "  -h, --help           show this help and exit\n"
        "\n"
        "Environment:\n"
        "  R730_TRACE           file to append the debug texts and frame traces to ('-': stderr)\n",
        out);
}

// The arguments of a command that takes only --json; false after a message.
bool TakeJsonFlag(int argc, char** argv, int first, const std::string& command, bool& json,
                  std::FILE* err) {
    // Every word from `first` on must be exactly "--json", and repeats are accepted. For example
    // `list --json --json` passes with json true, while `list -j` prints "unknown argument '-j'"
    // and returns false at the first such word, before any later word is looked at. When `first`
    // is at or past argc the loop does not run and json keeps the value the caller gave it.
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
            continue;
        }
        // The message names the command word as well as the refused argument, so `interfaces
        // --all` reads "r730ctl: interfaces: unknown argument '--all'".
        std::fprintf(err, "r730ctl: %s: unknown argument '%s'\n", command.c_str(), argv[i]);
        return false;
    }
    return true;
}

// Expects index < argc, since the command word is read from argv[index]. Each runner is given the
// index of the first word after its own command words, so it never sees them again; for example
// `mouse dpi 2 800` reaches RunMouseCommand with argv[index + 1] == "dpi".
int RunCommandIn(int argc, char** argv, int index, std::FILE* out, std::FILE* err) {
    const std::string command = argv[index];
    // help is handled here rather than by a runner and always succeeds, whatever words follow it.
    if (command == "help") {
        PrintHelpText(out);
        return 0;
    }
    // list and interfaces share the --json-only argument check, and a bad argument returns 2
    // before either command lists any device or interface.
    if (command == "list" || command == "interfaces") {
        bool json = false;
        if (!TakeJsonFlag(argc, argv, index + 1, command, json, err))
            return 2;
        return command == "list" ? RunListCommand(out, err, json)
                                 : RunInterfacesCommand(out, err, json);
    }
    // monitor, audio and raw take their own arguments, so everything after the command word goes
    // to them unchecked here.
    if (command == "monitor")
        return RunMonitorCommand(argc, argv, index + 1, out, err);
    if (command == "audio")
        return RunAudioCommand(argc, argv, index + 1, out, err);
    if (command == "raw")
        return RunRawCommand(argc, argv, index + 1, out, err);
    // light render is tested before profile, battery and light so that `KIND light render ...`
    // reaches the offline renderer with its options starting at index + 3. For example `keyboard
    // light render --effect 2 --steps 5` calls RunLightRender("keyboard", ..., index + 3), whose
    // first word is "--effect". Both bounds checks must hold before argv[index + 1] and argv[index
    // + 2] are read.
    if (IsKindName(command) && index + 2 < argc && std::strcmp(argv[index + 1], "light") == 0 &&
        std::strcmp(argv[index + 2], "render") == 0)
        return RunLightRender(command, argc, argv, index + 3, out, err);
    // profile and battery accept any kind name, so `mousepad profile list` and `headset battery`
    // both reach the shared runners with the kind passed along and their arguments starting at
    // index + 2.
    if (IsKindName(command) && index + 1 < argc && std::strcmp(argv[index + 1], "profile") == 0)
        return RunProfileCommand(command, argc, argv, index + 2, out, err);
    if (IsKindName(command) && index + 1 < argc && std::strcmp(argv[index + 1], "battery") == 0)
        return RunBatteryCommand(command, argc, argv, index + 2, out, err);
    // The explicit "not render" test makes this branch exclude light render by itself,
    // independently of the earlier branch having already returned for it. `mouse light` with no
    // further word still arrives here, and RunLightCommand gets index + 2 equal to argc.
    if (IsKindName(command) && index + 1 < argc && std::strcmp(argv[index + 1], "light") == 0 &&
        !(index + 2 < argc && std::strcmp(argv[index + 2], "render") == 0))
        return RunLightCommand(command.c_str(), argc, argv, index + 2, out, err);
    // Only mouse and keyboard have a macro library here; `mousepad macro list` does not match and
    // falls through to RunMousePadCommand with "macro" as its first word.
    if ((command == "mouse" || command == "keyboard") && index + 1 < argc &&
        std::strcmp(argv[index + 1], "macro") == 0)
        return RunMacroCommand(command, argc, argv, index + 2, out, err);
    // Must come before the bare "mouse" branch: otherwise `mouse gun 0 show` would reach
    // RunMouseCommand with "gun" as its subcommand. RunGunCommand gets no kind because guns exist
    // only on the mouse.
    if (command == "mouse" && index + 1 < argc && std::strcmp(argv[index + 1], "gun") == 0)
        return RunGunCommand(argc, argv, index + 2, out, err);
    // The bare device names catch every remaining subcommand, and each runner receives all the
    // words after the device name, including a subcommand that is not recognised here.
    if (command == "mouse")
        return RunMouseCommand(argc, argv, index + 1, out, err);
    if (command == "keyboard")
        return RunKeyboardCommand(argc, argv, index + 1, out, err);
    if (command == "mousepad")
        return RunMousePadCommand(argc, argv, index + 1, out, err);
    if (command == "headset")
        return RunHeadsetCommand(argc, argv, index + 1, out, err);
    // Reached by any first word that matched none of the tests above; it returns 2, the same code
    // as a bad --json argument.
    std::fprintf(err, "r730ctl: unknown command '%s' (see r730ctl --help)\n", command.c_str());
    return 2;
}

}  // namespace

void PrintCtlHelp(std::FILE* out) {
    PrintHelpText(out);
}

// Adds no checks of its own to RunCommandIn, so the caller must make sure argv[index] exists.
int RunCtlCommand(int argc, char** argv, int index, std::FILE* out, std::FILE* err) {
    return RunCommandIn(argc, argv, index, out, err);
}

// Words past argc read as empty strings through `word`, so tests such as word(2) == "render"
// simply fail on short command lines instead of reading beyond argv. Results: list and interfaces
// route with an empty kind; raw routes and sets kind only when its next word is a kind name (`raw
// mouse info` gives "mouse", `raw info` gives ""); other kind-name commands route with the kind
// set.
bool RoutedCommand(int argc, char** argv, int index, std::string& kind) {
    // Cleared first, so every false return, and the true returns that name no device, leave kind
    // empty.
    kind.clear();
    if (index >= argc)
        return false;
    const std::string command = argv[index];
    const auto word = [&](int at) {
        return index + at < argc ? std::string(argv[index + at]) : "";
    };
    if (command == "list" || command == "interfaces")
        return true;
    if (command == "raw") {
        if (IsKindName(word(1)))
            kind = word(1);
        return true;
    }
    // A first word that is not a device kind name is never routed from here on.
    if (!IsKindName(command))
        return false;
    // The renderer needs no device, so it runs locally even while the application is running.
    if (word(1) == "light" && word(2) == "render")
        return false;  // offline: no device
    // Recording reads the input devices here, for as long as the user
    // records; only the key data sent afterwards goes through the application.
    if (word(1) == "macro" && word(2) == "record")
        return false;
    // Every other command that begins with a kind name routes, with that name as the kind:
    // `keyboard profile list` and `mouse assign 3 default` both give true and set kind to the
    // first word.
    kind = command;
    return true;
}
