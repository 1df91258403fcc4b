#include "movie/tools/input/ScriptedInput.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "movie/Player.h"
#include "movie/display/Keyboard.h"

namespace movie {

namespace {

struct JsonField;

// The part of JSON input files use, read into a small tree.
struct Json {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<JsonField> fields;

    const Json* field(std::string_view name) const;
};

struct JsonField {
    std::string key;
    Json value;
};

const Json* Json::field(std::string_view name) const
{
    for (const JsonField& field : fields)
        if (field.key == name)
            return &field.value;
    return nullptr;
}

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    std::optional<Json> document()
    {
        auto result = value(0);
        skipSpace();
        return result && at_ == text_.size() ? result : std::nullopt;
    }

private:
    static constexpr int kMaxDepth = 64;

    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool take(char c)
    {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool word(std::string_view w)
    {
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }

    std::optional<Json> value(int depth)
    {
        skipSpace();
        if (at_ >= text_.size() || depth > kMaxDepth)
            return std::nullopt;
        Json result;
        switch (text_[at_]) {
        case '{': return object(depth);
        case '[': return array(depth);
        case '"':
            result.type = Json::Type::String;
            return string(result.text) ? std::optional(std::move(result)) : std::nullopt;
        case 't':
        case 'f':
            result.type = Json::Type::Boolean;
            result.number = text_[at_] == 't';
            return word(text_[at_] == 't' ? "true" : "false") ? std::optional(std::move(result)) : std::nullopt;
        case 'n': return word("null") ? std::optional(std::move(result)) : std::nullopt;
        default: return numberValue();
        }
    }

    std::optional<Json> numberValue()
    {
        const std::string rest(text_.substr(at_, 64));
        char* end = nullptr;
        Json result;
        result.type = Json::Type::Number;
        result.number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str())
            return std::nullopt;
        at_ += static_cast<std::size_t>(end - rest.c_str());
        return result;
    }

    std::optional<Json> array(int depth)
    {
        ++at_;
        Json result;
        result.type = Json::Type::Array;
        if (take(']'))
            return result;
        do {
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            result.items.push_back(std::move(*item));
        } while (take(','));
        return take(']') ? std::optional(std::move(result)) : std::nullopt;
    }

    std::optional<Json> object(int depth)
    {
        ++at_;
        Json result;
        result.type = Json::Type::Object;
        if (take('}'))
            return result;
        do {
            std::string key;
            skipSpace();
            if (!string(key) || !take(':'))
                return std::nullopt;
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            result.fields.push_back({std::move(key), std::move(*item)});
        } while (take(','));
        return take('}') ? std::optional(std::move(result)) : std::nullopt;
    }

    bool string(std::string& out)
    {
        if (at_ >= text_.size() || text_[at_] != '"')
            return false;
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size() || !escape(text_[at_++], out))
                return false;
        }
        return at_++ < text_.size();
    }

    bool escape(char c, std::string& out)
    {
        static constexpr std::pair<char, char> kSimple[] = {
            {'"', '"'}, {'\\', '\\'}, {'/', '/'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
        };
        for (const auto& [name, meaning] : kSimple) {
            if (c == name) {
                out += meaning;
                return true;
            }
        }
        if (c != 'u')
            return false;
        auto unit = hex4();
        if (!unit)
            return false;
        char32_t point = *unit;
        if (point >= 0xD800 && point < 0xDC00 && word("\\u")) {
            const auto low = hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000)
                return false;
            point = 0x10000 + ((point - 0xD800) << 10) + (*low - 0xDC00);
        }
        appendUtf8(point, out);
        return true;
    }

    std::optional<char32_t> hex4()
    {
        if (at_ + 4 > text_.size())
            return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    }

    static void appendUtf8(char32_t point, std::string& out)
    {
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x800) {
            out += static_cast<char>(0xC0 | (point >> 6));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += static_cast<char>(0xE0 | (point >> 12));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (point >> 18));
            out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The first code point of UTF-8 text; 0 when there is none or it is damaged.
char32_t firstCodePoint(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || text.size() < length)
        return 0;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (next & 0x3F);
    }
    return point;
}

bool readPosition(const Json& entry, InputEvent& event)
{
    const Json* pos = entry.field("pos");
    if (!pos || pos->items.size() != 2 || pos->items[0].type != Json::Type::Number ||
        pos->items[1].type != Json::Type::Number)
        return false;
    event.x = pos->items[0].number;
    event.y = pos->items[1].number;
    return true;
}

bool readKey(const Json& entry, InputEvent& event)
{
    const Json* key = entry.field("key");
    if (!key)
        return false;
    if (key->type == Json::Type::String)
        event.keyCode = keyCodeOfName(key->text);
    else if (const Json* character = key->field("Char"); character && character->type == Json::Type::String)
        event.keyCode = keyCodeOfCharacter(firstCodePoint(character->text));
    return event.keyCode != 0;
}

bool readCharacter(const Json& entry, InputEvent& event)
{
    const Json* text = entry.field("codepoint");
    event.character = text && text->type == Json::Type::String ? firstCodePoint(text->text) : 0;
    return event.character != 0;
}

// Commands without an editing key of ours (selecting, the clipboard) are left out.
bool readTextControl(const Json& entry, InputEvent& event)
{
    static constexpr std::pair<std::string_view, EditKey> kCommands[] = {
        {"Backspace", EditKey::Backspace}, {"Delete", EditKey::Delete},    {"MoveLeft", EditKey::Left},
        {"MoveRight", EditKey::Right},     {"MoveLeftLine", EditKey::Home}, {"MoveRightLine", EditKey::End},
        {"Enter", EditKey::Enter},
    };
    const Json* code = entry.field("code");
    if (!code || code->type != Json::Type::String)
        return false;
    for (const auto& [name, key] : kCommands) {
        if (code->text == name) {
            event.edit = key;
            return true;
        }
    }
    return false;
}

std::optional<InputEvent> eventOf(const Json& entry)
{
    using Kind = InputEvent::Kind;
    static constexpr std::pair<std::string_view, Kind> kKinds[] = {
        {"MouseMove", Kind::MouseMove}, {"MouseDown", Kind::MouseDown}, {"MouseUp", Kind::MouseUp},
        {"KeyDown", Kind::KeyDown},     {"KeyUp", Kind::KeyUp},         {"TextInput", Kind::Character},
        {"TextControl", Kind::TextControl}, {"FocusLost", Kind::FocusLost}, {"Wait", Kind::Wait},
    };
    const Json* type = entry.field("type");
    if (!type)
        return std::nullopt;
    for (const auto& [name, kind] : kKinds) {
        if (type->text != name)
            continue;
        InputEvent event;
        event.kind = kind;
        switch (kind) {
        case Kind::MouseMove:
        case Kind::MouseDown:
        case Kind::MouseUp: return readPosition(entry, event) ? std::optional(event) : std::nullopt;
        case Kind::KeyDown:
        case Kind::KeyUp: return readKey(entry, event) ? std::optional(event) : std::nullopt;
        case Kind::Character: return readCharacter(entry, event) ? std::optional(event) : std::nullopt;
        case Kind::TextControl: return readTextControl(entry, event) ? std::optional(event) : std::nullopt;
        case Kind::FocusLost:
        case Kind::Wait: return event;
        }
    }
    return std::nullopt;
}

}

std::vector<InputEvent> parseInput(std::string_view json)
{
    std::vector<InputEvent> events;
    const auto document = JsonReader(json).document();
    if (!document)
        return events;
    for (const Json& entry : document->items)
        if (auto event = eventOf(entry))
            events.push_back(*event);
    return events;
}

int keyCodeOfName(std::string_view name)
{
    static constexpr std::pair<std::string_view, int> kNames[] = {
        {"Backspace", KeyCode::Backspace},  {"Tab", KeyCode::Tab},
        {"Enter", KeyCode::Enter},          {"LeftShift", KeyCode::Shift},
        {"RightShift", KeyCode::Shift},     {"LeftControl", KeyCode::Control},
        {"RightControl", KeyCode::Control}, {"LeftAlt", KeyCode::Alt},
        {"RightAlt", KeyCode::Alt},         {"CapsLock", KeyCode::CapsLock},
        {"Escape", KeyCode::Escape},        {"Space", KeyCode::Space},
        {"PageUp", KeyCode::PageUp},        {"PageDown", KeyCode::PageDown},
        {"End", KeyCode::End},              {"Home", KeyCode::Home},
        {"ArrowLeft", KeyCode::Left},       {"ArrowUp", KeyCode::Up},
        {"ArrowRight", KeyCode::Right},     {"ArrowDown", KeyCode::Down},
        {"Insert", KeyCode::Insert},        {"Delete", KeyCode::Delete},
    };
    for (const auto& [known, code] : kNames)
        if (known == name)
            return code;
    return 0;
}

int keyCodeOfCharacter(char32_t character)
{
    if (character >= 'a' && character <= 'z')
        return static_cast<int>(character - 'a' + 'A');
    if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') || character == ' ')
        return static_cast<int>(character);
    static constexpr std::pair<std::string_view, int> kPunctuation[] = {
        {")!@#$%^&*(", '0'}, {";:", 186}, {"=+", 187}, {",<", 188}, {"-_", 189}, {".>", 190},
        {"/?", 191},         {"`~", 192}, {"[{", 219}, {"\\|", 220}, {"]}", 221}, {"'\"", 222},
    };
    if (character >= 0x80)
        return 0;
    for (const auto& [characters, code] : kPunctuation) {
        const auto at = characters.find(static_cast<char>(character));
        if (at != std::string_view::npos)
            return code == '0' ? '0' + static_cast<int>(at) : code;
    }
    return 0;
}

void playInput(Player& player, std::span<const InputEvent> events, int totalFrames, int& frames)
{
    std::optional<std::pair<int, int>> pointer;
    // A press or release names where it happens; the mouse reports no move to get there
    // unless the pointer was elsewhere.
    const auto moveTo = [&](int x, int y, bool reported) {
        if (reported || pointer != std::pair(x, y))
            player.mouseMove(x, y);
        pointer = std::pair(x, y);
    };
    for (const InputEvent& event : events) {
        const int x = static_cast<int>(event.x);
        const int y = static_cast<int>(event.y);
        switch (event.kind) {
        case InputEvent::Kind::MouseMove: moveTo(x, y, true); break;
        case InputEvent::Kind::MouseDown:
            moveTo(x, y, false);
            player.mouseDown();
            break;
        case InputEvent::Kind::MouseUp:
            moveTo(x, y, false);
            player.mouseUp();
            break;
        case InputEvent::Kind::KeyDown: player.keyDown(event.keyCode); break;
        case InputEvent::Kind::KeyUp: player.keyUp(event.keyCode); break;
        case InputEvent::Kind::Character: player.character(event.character); break;
        case InputEvent::Kind::TextControl: player.editText(event.edit); break;
        case InputEvent::Kind::FocusLost: player.keyboardLost(); break;
        case InputEvent::Kind::Wait:
            if (frames < totalFrames) {
                player.step();
                ++frames;
            }
            break;
        }
    }
}

}
