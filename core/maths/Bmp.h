#pragma once
// Writing device-independent bitmaps as Windows bitmap (.bmp) files.

#include <cstdint>
#include <string>
#include <vector>

// A packed device-independent bitmap in memory: a BITMAPINFOHEADER (little-endian; biSize at byte 0,
// biBitCount at byte 14), then the colour table (2^bitcount four-byte entries for at most 8 bits per
// pixel, none above), then the pixel rows.
using DibBlock = std::vector<uint8_t>;

// Writes path as a bitmap file: the 14-byte file header ("BM", file size = block size + 14, two zero
// reserved words, offset of the bits = 14 + header size + colour table size) followed by the whole
// block. Returns 1 when every byte was written, 0 when the file cannot be created or written or the
// block is shorter than its own header says.
int WriteDibFile(const std::wstring& path, const DibBlock& block);
