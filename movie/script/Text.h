#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace movie::script {

// Scripts index text by UTF-16 units while the machine keeps it as UTF-8. ASCII text,
// where units and bytes agree, is handled without converting.

void appendUtf8(std::string& out, char32_t code);
std::u16string toUnits(std::string_view utf8);
// A surrogate without its partner (a pair cut in two) becomes U+FFFD.
std::string fromUnits(std::u16string_view units);

// Text of a movie's actions as the machine keeps it. From version 6 the bytes are UTF-8:
// a surrogate pair written as two characters is joined, anything malformed becomes U+FFFD.
// Before, each byte is a character of the Western Windows code page.
std::string decodeMovieText(std::string_view bytes, int version);
// Plain ASCII reads the same in every encoding.
bool isAscii(std::string_view bytes);

// Units [begin, end) of `utf8`, whose length in units is `length`.
std::string unitSlice(std::string_view utf8, bool ascii, std::size_t begin, std::size_t end);
char16_t unitAt(std::string_view utf8, bool ascii, std::size_t index);

// Case mapping of the platform: Unicode's one-to-one mappings of the basic plane.
std::string toLowerText(std::string_view utf8);
std::string toUpperText(std::string_view utf8);
// Whether two texts are the same but for the case of their ASCII letters.
bool sameAsciiText(std::string_view a, std::string_view b);

}
