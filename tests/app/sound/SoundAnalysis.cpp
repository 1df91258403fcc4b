/*
 * Loudness and tone measures on 16-bit samples. Rms underlies RmsPerStretch and Detect's quiet
 * check. ToneDetector builds a Hann window of its stretch length once. Detect then runs Level, a
 * Goertzel power, for each candidate frequency and keeps the strongest only if it beats the
 * runner-up fourfold.
 */
#include "SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double Rms(std::span<const int16_t> samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const int16_t sample : samples)
        sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

std::vector<double> RmsPerStretch(std::span<const int16_t> samples, size_t stretch)
{
    std::vector<double> levels;
    // A short tail is dropped, so 2500 samples in stretches of 1000 give two levels; a zero
    // stretch gives none instead of looping forever.
    for (size_t at = 0; stretch > 0 && at + stretch <= samples.size(); at += stretch)
        levels.push_back(Rms(samples.subspan(at, stretch)));
    return levels;
}

double Decibels(double rms)
{
    // Relative to full scale 32768, an rms of 3276.8 gives -20 dB; a level of zero or less gives a
    // -200 floor instead of the log of zero.
    return rms > 0 ? 20 * std::log10(rms / 32768.0) : -200;
}

ToneDetector::ToneDetector(std::vector<double> frequencies, int rate, size_t length, double quietRms)
    : m_frequencies(std::move(frequencies)), m_rate(rate), m_window(length), m_quietRms(quietRms)
{
    // Dividing by length - 1 makes the first and last weights both zero, with the peak of 1
    // midway.
    for (size_t i = 0; i < length; ++i)
        m_window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length - 1));
}

// Goertzel's single-frequency transform under a Hann window, so neighbouring tones leak little.
double ToneDetector::Level(std::span<const int16_t> samples, double frequency) const
{
    // Radians per sample: 1000 Hz at 44100 Hz gives about 0.1425.
    const double step = 2 * std::numbers::pi * frequency / m_rate;
    const double coefficient = 2 * std::cos(step);
    double previous = 0;
    double beforePrevious = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double current = m_window[i] * samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // Squared magnitude at the frequency, computed from the last two filter states.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

std::optional<size_t> ToneDetector::Detect(std::span<const int16_t> samples) const
{
    // Level indexes m_window by sample position, so the stretch must match the window's length
    // exactly.
    if (samples.size() != m_window.size() || samples.size() < 2 || Rms(samples) < m_quietRms)
        return std::nullopt;
    // In power: a pure tone leads its neighbours a hundredfold, a 2:1 mix of two tones fourfold.
    constexpr double kStandsOut = 4;
    std::vector<double> levels;
    for (const double frequency : m_frequencies)
        levels.push_back(Level(samples, frequency));
    const auto strongest = std::max_element(levels.begin(), levels.end());
    const double best = *strongest;
    *strongest = 0;
    if (best < kStandsOut * *std::max_element(levels.begin(), levels.end()))
        return std::nullopt;
    // The winner's position is its index into the frequencies given to the constructor.
    return static_cast<size_t>(strongest - levels.begin());
}
