#pragma once
// Pictures for RTF reports: a picture file turned into the self-contained RTF text of an embedded
// picture, "{\*\shppict{\pict\picscalex<p>\picscaley<p>\picw<w>\pich<h>\picwgoal<W>\pichgoal<H>\jpegblip "
// (or "\emfblip ") + the picture bytes in lower-case hexadecimal + "}} ". The bytes follow the blip
// word directly and the size is given, as word processors need to show the picture (hexadecimal in
// a group of its own, or no size, and they show nothing). picw/pich are the picture's own size
// (pixels of a pixel picture, 0.01 mm of a metafile's frame), picwgoal/pichgoal its natural size
// in twips at 96 dots per inch (a metafile's bounds taken as pixels), which the percentages scale.
// An empty text means there is no picture.
//
// Sizes are lengths in centimetres: the picture is scaled to fit a square of that size; 0 asks for
// a pixel picture's natural size (96 dots per inch).

#include <cstdint>
#include <string>
#include <vector>

// By extension (upper-cased): "EMF" embeds the metafile at 16 cm whatever size asks for; any other
// extension is read as a pixel picture and re-encoded as JPEG.
std::wstring RtfPictureFromFile(const std::wstring& path, double size);
// A BMP/DIB, PNG or JPEG file (recognised by its content) as JPEG picture text (quality 100);
// empty when the file is missing or cannot be decoded.
std::wstring RtfJpegPicture(const std::wstring& path, double size);
// An enhanced metafile embedded byte for byte, scaled to size centimetres across; empty when the
// file is missing or its header is not an enhanced-metafile header.
std::wstring RtfEmfPicture(const std::wstring& path, double size);

// The scale percentage of a pixel picture of width x height pixels fitted into size x size cm
// (size 0: its natural width). 0 for an empty picture.
int JpegScalePercent(int width, int height, double size);
// The scale percentage of a metafile whose bounds are width pixels across, shown size cm wide.
int EmfScalePercent(int width, double size);

// A decoded pixel picture: 8-bit RGB, row after row from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
// Decodes BMP (with or without its file header, 1/4/8/24/32 bits, uncompressed), PNG and JPEG
// data. False for anything else or damaged data.
bool DecodePicture(const std::vector<uint8_t>& bytes, RgbImage& image);
// Baseline JPEG data of the picture at the given quality (1..100); empty on failure.
std::vector<uint8_t> EncodeJpeg(const RgbImage& image, int quality);
