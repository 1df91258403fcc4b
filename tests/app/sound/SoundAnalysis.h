#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Measures on recorded sound: loudness, and which of a set of tones is playing.

// Root mean square in sample units (full scale is 32768); 0 for no samples.
double Rms(std::span<const int16_t> samples);
// The loudness of each whole stretch of `stretch` samples, in order.
std::vector<double> RmsPerStretch(std::span<const int16_t> samples, size_t stretch);
double Decibels(double rms);

// Picks the tone of `frequencies` that is playing in a stretch of `length` samples. A stretch
// quieter than `quietRms` plays none, and so does one where no tone stands out (a click, or
// two tones about evenly); otherwise the strongest tone wins.
class ToneDetector {
public:
    ToneDetector(std::vector<double> frequencies, int rate, size_t length, double quietRms);
    size_t Length() const { return m_window.size(); }
    // Nothing for a quiet stretch or one of another length.
    std::optional<size_t> Detect(std::span<const int16_t> samples) const;

private:
    double Level(std::span<const int16_t> samples, double frequency) const;

    std::vector<double> m_frequencies;
    int m_rate;
    std::vector<double> m_window;
    double m_quietRms;
};
