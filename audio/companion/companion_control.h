// What the application's commands (companion_protocol.h) do to the companion.
#pragma once

#include "audio/audio_analysis.h"
#include "audio/companion/companion_protocol.h"

class CompanionControl {
  public:
    // Applies one command; false when `code` is none of the above (nothing changes).
    bool Apply(int code, int value);
    void SetStyleColour(const StyleColour& colour) { colour_ = colour; }

    bool Connected() const { return connected_; }
    // Capture runs only while connected and told to capture.
    bool Capturing() const { return connected_ && capture_; }
    bool QuitRequested() const { return quit_; }
    // Set by "start afresh"; the owner clears its analysis and takes the flag.
    bool TakeResetRequest();
    const StyleColour& Colour() const { return colour_; }

  private:
    bool connected_ = false;
    bool capture_ = false;
    bool quit_ = false;
    bool reset_ = false;
    StyleColour colour_{0, 1, 0};
};
