#pragma once

#include <string_view>

namespace movie {

class Movie;
class MovieFiles;

// Lends `movie` the characters it imports from other movie files of its folder; `movieUrl`
// is where it lies in the folder, which import URLs are relative to. A file that is missing,
// refused or not a movie lends nothing, nor does a name its file does not export. Imported
// files import in turn, only so deep and only so many.
void linkImports(Movie& movie, const MovieFiles& files, std::string_view movieUrl);

}
