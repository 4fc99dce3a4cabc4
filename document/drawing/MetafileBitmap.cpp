#include "document/drawing/MetafileBitmap.h"

#include "core/FileUtils.h"
#include "core/Strings.h"
#include "document/drawing/EmfBackend.h"
#include "document/drawing/MetafilePlayer.h"
#include "document/drawing/RasterBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

void putLe32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void putLe16(uint8_t* at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// A frame coordinate (0.01 mm) in pixels of the reference device, truncated like the screen
// metrics conversion it stands for.
int64_t toPixels(int32_t hundredthsMm, int pixels, int millimetres)
{
    return static_cast<int64_t>(hundredthsMm) * pixels / (static_cast<int64_t>(millimetres) * 100);
}

} // namespace

DibBlock BitmapToDib(const RasterContext& bitmap, uint32_t compression)
{
    if (!bitmap.IsValid() || compression != 0)
        return {};
    const int width = bitmap.Width(), height = bitmap.Height();
    const uint32_t rowBytes = static_cast<uint32_t>(((32ull * width + 31) & ~31ull) / 8);
    const uint64_t imageSize = static_cast<uint64_t>(rowBytes) * height;
    DibBlock block(40 + imageSize, 0);
    putLe32(&block[0], 40);
    putLe32(&block[4], static_cast<uint32_t>(width));
    putLe32(&block[8], static_cast<uint32_t>(height));
    putLe16(&block[12], 1);
    putLe16(&block[14], 32);
    putLe32(&block[16], compression);
    putLe32(&block[20], static_cast<uint32_t>(imageSize));
    const uint8_t* rows = bitmap.Rows();
    const int stride = bitmap.Stride();
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = rows + static_cast<size_t>(y) * stride;
        uint8_t* target = &block[40 + static_cast<size_t>(height - 1 - y) * rowBytes];
        std::memcpy(target, source, static_cast<size_t>(width) * 4);
        for (int x = 0; x < width; ++x)
            target[4 * x + 3] = 0; // the unused byte of a 32-bit pixel is 0
    }
    return block;
}

int MetafileToBitmapFile(const std::string& metafilePath, const std::string& bitmapPath)
{
    std::vector<unsigned char> image;
    MetafileHeader header;
    if (!ReadFileBytes(image, Utf8ToWide(metafilePath)) || !ReadMetafileHeader(image, header))
        return 0;

    // The frame on the reference device the writer used, in pixels.
    const int64_t left = toPixels(header.frameLeft, kMetafileDeviceWidthPx, kMetafileDeviceWidthMm);
    const int64_t right = toPixels(header.frameRight, kMetafileDeviceWidthPx, kMetafileDeviceWidthMm);
    const int64_t top = toPixels(header.frameTop, kMetafileDeviceHeightPx, kMetafileDeviceHeightMm);
    const int64_t bottom = toPixels(header.frameBottom, kMetafileDeviceHeightPx, kMetafileDeviceHeightMm);
    const int64_t width = std::llabs(right - left), height = std::llabs(bottom - top);
    if (width == 0 || height == 0 || width > 32767 || height > 32767)
        return 0;

    RasterContext raster(static_cast<int>(width), static_cast<int>(height));
    if (!raster.IsValid())
        return 0;
    FillClipWhite(raster);
    // The frame is stretched onto the picture, as a metafile is played into a rectangle; on the
    // writer's own device that is one pixel per logical unit.
    const double frameLeft = static_cast<double>(std::min(header.frameLeft, header.frameRight)) *
                             kMetafileDeviceWidthPx / (kMetafileDeviceWidthMm * 100.0);
    const double frameRight = static_cast<double>(std::max(header.frameLeft, header.frameRight)) *
                              kMetafileDeviceWidthPx / (kMetafileDeviceWidthMm * 100.0);
    const double frameTop = static_cast<double>(std::min(header.frameTop, header.frameBottom)) *
                            kMetafileDeviceHeightPx / (kMetafileDeviceHeightMm * 100.0);
    const double frameBottom = static_cast<double>(std::max(header.frameTop, header.frameBottom)) *
                               kMetafileDeviceHeightPx / (kMetafileDeviceHeightMm * 100.0);
    raster.SetMapping(frameLeft, frameTop, frameRight > frameLeft ? width / (frameRight - frameLeft) : 1.0,
                      frameBottom > frameTop ? height / (frameBottom - frameTop) : 1.0);
    // A damaged record ends the replay; what was drawn before it is kept, as a player shows it.
    PlayMetafile(image, raster);

    const DibBlock block = BitmapToDib(raster, 0);
    if (block.empty())
        return 0;
    // A bitmap that could not be written is a failure, not a converted picture.
    return WriteDibFile(Utf8ToWide(bitmapPath), block);
}

int MetafileToBitmapFileA(const char* bitmapPath, const char* metafilePath)
{
    if (!bitmapPath || !metafilePath)
        return 0;
    // Held in a string of its own length rather than a fixed buffer: no path is too long.
    const std::string bitmap(bitmapPath);
    return MetafileToBitmapFile(metafilePath, bitmap) ? 1 : 0;
}
