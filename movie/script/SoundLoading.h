#pragma once

#include <cstddef>
#include <memory>

#include "movie/script/Function.h"

namespace movie {
struct Mp3File;
}

namespace movie::script {

class MovieHost;
class Object;

// Sound.loadSound(url, isStreaming): the movie's loader reads the file once the frame is
// over; until then the sound has no length and plays nothing.
Value loadSound(Call& call);
// The file's bytes once it arrived; none before.
Value getBytesLoaded(Call& call);
Value getBytesTotal(Call& call);
// The tags of the file (undefined when it had none), by the platform's names.
Value getId3(Call& call);

// A file loadSound asked for arrived, null when it was missing, refused or held no MP3.
// The tags are heard first (onID3), then the sound is ready (onLoad); a stream starts by
// itself, and what start() asked meanwhile plays.
void soundArrived(MovieHost& host, Object* sound, std::shared_ptr<const Mp3File> file, std::size_t fileBytes);

}
