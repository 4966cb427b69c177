/*
 * Turns captured samples into slice magnitudes and a loudness. Push mixes each frame to mono into
 * a ring buffer. Frame unrolls that ring oldest sample first, applies a Hann window and runs the
 * real-to-complex FFT planned once in the constructor. For each slice it takes the strongest bin
 * from the precomputed sliceBins_ and maps its dB linearly onto 0..kFullScaleValue. Loudness reads
 * the same ring on its own.
 */
#include "audio_analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Zero amplitude has no logarithm, so it maps to a level far below every floor used here and
// clamps to 0.
double ToDb(double amplitude) {
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -1000.0;
}

}  // namespace

SliceRange SliceFrequencies(std::size_t index) {
    // Equal steps in log frequency: ln(400) / 125 ≈ 0.048, so each slice is about 4.9% wider than
    // the one before it. Slice 0 spans 40 to about 41.96 Hz, and slice 124 ends at 16000 Hz.
    const double ratio = std::log(kHighestHz / kLowestHz) / double(kAudioBandValues);
    return {kLowestHz * std::exp(ratio * double(index)),
            kLowestHz * std::exp(ratio * double(index + 1))};
}

ColourBlock MakeColourBlock(const StyleColour& colour, double loudness) {
    // For example, level 5 at loudness 0.5 gives 5 × 255 / 9 × 0.5 ≈ 71, and value 3 becomes 500.
    const double gain = std::clamp(loudness, 0.0, 1.0);
    auto channel = [gain](int level) {
        const int capped = std::clamp(level, 0, kMaxColourLevel);
        return int32_t(std::lround(capped * 255.0 / kMaxColourLevel * gain));
    };
    return {channel(colour.red),
            channel(colour.green),
            channel(colour.blue),
            int32_t(std::lround(gain * 1000.0)),
            0,
            0};
}

// The FFTW plan and its buffers (created once: planning is not real-time safe).
struct AudioAnalyser::Plan {
    double* input = nullptr;
    fftw_complex* output = nullptr;
    fftw_plan plan = nullptr;
};

AudioAnalyser::AudioAnalyser(int sampleRate, std::size_t windowSize)
    : sampleRate_(sampleRate),
      windowSize_(windowSize),
      history_(windowSize, 0.0f),
      window_(windowSize),
      plan_(std::make_unique<Plan>()) {
    // The periodic Hann form, with a denominator of N rather than N - 1.
    for (std::size_t i = 0; i < windowSize_; ++i)
        window_[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(windowSize_));
    plan_->input = fftw_alloc_real(windowSize_);
    plan_->output = fftw_alloc_complex(windowSize_ / 2 + 1);
    // FFTW_MEASURE times trial transforms, which makes construction slow. FFTW_DESTROY_INPUT is
    // harmless because Frame refills the input before every run.
    plan_->plan = fftw_plan_dft_r2c_1d(int(windowSize_), plan_->input, plan_->output,
                                       FFTW_MEASURE | FFTW_DESTROY_INPUT);
    // For example, 48000 / 2048 = 23.4375 Hz per bin.
    const double binHz = double(sampleRate_) / double(windowSize_);
    const std::size_t lastBin = windowSize_ / 2;
    for (std::size_t s = 0; s < kAudioBandValues; ++s) {
        const SliceRange range = SliceFrequencies(s);
        // Takes the bins whose frequency b × binHz lies in [low, high). For slice 0 at 48 kHz,
        // both bounds round up to bin 2, so the fallback below applies.
        auto first = std::size_t(std::ceil(range.lowHz / binHz));
        auto end = std::size_t(std::ceil(range.highHz / binHz));
        if (end <= first) {
            // A slice narrower than a bin takes the bin nearest its centre.
            first = std::size_t(std::lround(std::sqrt(range.lowHz * range.highHz) / binHz));
            end = first + 1;
        }
        // Slices above the Nyquist bin are held to it, and every slice keeps at least one bin.
        first = std::min(first, lastBin);
        end = std::min(std::max(end, first + 1), lastBin + 1);
        sliceBins_.emplace_back(first, end);
    }
}

// The plan is destroyed before the buffers it refers to.
AudioAnalyser::~AudioAnalyser() {
    fftw_destroy_plan(plan_->plan);
    fftw_free(plan_->output);
    fftw_free(plan_->input);
}

void AudioAnalyser::Push(std::span<const float> interleaved, int channels) {
    if (channels <= 0)
        return;
    const auto step = std::size_t(channels);
    // A trailing partial frame is dropped, so 5 stereo values give 2 samples. Once the ring is
    // full, the oldest samples are overwritten.
    for (std::size_t i = 0; i + step <= interleaved.size(); i += step) {
        float sum = 0;
        for (std::size_t c = 0; c < step; ++c)
            sum += interleaved[i + c];
        history_[writePos_] = sum / float(channels);
        writePos_ = (writePos_ + 1) % windowSize_;
    }
}

void AudioAnalyser::Reset() {
    std::fill(history_.begin(), history_.end(), 0.0f);
    writePos_ = 0;
}

double AudioAnalyser::Loudness() const {
    double sum = 0;
    for (float v : history_)
        sum += double(v) * double(v);
    // Taken over the whole ring, including zeros not yet overwritten. The mapping sends -60 dB to
    // 0, -30 dB to 0.5 and 0 dB to 1.
    const double rmsDb = ToDb(std::sqrt(sum / double(windowSize_)));
    return std::clamp((rmsDb + 60.0) / 60.0, 0.0, 1.0);
}

AudioFrame AudioAnalyser::Frame() {
    // The ring from its oldest sample: two straight runs.
    const std::size_t older = windowSize_ - writePos_;
    for (std::size_t i = 0; i < older; ++i)
        plan_->input[i] = double(history_[writePos_ + i]) * window_[i];
    for (std::size_t i = older; i < windowSize_; ++i)
        plan_->input[i] = double(history_[i - older]) * window_[i];
    fftw_execute(plan_->plan);
    // A sine of amplitude A gives a peak of A * N / 4 under the Hann window.
    const double toAmplitude = 4.0 / double(windowSize_);
    AudioFrame frame{};
    for (std::size_t s = 0; s < kAudioBandValues; ++s) {
        double peakSquared = 0;
        for (std::size_t b = sliceBins_[s].first; b < sliceBins_[s].second; ++b) {
            const double re = plan_->output[b][0];
            const double im = plan_->output[b][1];
            peakSquared = std::max(peakSquared, re * re + im * im);
        }
        const double db = ToDb(std::sqrt(peakSquared) * toAmplitude);
        // -80 dB maps to 0, -40 dB to 1000 and 0 dB to 2000; louder values clamp to 2000.
        const double scaled = (db - kFloorDb) / -kFloorDb * kFullScaleValue;
        frame[s] = int32_t(std::lround(std::clamp(scaled, 0.0, double(kFullScaleValue))));
    }
    return frame;
}
