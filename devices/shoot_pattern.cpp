/*
 * Translates between the editor's Shot values and the six-event groups of a pattern's "Events"
 * array, checks imported documents and traces a pattern's cursor path. Shot s takes indices 6s to
 * 6s+5, and every function here addresses events by that offset. EventAt turns a non-array or
 * out-of-range access into an empty value.
 */
#include "devices/shoot_pattern.h"

#include "devices/macro_block.h"
#include "profiles/macro_library.h"

namespace {

constexpr int kTypeButton = 1;
constexpr int kTypeMoveX = 4;
constexpr int kTypeMoveY = 5;
constexpr int kLeftButton = 0x01;

Json::Value Event(int type, int button, bool down, int delay) {
    Json::Value e(Json::objectValue);
    e["Type"] = type;
    e["Button"] = button;
    e["Action"] = down ? "down" : "up";
    e["Delay"] = delay;
    return e;
}

const Json::Value& EventAt(const Json::Value& events, int index) {
    // A shared empty value to return by reference, so callers never index past the array.
    static const Json::Value none;
    if (!events.isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= events.size())
        return none;
    return events[static_cast<Json::ArrayIndex>(index)];
}

bool IsDown(const Json::Value& event) {
    return event.isObject() && event["Action"].isString() && event["Action"].asString() == "down";
}

bool HasType(const Json::Value& event, int type) {
    return event.isObject() && event["Type"].isInt() && event["Type"].asInt() == type;
}

// The signed move of one event: left and up negative.
int Move(const Json::Value& event) {
    const int distance = DeviceEvent(event).button;
    return IsDown(event) ? -distance : distance;
}

}  // namespace

std::string PatternFileName(int gun) {
    return "ShootData_" + std::to_string(gun) + ".Shoot";
}

bool ShotInRange(const Shot& shot) {
    return shot.x >= 0 && shot.x <= kMaxShotDistance && shot.y >= 0 && shot.y <= kMaxShotDistance &&
           shot.delay >= 0 && shot.delay <= kMaxShotDelay;
}

Shot ShotOf(const Json::Value& events, int shot) {
    // The delay comes from the vertical move only, the one SetShot gives the shot's delay; the
    // horizontal move's fixed 5 ms is not read back.
    const Json::Value& horizontal = EventAt(events, kEventsPerShot * shot + 2);
    const Json::Value& vertical = EventAt(events, kEventsPerShot * shot + 3);
    Shot s;
    s.x = DeviceEvent(horizontal).button;
    s.left = IsDown(horizontal);
    s.y = DeviceEvent(vertical).button;
    s.up = IsDown(vertical);
    s.delay = DeviceEvent(vertical).delay;
    return s;
}

void SetShot(Json::Value& events, int shot, const Shot& value) {
    if (!events.isArray())
        events = Json::Value(Json::arrayValue);
    const auto first = static_cast<Json::ArrayIndex>(kEventsPerShot * shot);
    // Each pass fills the next missing shot. With 4 events and shot 2 (first 12), filler is 0 and
    // rewrites events 0-5; filler 1 then writes 6-11, and the loop stops at 12.
    while (events.size() < first) {  // still shots up to this one
        const int filler = static_cast<int>(events.size()) / kEventsPerShot;
        SetShot(events, filler, Shot{});
    }
    // The return moves of distance 0 keep the shot's direction flags, so they carry the same
    // Action as the real moves.
    const Json::Value six[kEventsPerShot] = {
        Event(kTypeButton, kLeftButton, true, 10),
        Event(kTypeButton, kLeftButton, false, 0),
        Event(kTypeMoveX, value.x, value.left, 5),
        Event(kTypeMoveY, value.y, value.up, value.delay),
        Event(kTypeMoveX, 0, value.left, 0),
        Event(kTypeMoveY, 0, value.up, 0),
    };
    for (Json::ArrayIndex e = 0; e < kEventsPerShot; ++e)
        events[first + e] = six[e];
}

bool CheckPatternDocument(const Json::Value& document, std::string& reason) {
    if (!CMacroLibrary::CheckMacroDocument(document, kPatternEvents, reason))
        return false;
    const Json::Value& events = document["Events"];
    if (events.size() != static_cast<Json::ArrayIndex>(kPatternEvents)) {
        reason = std::to_string(events.size()) + " events, not the " +
                 std::to_string(kPatternEvents) + " of 30 shots";
        return false;
    }
    // Only events 2-5 of each shot are checked, the ones ShotOf and RecoilPath read; the press and
    // release at 0 and 1 pass on the macro checks alone.
    for (int s = 0; s < kShotsPerPattern; ++s) {
        const int at = kEventsPerShot * s;
        const bool moves = HasType(EventAt(events, at + 2), kTypeMoveX) &&
                           HasType(EventAt(events, at + 3), kTypeMoveY) &&
                           HasType(EventAt(events, at + 4), kTypeMoveX) &&
                           HasType(EventAt(events, at + 5), kTypeMoveY);
        if (!moves) {
            reason = "shot " + std::to_string(s) + ": events " + std::to_string(at + 2) + "-" +
                     std::to_string(at + 5) + " must be the horizontal and vertical moves";
            return false;
        }
    }
    return true;
}

std::vector<PathPoint> RecoilPath(const Json::Value& events) {
    // The starting point goes in first, so the result has 31 points and point s+1 is the position
    // after shot s.
    std::vector<PathPoint> path{PathPoint{}};
    PathPoint at;
    for (int s = 0; s < kShotsPerPattern; ++s) {
        // Events 0 and 1 are the press and release and do not move. A shot of x 3 with left and y
        // 2 without up moves the point by (-3, +2).
        for (int e = 2; e < kEventsPerShot; ++e) {
            const Json::Value& event = EventAt(events, kEventsPerShot * s + e);
            if (HasType(event, kTypeMoveX))
                at.x += Move(event);
            else if (HasType(event, kTypeMoveY))
                at.y += Move(event);
        }
        path.push_back(at);
    }
    return path;
}
