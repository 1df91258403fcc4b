/*
 * Wraps two shell calls: resolving a known folder to a path, and reading a shortcut's target and
 * working directory through the ShellLink COM object. The shortcut reader needs COM to be
 * initialised on the calling thread.
 */
#include "ShellLink.h"

#include <objbase.h>
#include <shobjidl.h>

#include <memory>

namespace {
// Deleter that lets every early return release the interfaces acquired so far.
struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using ComPointer = std::unique_ptr<T, ComRelease>;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    // An empty string signals that the folder could not be resolved.
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        return {};
    const std::wstring folder = path;
    CoTaskMemFree(path);
    return folder;
}

Shortcut ReadShortcut(const std::wstring& path)
{
    IShellLinkW* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink))))
        return {};
    const ComPointer<IShellLinkW> link(rawLink);
    IPersistFile* rawFile = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile))))
        return {};
    const ComPointer<IPersistFile> file(rawFile);
    wchar_t text[MAX_PATH] = {};
    // The file must be loaded before `GetPath` can report its target. Any failure here yields a
    // `Shortcut` whose fields are both empty.
    if (FAILED(file->Load(path.c_str(), STGM_READ)) || FAILED(link->GetPath(text, MAX_PATH, nullptr, 0)))
        return {};
    Shortcut shortcut{text, {}};
    // The working directory is optional: if it cannot be read, the target is kept and the
    // directory stays empty. The same buffer is reused for it.
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH)))
        shortcut.directory = text;
    return shortcut;
}
