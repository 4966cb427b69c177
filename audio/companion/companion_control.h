// What the application's commands do to the companion. The application sends
// 0 (connect), 3 (start afresh), 1 (capture) when it finds the companion, 2
// (pause capture), 4 (disconnect), 5 (quit) when it stops, 2 and 1 to pause
// and resume capture as keyboards leave and enter the music effects, and 6, 7,
// 8 with a slider's value to change the red, green or blue of the colour.
#pragma once

#include "audio/audio_analysis.h"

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
