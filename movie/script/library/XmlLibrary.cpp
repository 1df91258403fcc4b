#include "movie/script/library/Library.h"

#include <string>
#include <string_view>

#include "movie/script/ArrayObject.h"
#include "movie/script/Machine.h"
#include "movie/script/library/LoadedData.h"
#include "movie/script/library/NativeConstruct.h"
#include "movie/script/library/XmlNode.h"
#include "movie/script/library/XmlParser.h"

namespace movie::script {

namespace {

XmlNode* self(const Call& call)
{
    return asXmlNode(call.self);
}

Value nodeOrNull(XmlNode* node)
{
    return node ? Value(static_cast<Object*>(node)) : Value::null();
}

// Every native that makes nodes holds the XMLNode constructor in its `primitive`, so new
// nodes take whatever XMLNode.prototype is at the time, as the platform's did.
Object* nodePrototype(Call& call)
{
    Object* constructor = call.callee ? call.callee->primitive.asObject() : nullptr;
    const Value proto = constructor ? call.machine.get(constructor, "prototype") : Value();
    return proto.asObject();
}

XmlNode* makeNode(Call& call, int type, const Value& text)
{
    XmlNode* node = call.machine.heap().make<XmlNode>(nodePrototype(call), type);
    (type == XmlElement ? node->name : node->value) = text;
    return node;
}

Value nameOrNull(Machine& machine, const Value& value)
{
    return value.isNullish() ? Value::null() : Value(machine.toString(value));
}

// "a:b" splits into prefix "a" and local name "b"; a name without a colon has prefix "".
std::string_view prefixOf(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view localNameOf(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Whether attribute `key` declares a namespace for `prefix`. The platform took any name
// starting "xmlns" (xmlns, "xmlns:", even "xmlnsfoo") as declaring the default one.
bool declares(std::string_view key, std::string_view prefix)
{
    if (!key.starts_with("xmlns"))
        return false;
    if (prefix.empty())
        return key.size() == 5 || key[5] != ':' || key.size() == 6;
    return key.size() == 6 + prefix.size() && key[5] == ':' && key.substr(6) == prefix;
}

// The prefix an xmlns attribute declares: what follows "xmlns:", else "".
std::string_view declaredPrefix(std::string_view key)
{
    return key.size() > 6 && key[5] == ':' ? key.substr(6) : std::string_view();
}

// Attributes are looked at in the order for-in lists them (document order for parsed ones).
Value namespaceFor(Machine& machine, XmlNode* node, std::string_view prefix)
{
    for (; node; node = node->parent) {
        Object* attributes = node->attributes(machine);
        for (const String* key : machine.enumerate(attributes))
            if (declares(key->view(), prefix))
                return machine.toString(machine.get(attributes, key));
    }
    return Value::null();
}

Value prefixFor(Machine& machine, XmlNode* node, std::string_view uri)
{
    for (; node; node = node->parent) {
        Object* attributes = node->attributes(machine);
        for (const String* key : machine.enumerate(attributes)) {
            if (key->view().starts_with("xmlns") && machine.toStdString(machine.get(attributes, key)) == uri)
                return machine.string(std::string(declaredPrefix(key->view())));
        }
    }
    return Value::null();
}

Value getNodeType(Call& call)
{
    XmlNode* node = self(call);
    return node ? Value(node->type) : Value();
}

Value getNodeName(Call& call)
{
    XmlNode* node = self(call);
    return node ? node->name : Value();
}

// Setting undefined leaves the name or value as it was, as on the platform.
Value setNodeName(Call& call)
{
    if (XmlNode* node = self(call); node && !call.arg(0).isUndefined())
        node->name = nameOrNull(call.machine, call.arg(0));
    return {};
}

Value getNodeValue(Call& call)
{
    XmlNode* node = self(call);
    return node ? node->value : Value();
}

Value setNodeValue(Call& call)
{
    if (XmlNode* node = self(call); node && !call.arg(0).isUndefined())
        node->value = nameOrNull(call.machine, call.arg(0));
    return {};
}

Value getAttributes(Call& call)
{
    XmlNode* node = self(call);
    return node ? Value(node->attributes(call.machine)) : Value();
}

Value getChildNodes(Call& call)
{
    XmlNode* node = self(call);
    return node ? Value(static_cast<Object*>(node->childNodes(call.machine))) : Value();
}

Value getParentNode(Call& call)
{
    XmlNode* node = self(call);
    return node ? nodeOrNull(node->parent) : Value();
}

Value getFirstChild(Call& call)
{
    XmlNode* node = self(call);
    return node ? nodeOrNull(node->children.empty() ? nullptr : node->children.front()) : Value();
}

Value getLastChild(Call& call)
{
    XmlNode* node = self(call);
    return node ? nodeOrNull(node->children.empty() ? nullptr : node->children.back()) : Value();
}

Value getPreviousSibling(Call& call)
{
    XmlNode* node = self(call);
    return node ? nodeOrNull(node->previous) : Value();
}

Value getNextSibling(Call& call)
{
    XmlNode* node = self(call);
    return node ? nodeOrNull(node->next) : Value();
}

Value getPrefix(Call& call)
{
    XmlNode* node = self(call);
    if (!node)
        return {};
    if (node->name.isNullish())
        return Value::null();
    return call.machine.string(std::string(prefixOf(call.machine.toStdString(node->name))));
}

Value getLocalName(Call& call)
{
    XmlNode* node = self(call);
    if (!node)
        return {};
    if (node->name.isNullish())
        return Value::null();
    return call.machine.string(std::string(localNameOf(call.machine.toStdString(node->name))));
}

Value getNamespaceUri(Call& call)
{
    XmlNode* node = self(call);
    if (!node)
        return {};
    if (node->name.isNullish())
        return Value::null();
    return namespaceFor(call.machine, node, prefixOf(call.machine.toStdString(node->name)));
}

Value getNamespaceForPrefix(Call& call)
{
    XmlNode* node = self(call);
    if (!node)
        return {};
    return namespaceFor(call.machine, node, call.machine.toStdString(call.arg(0)));
}

Value getPrefixForNamespace(Call& call)
{
    XmlNode* node = self(call);
    if (!node)
        return {};
    return prefixFor(call.machine, node, call.machine.toStdString(call.arg(0)));
}

Value appendChild(Call& call)
{
    XmlNode* node = self(call);
    XmlNode* child = asXmlNode(call.arg(0));
    if (node && child)
        node->insert(call.machine, child, nullptr);
    return {};
}

Value insertBefore(Call& call)
{
    XmlNode* node = self(call);
    XmlNode* child = asXmlNode(call.arg(0));
    XmlNode* before = asXmlNode(call.arg(1));
    if (node && child && before)
        node->insert(call.machine, child, before);
    return {};
}

Value removeNode(Call& call)
{
    if (XmlNode* node = self(call))
        node->detach(call.machine);
    return {};
}

Value hasChildNodes(Call& call)
{
    XmlNode* node = self(call);
    return node ? Value(!node->children.empty()) : Value();
}

Value cloneNode(Call& call)
{
    XmlNode* node = self(call);
    if (!node)
        return {};
    return static_cast<Object*>(cloneXmlNode(call.machine, node, call.machine.toBoolean(call.arg(0)), node->proto()));
}

Value toStringMethod(Call& call)
{
    XmlNode* node = self(call);
    return node ? Value(call.machine.string(xmlText(call.machine, node))) : Value();
}

// new XMLNode(type, text): an element named `text` for type 1, a text node otherwise.
Value xmlNodeConstruct(Call& call)
{
    if (!call.constructing)
        return {};
    const int type = call.machine.toInt32(call.arg(0));
    return takePlaceOfFresh(call, makeNode(call, type, nameOrNull(call.machine, call.arg(1))));
}

// Builds the events of a parse into `document`, which was emptied first. Iterative: no
// native recursion however deep the input nests.
void build(Call& call, XmlNode* document, const XmlParse& parse)
{
    Machine& machine = call.machine;
    Object* idMap = machine.get(static_cast<Object*>(document), "idMap").asObject();
    const String* id = machine.atom("id");
    XmlNode* current = document;
    for (const XmlEvent& event : parse.events) {
        switch (event.kind) {
        case XmlEvent::Kind::Open: {
            XmlNode* element = makeNode(call, XmlElement, machine.string(event.text));
            Object* attributes = element->attributes(machine);
            // Stored last first, so for-in (newest first) lists them in document order.
            for (auto it = event.attributes.rbegin(); it != event.attributes.rend(); ++it)
                attributes->put(machine.atom(it->first), machine.string(it->second));
            machine.heap().recharge(*attributes);
            if (idMap)
                if (const Property* property = attributes->findOwn(id, machine.caseSensitive()))
                    machine.set(idMap, machine.toString(property->value)->text(), static_cast<Object*>(element));
            current->appendNew(machine, element);
            if (!event.empty)
                current = element;
            break;
        }
        case XmlEvent::Kind::Close:
            if (current->parent)
                current = current->parent;
            break;
        case XmlEvent::Kind::Text:
            current->appendNew(machine, makeNode(call, XmlText, machine.string(event.text)));
            break;
        case XmlEvent::Kind::Declaration:
            machine.set(document, "xmlDecl", machine.string(event.text));
            break;
        case XmlEvent::Kind::DocType:
            machine.set(document, "docTypeDecl", machine.string(event.text));
            break;
        }
    }
}

Value parseXmlMethod(Call& call)
{
    XmlNode* document = self(call);
    if (!document)
        return {};
    Machine& machine = call.machine;
    const std::string text = machine.toStdString(call.arg(0));
    const bool ignoreWhite = machine.toBoolean(machine.get(static_cast<Object*>(document), "ignoreWhite"));
    const XmlParse parse = parseXml(text, ignoreWhite);
    document->removeChildren(machine);
    build(call, document, parse);
    machine.set(document, "status", parse.status);
    return {};
}

Value xmlConstruct(Call& call)
{
    if (!call.constructing)
        return {};
    Machine& machine = call.machine;
    XmlNode* document = machine.heap().make<XmlNode>(machine.realm().objectPrototype, XmlElement);
    takePlaceOfFresh(call, document);
    document->put(machine.atom("idMap"), machine.newObject());
    const Value text = call.arg(0);
    if (!text.isNullish()) {
        Call parse{machine, Value(static_cast<Object*>(document)), call.args.subspan(0, 1), call.callee, false};
        parseXmlMethod(parse);
    }
    return static_cast<Object*>(document);
}

Value createElement(Call& call)
{
    return static_cast<Object*>(makeNode(call, XmlElement, nameOrNull(call.machine, call.arg(0))));
}

Value createTextNode(Call& call)
{
    return static_cast<Object*>(makeNode(call, XmlText, nameOrNull(call.machine, call.arg(0))));
}

// The player reads the file; its onData hears the text on a later frame.
bool beginLoad(Machine& machine, Object* target, const Value& url)
{
    machine.set(target, "loaded", false);
    machine.set(target, "_bytesLoaded", 0);
    machine.set(target, "_bytesTotal", Value());
    return machine.host().loadData(target, machine.toStdString(url));
}

Value load(Call& call)
{
    Object* object = call.self.asObject();
    if (!object || call.args.empty())
        return false;
    return beginLoad(call.machine, object, call.args[0]);
}

// Nothing is sent: the file is read as load() reads it, into the target.
Value sendAndLoad(Call& call)
{
    Object* target = call.arg(1).asObject();
    if (!call.self.asObject() || !target)
        return false;
    return beginLoad(call.machine, target, call.args[0]);
}

Value send(Call& call)
{
    return call.self.asObject() && !call.args.empty();
}

Value addRequestHeader(Call&)
{
    return {};
}

Value onData(Call& call)
{
    return deliverLoadedData(call, "parseXML", true);
}

Value onLoad(Call&)
{
    return {};
}

struct Accessor {
    const char* name;
    Native getter;
    Native setter;
};

constexpr Accessor kNodeAccessors[] = {
    {"attributes", getAttributes, nullptr},
    {"childNodes", getChildNodes, nullptr},
    {"firstChild", getFirstChild, nullptr},
    {"lastChild", getLastChild, nullptr},
    {"localName", getLocalName, nullptr},
    {"namespaceURI", getNamespaceUri, nullptr},
    {"nextSibling", getNextSibling, nullptr},
    {"nodeName", getNodeName, setNodeName},
    {"nodeType", getNodeType, nullptr},
    {"nodeValue", getNodeValue, setNodeValue},
    {"parentNode", getParentNode, nullptr},
    {"prefix", getPrefix, nullptr},
    {"previousSibling", getPreviousSibling, nullptr},
};

constexpr NativeMethod kNodeMethods[] = {
    {"cloneNode", cloneNode},
    {"removeNode", removeNode},
    {"insertBefore", insertBefore},
    {"appendChild", appendChild},
    {"hasChildNodes", hasChildNodes},
    {"toString", toStringMethod},
    {"getNamespaceForPrefix", getNamespaceForPrefix},
    {"getPrefixForNamespace", getPrefixForNamespace},
};

constexpr NativeMethod kDocumentMethods[] = {
    {"createElement", createElement},
    {"createTextNode", createTextNode},
    {"parseXML", parseXmlMethod},
    {"load", load},
    {"send", send},
    {"sendAndLoad", sendAndLoad},
    {"getBytesLoaded", loadedBytes},
    {"getBytesTotal", totalBytes},
    {"addRequestHeader", addRequestHeader},
    {"onData", onData},
    {"onLoad", onLoad},
};

// The node methods carry the XMLNode constructor, so the nodes they make take its prototype.
void defineNodeMethods(Machine& machine, Object* target, std::span<const NativeMethod> methods, Object* nodeConstructor)
{
    for (const NativeMethod& method : methods)
        machine.defineMethod(target, method.name, method.native)->primitive = nodeConstructor;
}

}

void installXml(Machine& machine)
{
    Realm& realm = machine.realm();
    Object* nodePrototype = machine.newObject();
    Function* nodeConstructor = machine.newNative(xmlNodeConstruct, nodePrototype);
    nodeConstructor->primitive = nodeConstructor;
    for (const Accessor& accessor : kNodeAccessors) {
        Property& property = nodePrototype->put(machine.atom(accessor.name), Value(), DontDelete | DontEnum);
        property.makeAccessor(machine.newNative(accessor.getter),
                              accessor.setter ? machine.newNative(accessor.setter) : nullptr);
    }
    defineNodeMethods(machine, nodePrototype, kNodeMethods, nodeConstructor);

    Object* documentPrototype = machine.newObject();
    documentPrototype->setProto(nodePrototype);
    Function* documentConstructor = machine.newNative(xmlConstruct, documentPrototype);
    documentConstructor->primitive = nodeConstructor;
    defineNodeMethods(machine, documentPrototype, kDocumentMethods, nodeConstructor);
    documentPrototype->put(machine.atom("contentType"), machine.string("application/x-www-form-urlencoded"),
                           DontEnum);
    documentPrototype->put(machine.atom("ignoreWhite"), false, DontEnum);

    realm.global->put(machine.atom("XMLNode"), nodeConstructor, DontEnum);
    realm.global->put(machine.atom("XML"), documentConstructor, DontEnum);
}

}
