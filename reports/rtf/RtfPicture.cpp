/*
 * Turns picture files into the text of an embedded RTF picture. Pixel pictures are recognised by
 * their leading bytes, decoded to RGB rows from the top, encoded again as JPEG and written out in
 * hexadecimal. Metafiles skip the decoding: their header is checked and their own bytes are
 * embedded. Both paths end in the same text builder, which gets a scale percentage worked out from
 * the wanted size in centimetres. A step that fails hands on false or an empty result, and the
 * caller then gets an empty text.
 */
#include "reports/rtf/RtfPicture.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace
{

constexpr double kCmPerPixel = 0.0264583; // one pixel at 96 dots per inch
constexpr double kCmPerInch = 2.54;
constexpr double kDotsPerInch = 96.0;

// Reads four bytes with the lowest first, so 28 00 00 00 gives 40. There is no range check here:
// callers make sure that at + 3 lies inside the data.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// The picture group as word processors read it: the blip's control words, the picture's size
// (picw/pich in the blip's own units, picwgoal/pichgoal its natural size in twips, which the scale
// percentages then shrink or stretch) and the bytes in hexadecimal directly after the blip word.
std::wstring pictureText(const char* blip, int percent, int picw, int pich, int goalWidth, int goalHeight,
                         const uint8_t* bytes, size_t count)
{
    std::string text = "{\\*\\shppict{\\pict\\picscalex" + std::to_string(percent) + "\\picscaley" +
                       std::to_string(percent) + "\\picw" + std::to_string(picw) + "\\pich" + std::to_string(pich) +
                       "\\picwgoal" + std::to_string(goalWidth) + "\\pichgoal" + std::to_string(goalHeight) + "\\" +
                       blip + " ";
    static const char digits[] = "0123456789abcdef";
    // Two digits for each byte plus room for the closing brackets, so the text does not grow step
    // by step on large pictures.
    text.reserve(text.size() + 2 * count + 8);
    for (size_t i = 0; i < count; ++i) {
        // High half first: the byte 0x3A becomes "3a".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    text += "}} ";
    // The text is plain ASCII, so widening it character by character loses nothing.
    return std::wstring(text.begin(), text.end());
}

// One pixel at 96 dots per inch in twips.
constexpr int kTwipsPerPixel = 15;

// BITMAPINFOHEADER at offset info; pixel data at offset data (0: right after the palette).
bool decodeDib(const std::vector<uint8_t>& b, size_t info, size_t data, RgbImage& image)
{
    // The fields read below end at byte 36 of the header, so 40 bytes cover them before the
    // header's own size is known.
    if (b.size() < info + 40)
        return false;
    const uint32_t headerSize = le32(b, info);
    if (headerSize < 40 || b.size() < info + headerSize)
        return false;
    const int32_t width = static_cast<int32_t>(le32(b, info + 4));
    const int32_t rawHeight = static_cast<int32_t>(le32(b, info + 8));
    const uint16_t bits = le16(b, info + 14);
    const uint32_t compression = le32(b, info + 16);
    uint32_t colours = le32(b, info + 32);
    // INT32_MIN is refused before std::abs, which cannot represent its positive value. The limit
    // of 30000 keeps the buffer sizes computed below within bounds.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > 30000 || std::abs(rawHeight) > 30000)
        return false;
    if (!(compression == 0 || (compression == 3 && bits == 32)))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // A positive height means the rows are stored from the bottom up, a negative one from the top
    // down.
    const bool bottomUp = rawHeight > 0;
    const int height = std::abs(rawHeight);
    size_t palette = info + headerSize;
    if (compression == 3 && headerSize == 40)
        palette += 12; // three colour masks follow the header
    // A colour count of 0 stands for the full palette, for example 16 entries at 4 bits.
    if (bits <= 8 && colours == 0)
        colours = 1u << bits;
    if (bits > 8)
        colours = 0;
    // Palette entries take four bytes each. The check covers the whole palette, so the lookups
    // below need only compare the index with the count.
    if (colours > 256 || b.size() < palette + 4 * colours)
        return false;
    if (data == 0)
        data = palette + 4 * colours;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // The offset is compared first because the unsigned subtraction after it would wrap round if
    // data lay beyond the end.
    if (data > b.size() || b.size() - data < stride * static_cast<size_t>(height))
        return false;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up picture of 3 rows, output row 0 comes from stored row 2.
        const size_t row = data + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            if (bits >= 24) {
                const size_t p = row + static_cast<size_t>(x) * (bits / 8);
                // Pixels are stored blue, green, red and are swapped here; the fourth byte of a
                // 32-bit pixel is ignored.
                out[0] = b[p + 2];
                out[1] = b[p + 1];
                out[2] = b[p];
            } else {
                const size_t bitPos = static_cast<size_t>(x) * bits;
                const uint8_t byte = b[row + bitPos / 8];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 8 - 4 - 4 = 0, then the mask keeps the lowest four bits.
                const unsigned index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1u);
                if (index >= colours)
                    return false;
                const size_t q = palette + 4 * index;
                out[0] = b[q + 2];
                out[1] = b[q + 1];
                out[2] = b[q];
            }
        }
    }
    return true;
}

// libjpeg knows only the base part, so base must stay the first member: the error handler casts
// the pointer to it back to the whole struct.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg expects this handler not to return, and its standard one ends the process. The jump goes
// back to the setjmp of the function that is decoding or encoding.
void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Replaces the standard output of warnings and trace messages; after a warning the library simply
// goes on.
void jpegSilent(j_common_ptr, int) {}

bool decodeJpeg(const std::vector<uint8_t>& bytes, RgbImage& image)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    error.base.emit_message = jpegSilent;
    // Everything the jump may skip lives outside this frame's automatic variables that change.
    RgbImage* out = &image;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        out->pixels.clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Has to stand between reading the header, which sets a default colour space, and the start of
    // decompression, which fixes the output format.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->pixels.assign(static_cast<size_t>(out->width) * out->height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->pixels.data() + static_cast<size_t>(info.output_scanline) * out->width * 3;
        // Reads one row; the library advances output_scanline, which ends the loop and places the
        // next row.
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out->width > 0 && out->height > 0;
}

bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& image)
{
    png_image png;
    // The simplified libpng interface wants a zeroed struct with its version set before the first
    // call.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return false;
    // Set after the header is read, because that call fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which computes the buffer size from it.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    png_color white{255, 255, 255}; // transparent parts shown on a white page
    if (!png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        image.pixels.clear();
        return false;
    }
    return image.width > 0 && image.height > 0;
}

} // namespace

bool DecodePicture(const std::vector<uint8_t>& b, RgbImage& image)
{
    image = RgbImage();
    // The file header takes 14 bytes and holds the offset of the pixel data at byte 10, so the
    // size check also covers that read.
    if (b.size() >= 14 && b[0] == 'B' && b[1] == 'M')
        return decodeDib(b, 14, le32(b, 10), image);
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return decodePng(b, image);
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return decodeJpeg(b, image);
    // This test comes last because it has no signature to go by, just a plausible header size from
    // 40 to 124.
    if (b.size() >= 40 && le32(b, 0) >= 40 && le32(b, 0) <= 124)
        return decodeDib(b, 0, 0, image); // a packed DIB without file header
    return false;
}

std::vector<uint8_t> EncodeJpeg(const RgbImage& image, int quality)
{
    std::vector<uint8_t> result;
    // Refuses a pixel buffer shorter than its dimensions claim, since the row pointers below run
    // through width * height * 3 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 3)
        return result;
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    error.base.emit_message = jpegSilent;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::vector<uint8_t>();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set before them; the quality follows because
    // the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<uint8_t*>(image.pixels.data()) + static_cast<size_t>(info.next_scanline) * image.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress. The library allocates the
    // buffer but leaves freeing it to the caller.
    result.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}

// The smaller percentage wins, so both sides fit: 400 x 200 pixels at 5 cm give 47 by width and 94
// by height, hence 47.
int JpegScalePercent(int width, int height, double size)
{
    if (width <= 0 || height <= 0)
        return 0;
    if (size == 0)
        size = width / kDotsPerInch * kCmPerInch;
    const double byWidth = std::trunc(size * 100.0 / (width * kCmPerPixel));
    const double byHeight = std::trunc(size * 100.0 / (height * kCmPerPixel));
    return static_cast<int>(std::min(byWidth, byHeight));
}

int EmfScalePercent(int width, double size)
{
    if (width <= 0)
        return 0;
    // Rounded down: 1000 pixels are 26.4583 cm, so 16 cm gives 60.47 and then 60.
    return static_cast<int>(std::trunc(size * 100.0 / (width * kCmPerPixel)));
}

std::wstring RtfPictureFromFile(const std::wstring& path, double size)
{
    if (GetFileExtUpper(path) == L"EMF")
        return RtfEmfPicture(path, 16.0);
    return RtfJpegPicture(path, size);
}

std::wstring RtfJpegPicture(const std::wstring& path, double size)
{
    std::vector<unsigned char> bytes;
    if (!FileExists(path) || !ReadFileBytes(bytes, path))
        return std::wstring();
    RgbImage image;
    if (!DecodePicture(bytes, image))
        return std::wstring();
    const std::vector<uint8_t> jpeg = EncodeJpeg(image, 100);
    if (jpeg.empty())
        return std::wstring();
    return pictureText("jpegblip", JpegScalePercent(image.width, image.height, size), image.width, image.height,
                       image.width * kTwipsPerPixel, image.height * kTwipsPerPixel, jpeg.data(), jpeg.size());
}

std::wstring RtfEmfPicture(const std::wstring& path, double size)
{
    std::vector<unsigned char> bytes;
    if (!FileExists(path) || !ReadFileBytes(bytes, path) || bytes.size() < 88)
        return std::wstring();
    // EMR_HEADER: type 1, the signature " EMF" at byte 40 and the metafile's length at byte 48.
    const uint32_t length = le32(bytes, 48);
    if (le32(bytes, 0) != 1 || le32(bytes, 40) != 0x464D4520u || length < 88 || length > bytes.size())
        return std::wstring();
    const int32_t left = static_cast<int32_t>(le32(bytes, 8));
    const int32_t top = static_cast<int32_t>(le32(bytes, 12));
    const int32_t right = static_cast<int32_t>(le32(bytes, 16));
    const int32_t bottom = static_cast<int32_t>(le32(bytes, 20));
    // The bounds include both edges, so left 0 and right 99 make 100 pixels. The 64-bit difference
    // cannot overflow for extreme edges.
    const int64_t width = std::llabs(static_cast<int64_t>(right) - left) + 1;
    const int64_t height = std::llabs(static_cast<int64_t>(bottom) - top) + 1;
    // Keeps the conversion to twips, a factor of 15, within the range of int.
    if (width > INT32_MAX / kTwipsPerPixel || height > INT32_MAX / kTwipsPerPixel)
        return std::wstring();
    // The frame (0.01 mm) gives the metafile's own size.
    const int64_t frameWidth = std::llabs(static_cast<int64_t>(static_cast<int32_t>(le32(bytes, 32))) -
                                          static_cast<int32_t>(le32(bytes, 24)));
    const int64_t frameHeight = std::llabs(static_cast<int64_t>(static_cast<int32_t>(le32(bytes, 36))) -
                                           static_cast<int32_t>(le32(bytes, 28)));
    // Embeds the length named in the header, so bytes after the end of the metafile are left out.
    return pictureText("emfblip", EmfScalePercent(static_cast<int>(width), size),
                       static_cast<int>(std::min<int64_t>(frameWidth, INT32_MAX)),
                       static_cast<int>(std::min<int64_t>(frameHeight, INT32_MAX)),
                       static_cast<int>(width * kTwipsPerPixel), static_cast<int>(height * kTwipsPerPixel), bytes.data(),
                       length);
}
