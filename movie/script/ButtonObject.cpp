#include "movie/script/ButtonObject.h"

#include <algorithm>

#include "movie/display/Playhead.h"
#include "movie/script/ClipMethodSupport.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/Machine.h"
#include "movie/script/MovieHost.h"
#include "movie/script/NativeAccessors.h"
#include "movie/script/TabOrder.h"

namespace movie::script {

namespace {

// What a button has of a clip's display properties: no frames, no drop target, no URL.
bool buttonHas(DisplayProperty property)
{
    switch (property) {
    case DisplayProperty::CurrentFrame:
    case DisplayProperty::TotalFrames:
    case DisplayProperty::FramesLoaded:
    case DisplayProperty::DropTarget:
    case DisplayProperty::Url: return false;
    default: return true;
    }
}

std::optional<DisplayProperty> buttonProperty(const String* name)
{
    const auto property = displayPropertyByName(name->view());
    return property && buttonHas(*property) ? property : std::nullopt;
}

bool isParentName(const Machine& machine, const String* name)
{
    constexpr std::string_view kParent = "_parent";
    const std::string_view text = name->view();
    return text.size() == kParent.size() &&
           std::equal(text.begin(), text.end(), kParent.begin(), [&machine](char a, char b) {
               return a == b || (!machine.caseSensitive() && a >= 'A' && a <= 'Z' && a - 'A' + 'a' == b);
           });
}

ButtonObject* buttonOf(Call& call)
{
    Object* self = call.self.asObject();
    return self && self->kind() == ObjectKind::Button ? static_cast<ButtonObject*>(self) : nullptr;
}

Value getDepth(Call& call)
{
    const ButtonObject* self = buttonOf(call);
    const auto button = self ? self->playhead() : nullptr;
    const auto parent = button ? button->parent() : nullptr;
    if (!parent)
        return {};
    for (const auto& [depth, instance] : parent->displayList())
        if (instance.sprite.get() == button.get())
            return depth - kScriptDepthOrigin;
    return {};
}

Value getTabIndex(Call& call)
{
    const ButtonObject* button = buttonOf(call);
    return button ? tabIndexValue(button->tabIndex) : Value();
}

Value setTabIndex(Call& call)
{
    if (ButtonObject* button = buttonOf(call))
        button->tabIndex = tabIndexFrom(call.machine, call.arg(0));
    return {};
}

constexpr NativeAccessor kAccessors[] = {{"tabIndex", getTabIndex, setTabIndex}};

Value construct(Call&)
{
    return {};
}

}

ButtonObject::ButtonObject(Object* proto, MovieHost& host, const std::shared_ptr<Playhead>& playhead)
    : Object(proto, ObjectKind::Button), host_(host), playhead_(playhead)
{
}

std::shared_ptr<Playhead> ButtonObject::playhead() const
{
    auto own = playhead_.lock();
    return own && own->onStage() ? own : nullptr;
}

bool ButtonObject::getVirtual(Machine& machine, const String* name, Value& out)
{
    const auto button = playhead();
    if (!button)
        return false;
    if (const auto property = buttonProperty(name)) {
        out = getDisplayProperty(host_, *button, *property);
        return true;
    }
    if (findOwn(name, machine.caseSensitive()))
        return false;
    if (isParentName(machine, name)) {
        const auto parent = button->parent();
        out = parent ? host_.displayObjectOf(*parent) : nullptr;
        return true;
    }
    // The clips its state shows answer to their names.
    if (const auto child = button->child(name->text(), machine.caseSensitive())) {
        out = host_.displayObjectOf(*child);
        return true;
    }
    return false;
}

bool ButtonObject::setVirtual(Machine&, const String* name, const Value& value)
{
    const auto property = buttonProperty(name);
    if (!property)
        return false;
    if (const auto button = playhead())
        setDisplayProperty(host_, *button, *property, value);
    return true;
}

void ButtonObject::listVirtual(Machine& machine, std::vector<const String*>& names)
{
    const auto button = playhead();
    if (!button)
        return;
    const auto& list = button->displayList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->second.sprite && !it->second.name.empty())
            names.push_back(machine.atom(it->second.name));
}

void ButtonObjects::install(Machine& machine)
{
    // Unlike a clip's, these are listed by for-in.
    prototype_ = machine.newObject();
    prototype_->put(machine.atom("useHandCursor"), true);
    prototype_->put(machine.atom("enabled"), true);
    machine.defineMethod(prototype_, "getDepth", getDepth, 0);
    defineAccessors(machine, prototype_, kAccessors);
    Function* constructor = machine.newNative(construct);
    constructor->put(machine.atom("prototype"), prototype_, DontEnum | DontDelete);
    prototype_->put(machine.atom("constructor"), constructor, DontEnum);
    machine.realm().global->put(machine.atom("Button"), constructor, DontEnum);
}

ButtonObject* ButtonObjects::objectOf(MovieHost& host, Playhead& button)
{
    auto& entry = objects_[&button];
    // An entry may be left from a button that went and whose memory this one reuses.
    if (!entry || !entry->isFor(button))
        entry = host.machine().heap().make<ButtonObject>(prototype_, host, button.shared_from_this());
    return entry;
}

ButtonObject* ButtonObjects::find(const Playhead& button) const
{
    const auto found = objects_.find(&button);
    return found != objects_.end() && found->second->isFor(button) ? found->second : nullptr;
}

void ButtonObjects::prune()
{
    std::erase_if(objects_, [](const auto& entry) { return !entry.second->alive(); });
}

void ButtonObjects::trace(Tracer& tracer) const
{
    tracer.mark(prototype_);
    for (const auto& [button, object] : objects_)
        tracer.mark(object);
}

}
