#include "skin/GraphMap.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<CGraphMap> g_graphMapOwner = std::make_unique<CGraphMap>();
}

CGraphMap* theGraphMap = g_graphMapOwner.get();

SharedImage CGraphMap::FindImage(const std::wstring& path) const
{
    auto it = m_images.find(path);
    return it == m_images.end() ? nullptr : it->second;
}

bool CGraphMap::OwnsImage(const CImage* image) const
{
    return image != nullptr && std::any_of(m_images.begin(), m_images.end(), [image](const auto& entry) {
               return entry.second.get() == image;
           });
}

bool CGraphMap::AddImage(const std::wstring& path, SharedImage image)
{
    if (!image || m_images.count(path) != 0)
        return false;
    m_images.emplace(path, std::move(image));
    return true;
}
