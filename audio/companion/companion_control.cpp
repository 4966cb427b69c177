/*
 * Turns each command code from the application into changes to four flags and the style colour.
 * Apply writes them, the owner reads them back through the accessors, and TakeResetRequest hands
 * over the reset flag once.
 */
#include "audio/companion/companion_control.h"

bool CompanionControl::Apply(int code, int value) {
    // A code outside the enum's values matches no case and falls through to return false.
    switch (CompanionCode(code)) {
        case CompanionCode::kConnect:
            connected_ = true;
            return true;
        case CompanionCode::kCapture:
            capture_ = true;
            return true;
        case CompanionCode::kPause:
            capture_ = false;
            return true;
        case CompanionCode::kStartAfresh:
            reset_ = true;
            return true;
        case CompanionCode::kDisconnect:
            connected_ = false;
            // Disconnect and quit also clear capture, so after a new connect no capture runs until
            // a fresh capture command arrives.
            capture_ = false;
            return true;
        case CompanionCode::kQuit:
            quit_ = true;
            capture_ = false;
            return true;
        case CompanionCode::kRed:
            colour_.red = value;
            return true;
        case CompanionCode::kGreen:
            colour_.green = value;
            return true;
        case CompanionCode::kBlue:
            colour_.blue = value;
            return true;
    }
    return false;
}

bool CompanionControl::TakeResetRequest() {
    // Reading clears the flag, so each start-afresh command resets the analysis only once.
    const bool was = reset_;
    reset_ = false;
    return was;
}
