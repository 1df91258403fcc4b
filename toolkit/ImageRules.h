#pragma once
#include <windows.h>

#include <string>

#include "framework/Image.h"

// The image for path: the image map's shared one under exactly that path,
// else the image another control still holds from the same file, else a new
// one loaded from the file (null after a failure, reported by the loader).
// Each file is therefore decoded once while anything shows it.
SharedImage AcquireImage(const std::wstring& path);

// Stretches src of the image onto dst: per-pixel alpha blending for images
// with alpha (premultiplied pixels), a plain copy otherwise.
bool DrawImage(HDC dc, const CImage& image, const RECT& dst, const RECT& src);
// The whole image stretched onto dst.
bool DrawImage(HDC dc, const CImage& image, const RECT& dst);
