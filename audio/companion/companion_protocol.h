// What the application and its audio companion say to each other on the
// session bus: the companion's name, object and interface (Command(ii),
// SetStyleColour(ai)), and the codes of Command. The application sends 0
// (connect), 3 (start afresh), 1 (capture) when it finds the companion, 2
// (pause capture), 4 (disconnect), 5 (quit) when it stops, 2 and 1 to pause
// and resume capture as keyboards leave and enter the music effects, and 6, 7,
// 8 with a slider's value to change the red, green or blue of the colour.
#pragma once

inline constexpr const char* kCompanionBusName = "org.r730cfg.Audio";
inline constexpr const char* kCompanionBusPath = "/org/r730cfg/Audio";
inline constexpr const char* kCompanionBusInterface = "org.r730cfg.Audio";
inline constexpr const char* kCompanionProgram = "r730-audio";

enum class CompanionCode : int {
    kConnect = 0,
    kCapture = 1,
    kPause = 2,
    kStartAfresh = 3,
    kDisconnect = 4,
    kQuit = 5,
    kRed = 6,
    kGreen = 7,
    kBlue = 8,
};
