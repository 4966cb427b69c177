// The equaliser's ten bands as the sound server's filter runs them (peaking
// biquads at fixed centres, one octave wide) and the response they give,
// for drawing the equaliser curve.
#pragma once

#include <array>
#include <vector>

inline constexpr std::array<double, 10> kEqBandHz = {31,   62,   125,  250,  500,
                                                     1000, 2000, 4000, 8000, 16000};
inline constexpr double kEqBandQ = 1.41;  // about one octave
inline constexpr double kEqSampleRate = 48000;

// The level change in dB at `hz` of the bands with these gains (dB, band 1 first).
double EqResponseDb(const std::vector<int>& gains, double hz);
