/*
 * Loads the image sets of a button and picks which image to draw for its look. LoadPictureSets
 * builds each set with LoadOne, which goes through AcquireImage so a file shared with other
 * controls is decoded once. The first failure shows an error and stops, keeping the sets already
 * appended. ImageForState then applies the fallbacks for missing optional images.
 */
#include "toolkit/PictureSet.h"

#include "framework/ErrorBox.h"
#include "toolkit/ImageRules.h"

namespace {
// Loads one image of a set; a required image, or an optional one that is
// named, must load. Reports the name as written in the definition.
bool LoadOne(const std::wstring& resourcePath, const std::wstring& name, bool required,
             SharedImage& image)
{
    // An optional image with an empty name stays null and counts as loaded.
    if (!required && name.empty())
        return true;
    image = AcquireImage(resourcePath + name);
    if (image)
        return true;
    ShowErrorBox(L"Error! 无法载入文件" + name);
    return false;
}
}

void LoadPictureSets(const std::wstring& resourcePath, const std::vector<QmOneStateBmp>& statesBmp,
                     std::vector<PictureSet>& sets)
{
    for (const QmOneStateBmp& entry : statesBmp) {
        PictureSet set;
        // && stops at the first failed image, so later files of that set are not tried and only
        // one message shows.
        const bool loaded = LoadOne(resourcePath, entry.fnBaseBmp, true, set.base) &&
                            LoadOne(resourcePath, entry.fnPressBmp, true, set.press) &&
                            LoadOne(resourcePath, entry.fnActiveBmp, false, set.active) &&
                            LoadOne(resourcePath, entry.fnDisableBmp, false, set.disable);
        if (!loaded)
            return;
        sets.push_back(std::move(set));
    }
}

const CImage* ImageForState(const std::vector<PictureSet>& sets, unsigned currentSet, bool checked,
                            ButtonLook look)
{
    if (sets.empty())
        return nullptr;
    // An out-of-range index falls back to set 0 instead of failing.
    const PictureSet& set = currentSet < sets.size() ? sets[currentSet] : sets[0];
    switch (look) {
    case ButtonLook::Hover:
        if (set.active)
            return set.active.get();
        // Hover without an active image shows press when checked, so a checked button keeps its
        // pressed look.
        return checked ? set.press.get() : set.base.get();
    case ButtonLook::Pressed:
        return set.press.get();
    case ButtonLook::Disabled:
        return set.disable ? set.disable.get() : set.base.get();
    case ButtonLook::Normal:
        break;
    }
    return set.base.get();
}
