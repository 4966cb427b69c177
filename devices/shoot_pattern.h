// A firing pattern of one of the mouse's four guns: 30 shots, each six events
// of the event-list format (left press 10 ms, release, horizontal move 5 ms,
// vertical move with the shot's delay, then both moves again with distance 0).
// The pattern of gun g is the file "ShootData_" + g + ".Shoot" of the mouse's
// data folder, a JSON document whose "Events" array holds the events.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

inline constexpr int kShootGuns = 4;
inline constexpr int kShotsPerPattern = 30;
inline constexpr int kEventsPerShot = 6;
inline constexpr int kPatternEvents = kShotsPerPattern * kEventsPerShot;  // 180
inline constexpr int kMaxShotDistance = 255;                              // the "Button" byte
inline constexpr int kMaxShotDelay = 65535;                               // the u16 delay

// One shot as the editor shows it: the cursor moves x to the left or right,
// then y up or down, and waits `delay` ms before the next shot.
struct Shot {
    int x = 0;
    bool left = false;  // horizontal "Action" "down"
    int y = 0;
    bool up = false;  // vertical "Action" "down"
    int delay = 0;
    bool operator==(const Shot&) const = default;
};

// "ShootData_" + gun + ".Shoot".
std::string PatternFileName(int gun);

// True when every value fits its event field (distances 0-255, delay 0-65535).
bool ShotInRange(const Shot& shot);

// Shot `shot` of an "Events" array, from its events 6s + 2 (x, left) and
// 6s + 3 (y, up, delay). Missing events or members read as 0 and "up".
Shot ShotOf(const Json::Value& events, int shot);

// Sets the six events of shot `shot` (0-29) in `events` (made an array when it
// is not one). Shots before it that the array lacks become shots that do not
// move (x 0, y 0, delay 0), so the array never holds a gap.
void SetShot(Json::Value& events, int shot, const Shot& value);

// A document the mouse can play as a pattern: an object whose "Events" array
// holds exactly 180 well-formed events (the checks of a macro file), with the
// horizontal and vertical moves of every shot where the editor finds them.
// False with the reason when it is not.
bool CheckPatternDocument(const Json::Value& document, std::string& reason);

// Where the cursor has moved after each shot of a pattern, from the start:
// kShotsPerPattern + 1 points, the first (0, 0); x grows to the right, y
// downwards. Both moves of a shot count (events 6s + 2 … 6s + 5).
struct PathPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PathPoint&) const = default;
};
std::vector<PathPoint> RecoilPath(const Json::Value& events);
