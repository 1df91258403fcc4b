#include "movie/script/PlaybackSettings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace movie::script {

namespace {

constexpr std::string_view kQualityNames[] = {"LOW", "MEDIUM", "HIGH", "BEST"};

bool sameLetters(std::string_view known, std::string_view name)
{
    return known.size() == name.size() && std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
               return a == (b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
           });
}

}

std::string_view PlaybackSettings::quality() const
{
    return kQualityNames[static_cast<int>(quality_)];
}

void PlaybackSettings::setQuality(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kQualityNames); ++i)
        if (sameLetters(kQualityNames[i], name))
            quality_ = static_cast<Quality>(i);
}

int PlaybackSettings::highQuality() const
{
    switch (quality_) {
    case Quality::Low: return 0;
    case Quality::Best: return 2;
    default: return 1;
    }
}

void PlaybackSettings::setHighQuality(double level)
{
    const double whole = std::trunc(level);
    quality_ = whole == 0 ? Quality::Low : whole >= 2 ? Quality::Best : Quality::High;
}

void PlaybackSettings::toggleQuality()
{
    quality_ = quality_ == Quality::Low ? Quality::High : Quality::Low;
}

}
