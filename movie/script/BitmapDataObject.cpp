/*
 * Defines the BitmapData class itself: its constructor, read-only properties, dispose and clone,
 * and the argument helpers that the other BitmapData files share. Pixels live in a shared Bitmap
 * held by a BitmapStore in the object's native slot. Every Bitmap made here goes through
 * counted(), which refuses new pixels once the process-wide total of live pixel bytes would pass a
 * fixed bound. A store whose image pointer is null has been disposed, and methodTarget and
 * liveStore treat it as absent. newBitmapData builds objects through the script-visible
 * constructor and then swaps in the real pixels.
 */
#include "movie/script/BitmapDataObject.h"

#include <array>
#include <atomic>
#include <cmath>

#include "movie/render/BitmapPixels.h"
#include "movie/script/Machine.h"
#include "movie/script/library/GeomLibrary.h"

namespace movie::script {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The pixels of every script bitmap alive, those clips still show after their objects went
// included: the heap no longer counts those. Past the bound no more bitmaps are made.
constexpr std::size_t kMaxLivePixelBytes = std::size_t{256} << 20;
std::atomic<std::size_t> livePixelBytes{0};

// A bitmap counted against that bound for as long as anything holds it.
struct CountedBitmap {
    // The total goes up here and down in the destructor, so it covers each bitmap exactly as long
    // as the object lives.
    explicit CountedBitmap(Bitmap pixels) : image(std::move(pixels)) { livePixelBytes += bytes; }
    ~CountedBitmap() { livePixelBytes -= bytes; }
    CountedBitmap(const CountedBitmap&) = delete;
    CountedBitmap& operator=(const CountedBitmap&) = delete;

    Bitmap image;
    // This is initialised after `image` because it is declared after it, so it measures the
    // moved-in pixels; the two members must keep this order.
    const std::size_t bytes = image.pixels.size() * sizeof(std::uint32_t);
};

std::shared_ptr<Bitmap> counted(Bitmap image)
{
    // The check and the later addition in the CountedBitmap constructor are separate steps.
    if (livePixelBytes + image.pixels.size() * sizeof(std::uint32_t) > kMaxLivePixelBytes)
        return nullptr;
    auto owner = std::make_shared<CountedBitmap>(std::move(image));
    // The returned pointer aims at the image but shares ownership of the whole CountedBitmap, so
    // the count drops only when the last holder lets go.
    return std::shared_ptr<Bitmap>(owner, &owner->image);
}

Object* displayPackage(Machine& machine)
{
    return flashPackage(machine, "display");
}

// A size argument: whole pixels, or nothing for what is no number.
std::optional<std::int64_t> sizeArgument(Machine& machine, const Value& value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = machine.toNumber(value);
    if (!std::isfinite(number))
        return std::nullopt;
    // Clamping before trunc keeps the cast to int64 defined; 10.9 becomes 10, and anything below 1
    // is rejected later by bitmapSizeAllowed.
    return static_cast<std::int64_t>(std::trunc(std::clamp(number, -1e12, 1e12)));
}

bool transparentArgument(Call& call)
{
    // Missing the third argument means transparent.
    return call.args.size() < 3 || call.machine.toBoolean(call.arg(2));
}

// The pixels the constructor's arguments ask for; null when they ask for none or too many.
std::shared_ptr<Bitmap> imageArgument(Call& call)
{
    const auto width = sizeArgument(call.machine, call.arg(0));
    const auto height = sizeArgument(call.machine, call.arg(1));
    if (!width || !height || !bitmapSizeAllowed(call.machine.version(), *width, *height))
        return nullptr;
    // Without a fourth argument the bitmap is filled with opaque white.
    const std::uint32_t fill = call.args.size() < 4 ? kWhite : colorArgument(call.machine, call.arg(3));
    return counted(makeBitmap(static_cast<int>(*width), static_cast<int>(*height), transparentArgument(call), fill));
}

Value construct(Call& call)
{
    // Calling BitmapData as a plain function, or with bad sizes, sets refused and leaves no store.
    Object* self = call.constructing ? call.self.asObject() : nullptr;
    auto image = self ? imageArgument(call) : nullptr;
    if (!image) {
        call.refused = true;
        return {};
    }
    // The store goes into the object's native slot, where bitmapStoreOf looks for it.
    self->primitive = call.machine.heap().make<BitmapStore>(std::move(image), transparentArgument(call));
    return {};
}

// The properties answer -1 once the pixels are gone.
BitmapStore* liveStore(Call& call)
{
    BitmapStore* store = bitmapStoreOf(call.self);
    // A store whose image was reset by dispose counts as absent.
    return store && store->image ? store : nullptr;
}

Value width(Call& call)
{
    const BitmapStore* store = liveStore(call);
    return store ? Value(store->image->width) : refused();
}

Value height(Call& call)
{
    const BitmapStore* store = liveStore(call);
    return store ? Value(store->image->height) : refused();
}

Value transparent(Call& call)
{
    const BitmapStore* store = liveStore(call);
    return store ? Value(store->transparent) : refused();
}

Value rectangle(Call& call)
{
    const BitmapStore* store = liveStore(call);
    return store ? newRectangle(call.machine, {0, 0, store->image->width, store->image->height}) : refused();
}

// Every accessor's setter: writes are dropped, so the properties act as read-only.
Value ignoresWrite(Call&)
{
    return {};
}

Value dispose(Call& call)
{
    BitmapStore* store = methodTarget(call, 0);
    if (!store)
        return refused();
    // Clips that show it show nothing from now on.
    Bitmap& image = *store->image;
    // The shared Bitmap is emptied in place rather than only released, so every clip still holding
    // it sees an empty bitmap.
    image.width = image.height = 0;
    std::vector<std::uint32_t>().swap(image.pixels);
    // touched() dereferences image, so it must run before the reset.
    store->touched();
    store->image.reset();
    // Recharging after the reset lets the heap see extraBytes drop to 0.
    call.machine.heap().recharge(*store);
    return {};
}

Value clone(Call& call)
{
    const BitmapStore* store = methodTarget(call, 0);
    // newBitmapData takes the Bitmap by value, so the clone gets its own pixels.
    return store ? newBitmapData(call.machine, *store->image, store->transparent) : refused();
}

struct Accessor {
    const char* name;
    Native read;
};

constexpr Accessor kAccessors[] = {
    {"width", width},
    {"height", height},
    {"rectangle", rectangle},
    {"transparent", transparent},
};

}

std::size_t BitmapStore::extraBytes() const
{
    // Counts the pixels for the heap while the store holds them; a disposed store adds nothing.
    return image ? image->memoryBytes() : 0;
}

std::uint32_t BitmapStore::stored(std::uint32_t argb) const
{
    // An opaque bitmap has its alpha forced to 255 before premultiplying, so its pixels never
    // carry partial alpha.
    return toPremultiplied(transparent ? argb : argb | 0xFF000000u);
}

BitmapStore* bitmapStoreOf(const Value& value)
{
    const Object* object = value.asObject();
    Object* slot = object ? object->primitive.asObject() : nullptr;
    // The kind check runs before dynamic_cast, so most other objects are rejected without the
    // cast.
    return slot && slot->kind() == ObjectKind::Other ? dynamic_cast<BitmapStore*>(slot) : nullptr;
}

std::shared_ptr<Bitmap> liveBitmapOf(const Value& value)
{
    const BitmapStore* store = bitmapStoreOf(value);
    return store ? store->image : nullptr;
}

Value newBitmapData(Machine& machine, Bitmap image, bool transparent)
{
    // A 1 by 1 placeholder is made through the class scripts see; its pixels are replaced just
    // below.
    const Value args[] = {1, 1, transparent, 0};
    const Value made = machine.construct(machine.get(displayPackage(machine), "BitmapData"), args);
    BitmapStore* store = bitmapStoreOf(made);
    // If the placeholder failed or the pixel bound is reached, the caller gets undefined.
    auto pixels = store && store->image ? counted(std::move(image)) : nullptr;
    if (!pixels)
        return {};
    store->image = std::move(pixels);
    // The store's extra bytes changed with the new image, so the heap is told again.
    machine.heap().recharge(*store);
    return made;
}

bool bitmapSizeAllowed(int version, std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1)
        return false;
    // Version 9 and below allow at most 2880 pixels a side.
    if (version <= 9)
        return width <= 2880 && height <= 2880;
    // Later versions allow 8191 a side and 16,777,215 pixels in all; 8191 by 2048 (16,775,168)
    // passes, 8191 by 2049 (16,783,359) does not.
    return width <= 8191 && height <= 8191 && width * height <= 16'777'215;
}

BitmapStore* methodTarget(Call& call, std::size_t count)
{
    BitmapStore* store = bitmapStoreOf(call.self);
    return store && store->image && call.args.size() >= count ? store : nullptr;
}

// The numbers of the named fields, each an own property of the object; none when one is missing.
template <std::size_t N>
std::optional<std::array<std::int64_t, N>> ownFields(Machine& machine, const Value& value,
                                                      const std::array<const char*, N>& names)
{
    Object* object = value.asObject();
    if (!object)
        return std::nullopt;
    std::array<std::int64_t, N> fields{};
    for (std::size_t i = 0; i < N; ++i) {
        const String* name = machine.atom(names[i]);
        // Only own properties count, so fields inherited through the prototype make the argument
        // invalid.
        if (!machine.hasOwnProperty(object, name))
            return std::nullopt;
        // Each field is converted by the int32 rule into an int64, so the sums in rectArgument
        // cannot overflow.
        fields[i] = machine.toInt32(machine.get(object, name));
    }
    return fields;
}

std::optional<PixelRect> rectArgument(Machine& machine, const Value& value)
{
    const auto fields = ownFields(machine, value, std::array{"x", "y", "width", "height"});
    if (!fields)
        return std::nullopt;
    const auto [x, y, width, height] = *fields;
    // Width and height become right and bottom edges; x = 5 with width = 10 gives x0 = 5 and x1 =
    // 15.
    return PixelRect{limitCoordinate(x), limitCoordinate(y), limitCoordinate(x + width), limitCoordinate(y + height)};
}

std::optional<PixelPoint> pointArgument(Machine& machine, const Value& value)
{
    const auto fields = ownFields(machine, value, std::array{"x", "y"});
    if (!fields)
        return std::nullopt;
    return PixelPoint{limitCoordinate((*fields)[0]), limitCoordinate((*fields)[1])};
}

std::uint32_t colorArgument(Machine& machine, const Value& value)
{
    // The int32 bits are taken as ARGB, so -1 means 0xFFFFFFFF.
    return static_cast<std::uint32_t>(machine.toInt32(value));
}

Matrix matrixArgument(Machine& machine, const Value& value)
{
    if (!value.asObject())
        return {};
    const auto part = [&](const char* name, double fallback) {
        const Value field = machine.get(value, name);
        // Missing or non-finite fields take the identity's value, so a partial object still gives
        // a usable matrix.
        const double number = field.isUndefined() ? fallback : machine.toNumber(field);
        return std::isfinite(number) ? number : fallback;
    };
    return {part("a", 1), part("b", 0), part("c", 0), part("d", 1), part("tx", 0), part("ty", 0)};
}

Value newRectangle(Machine& machine, const PixelRect& rect)
{
    const Value args[] = {rect.x0, rect.y0, rect.width(), rect.height()};
    return constructGeom(machine, "Rectangle", args);
}

void installBitmapData(Machine& machine)
{
    static constexpr NativeMethod kMethods[] = {
        {"dispose", dispose},
        {"clone", clone},
    };
    Function* constructor = defineClass(machine, displayPackage(machine), "BitmapData", construct, kMethods);
    // The prototype is read back from the new constructor so that accessors, constants and the
    // other files' methods attach to it.
    Object* prototype = machine.get(constructor, "prototype").asObject();
    for (const Accessor& accessor : kAccessors)
        prototype->put(machine.atom(accessor.name), Value())
            .makeAccessor(machine.newNative(accessor.read), machine.newNative(ignoresWrite));
    // Channel flags are single bits, so scripts can combine them; RED_CHANNEL | BLUE_CHANNEL is 5.
    static constexpr std::pair<const char*, int> kChannels[] = {
        {"RED_CHANNEL", 1}, {"GREEN_CHANNEL", 2}, {"BLUE_CHANNEL", 4}, {"ALPHA_CHANNEL", 8}};
    for (const auto& [name, bit] : kChannels)
        constructor->put(machine.atom(name), bit);
    installBitmapDataMethods(machine, prototype);
    installBitmapDataCopies(machine, prototype);
    installBitmapDataDrawing(machine, prototype, constructor);
}

}
