#include "toolkit/ImageRules.h"

#include <map>

#include "skin/GraphMap.h"
#include "skin/ImageFile.h"

namespace {
// The images loaded from files by path, for as long as some control holds
// them: a file named by several records is decoded once.
class LoadedImages {
public:
    SharedImage Find(const std::wstring& path) const
    {
        auto it = m_images.find(path);
        return it == m_images.end() ? nullptr : it->second.lock();
    }

    void Remember(const std::wstring& path, const SharedImage& image)
    {
        std::erase_if(m_images, [](const auto& entry) { return entry.second.expired(); });
        m_images[path] = image;
    }

private:
    std::map<std::wstring, std::weak_ptr<const CImage>> m_images;
};

LoadedImages& Loaded()
{
    static LoadedImages images;
    return images;
}
}

SharedImage AcquireImage(const std::wstring& path)
{
    if (SharedImage shared = theGraphMap->FindImage(path))
        return shared;
    if (SharedImage held = Loaded().Find(path))
        return held;
    SharedImage image = LoadImageFile(path);
    if (image)
        Loaded().Remember(path, image);
    return image;
}

bool DrawImage(HDC dc, const CImage& image, const RECT& dst, const RECT& src)
{
    return image.Draw(dc, dst, src);
}

bool DrawImage(HDC dc, const CImage& image, const RECT& dst)
{
    return image.Draw(dc, dst);
}
