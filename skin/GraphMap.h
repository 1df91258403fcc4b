#pragma once
#include <map>
#include <string>

#include "framework/Image.h"

// The process-wide registry of shared images by exact path. The map keeps
// its images alive for the whole run, whoever else holds them.
class CGraphMap {
public:
    CGraphMap() = default;
    virtual ~CGraphMap() = default;
    CGraphMap(const CGraphMap&) = delete;
    CGraphMap& operator=(const CGraphMap&) = delete;

    SharedImage FindImage(const std::wstring& path) const;
    bool OwnsImage(const CImage* image) const;
    // Takes an image into the map under path; false (image not taken) when the path is taken.
    bool AddImage(const std::wstring& path, SharedImage image);

private:
    std::map<std::wstring, SharedImage> m_images;
};

// Created before the application starts, destroyed at process exit.
extern CGraphMap* theGraphMap;
