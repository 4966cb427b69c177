/*
 * Adds up, at one frequency, the level change of each equaliser band, where each band's value
 * comes from its peaking-biquad coefficients evaluated on the unit circle. EqResponseDb pairs each
 * gain with a band centre and sums the PeakingDb results.
 */
#include "devices/eq_response.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// The magnitude in dB at `hz` of one peaking biquad (the audio EQ cookbook's).
double PeakingDb(double centreHz, double gainDb, double hz) {
    // A zero gain makes a equal 1, so numerator and denominator match and the result is exactly 0
    // dB; returning early skips the trigonometry.
    if (gainDb == 0)
        return 0;
    const double a = std::pow(10.0, gainDb / 40);
    const double w0 = 2 * std::numbers::pi * centreHz / kEqSampleRate;
    const double alpha = std::sin(w0) / (2 * kEqBandQ);
    const double cosw0 = std::cos(w0);
    const double b0 = 1 + alpha * a, b1 = -2 * cosw0, b2 = 1 - alpha * a;
    const double a0 = 1 + alpha / a, a1 = -2 * cosw0, a2 = 1 - alpha / a;
    const double w = 2 * std::numbers::pi * hz / kEqSampleRate;
    // z1 and z2 are z^-1 and z^-2 at z = e^{jw}, so h is the filter's transfer function at `hz`.
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    const std::complex<double> h = (b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2);
    return 20 * std::log10(std::abs(h));
}

}  // namespace

double EqResponseDb(const std::vector<int>& gains, double hz) {
    double db = 0;
    // Only as many bands as both lists hold are summed: twelve gains use the first ten, and three
    // gains leave bands 4-10 at 0 dB.
    for (size_t i = 0; i < gains.size() && i < kEqBandHz.size(); ++i)
        db += PeakingDb(kEqBandHz[i], gains[i], hz);
    return db;
}
