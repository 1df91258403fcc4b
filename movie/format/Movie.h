#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "movie/format/Bitmap.h"
#include "movie/format/BitmapDecoder.h"
#include "movie/format/Button.h"
#include "movie/format/Container.h"
#include "movie/format/MorphShape.h"
#include "movie/format/Font.h"
#include "movie/format/Shape.h"
#include "movie/format/Text.h"
#include "movie/format/Timeline.h"

namespace movie {

class ByteReader;

// Shapes are decoded when first drawn, from the tag bytes kept in the movie.
struct ShapeDefinition {
    std::span<const std::uint8_t> tag;
    int version = 1;
};

struct MorphShapeDefinition {
    std::span<const std::uint8_t> tag;
    int version = 1;
};

struct SpriteDefinition {
    Timeline timeline;
};

using Character = std::variant<ShapeDefinition, SpriteDefinition, MorphShapeDefinition, BitmapDefinition,
                               SoundDefinition, ButtonDefinition, Font, TextDefinition, EditTextDefinition>;

class Movie;

// Characters a movie asks another file for (ImportAssets): the file, and the library names
// it wants with the ids it gives them.
struct AssetImport {
    std::string url;
    // The main timeline's frame it comes with, from 0.
    int frame = 0;
    std::vector<std::pair<std::uint16_t, std::string>> assets;
};

// A character that lives in another movie, lent to this one.
struct ImportedCharacter {
    std::shared_ptr<const Movie> movie;
    std::uint16_t id = 0;
};

class Movie : public BitmapSource {
public:
    // Parses a whole file; on failure `out` stays empty.
    static LoadResult load(std::span<const std::uint8_t> file, std::unique_ptr<Movie>& out);

    int version() const { return container_.version; }
    const Rect& frameSize() const { return container_.frameSize; }
    double frameRate() const { return container_.frameRate; }
    const Timeline& timeline() const { return timeline_; }
    // The frame count the header declares; the main timeline has the frames the file holds.
    int declaredFrameCount() const;
    std::optional<Rgba> background() const { return background_; }
    // The call depth the movie asks scripts to stop at (ScriptLimits), if it says.
    std::optional<int> maxRecursionDepth() const { return maxRecursionDepth_; }
    // Whether the movie asks for the network rather than local files (FileAttributes).
    bool usesNetwork() const { return usesNetwork_; }

    const Character* character(std::uint16_t id) const;
    // An embedded font of that name (any case), preferring one with glyphs; null when none.
    const Font* fontNamed(std::string_view name) const;
    // The character a library name (ExportAssets) stands for once the frame that names it has
    // loaded; names are matched in any case, and a later name wins.
    std::optional<std::uint16_t> exportedCharacter(std::string_view name, int framesLoaded) const;
    // The library names of a character, spelt as the file spells them.
    std::vector<std::string_view> exportNames(std::uint16_t id) const;
    // What the movie imports, in file order; nothing is lent until lendCharacter.
    const std::vector<AssetImport>& imports() const { return imports_; }
    // Lends `source`'s character to this movie as `id`, also under its library `name`; ids the
    // movie defines itself stay its own.
    void lendCharacter(std::uint16_t id, ImportedCharacter source, const std::string& name, int frame);
    // Where a lent character lives; null for the movie's own and unknown ids.
    const ImportedCharacter* lentCharacter(std::uint16_t id) const;
    const SoundDefinition* sound(std::uint16_t id) const { return std::get_if<SoundDefinition>(character(id)); }
    // Decodes on first use; the result stays valid until trimShapeCache().
    // A morph shape is given at `ratio` (0 = its start, 65535 = its end).
    const Shape* shape(std::uint16_t id, std::uint16_t ratio = 0) const;
    // Drops decoded shapes once they take more than the cache budget.
    void trimShapeCache() const;
    // Decodes on first use; the result stays valid until trimBitmapCache().
    const Bitmap* bitmap(std::uint16_t id) const override;
    // Drops decoded bitmaps once they take more than the cache budget.
    void trimBitmapCache() const;

private:
    Movie() = default;
    void readTags();
    void readExports(ByteReader& reader, int frame);
    void readImports(ByteReader& reader, int frame, bool withReservedBytes);
    const Shape* cache(std::uint64_t key, Shape shape) const;
    const MorphShape* morph(std::uint16_t id, const MorphShapeDefinition& definition) const;

    Container container_;
    Timeline timeline_;
    std::optional<Rgba> background_;
    std::optional<int> maxRecursionDepth_;
    bool usesNetwork_ = false;
    std::unordered_map<std::uint16_t, Character> dictionary_;
    struct Export {
        std::uint16_t id = 0;
        // The main timeline's frame it comes with, from 0.
        int frame = 0;
        std::string name;
    };
    // Keyed by the lower-case name.
    std::unordered_map<std::string, Export> exports_;
    std::vector<AssetImport> imports_;
    std::size_t importedAssets_ = 0;
    std::unordered_map<std::uint16_t, ImportedCharacter> lent_;
    // Keyed by character id, and for morph shapes by id and ratio as well.
    mutable std::unordered_map<std::uint64_t, std::unique_ptr<Shape>> shapeCache_;
    mutable std::unordered_map<std::uint16_t, std::unique_ptr<MorphShape>> morphCache_;
    mutable std::size_t shapeCacheBytes_ = 0;
    std::span<const std::uint8_t> jpegTables_;
    // Bitmaps that failed to decode stay here as null, so they are not tried again every frame.
    mutable std::unordered_map<std::uint16_t, std::unique_ptr<Bitmap>> bitmapCache_;
    mutable std::size_t bitmapCacheBytes_ = 0;
};

}
