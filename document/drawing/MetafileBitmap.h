#pragma once
// Turning a metafile this program wrote into a Windows bitmap file (the iso-curve plots exported
// as pictures, the 2-D drawings). The metafile's records are replayed into the raster back end
// (MetafilePlayer.h); the picture has the metafile's own size on the metafile reference device
// (EmfBackend.h), one pixel per logical unit.

#include "core/maths/Bmp.h"

#include <cstdint>
#include <string>

class RasterContext;

// Renders the metafile at metafilePath into a white true-colour bitmap of its frame's size and
// writes it to bitmapPath (8-bit texts: file-system paths as given). 1 when the bitmap file was
// written; 0 when the metafile is missing or not a metafile, its picture is empty or too large
// (more than 32767 pixels a side), or the bitmap file cannot be written.
int MetafileToBitmapFile(const std::string& metafilePath, const std::string& bitmapPath);

// The same with the bitmap path first; 0 for a null path. Paths of any length are accepted.
int MetafileToBitmapFileA(const char* bitmapPath, const char* metafilePath);

// The packed device-independent copy of the image: a 40-byte header (width, height, 1 plane,
// 32 bits per pixel, the compression code, image size = ((32 * width + 31) / 32 * 4) * height,
// other fields 0), no colour table (true colour), then the rows from the bottom up, each pixel
// blue, green, red, 0. Empty when the image is invalid or compression is not 0 (the run-length
// codes exist for 4- and 8-bit pictures only).
DibBlock BitmapToDib(const RasterContext& bitmap, uint32_t compression);
