#pragma once
// Reading back the enhanced metafiles this program writes (EmfBackend.h): the header and the
// drawing records, replayed into any drawing context. No library renders metafiles on this
// platform, so the reader knows exactly the records the writer produces: pens, brushes and fonts
// (made, selected, deleted; stock objects), text colour, alignment and background mode, move and
// line, polylines and polygons (16- and 32-bit points), rectangles, ellipses and wide and 8-bit
// texts. Other records are skipped. Every length and offset is checked against the record.

#include "document/drawing/DrawingContext.h"

#include <cstdint>
#include <vector>

struct MetafileHeader {
    int32_t boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0; // logical units
    int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;     // 0.01 mm
    uint32_t version = 0;
    uint32_t bytes = 0;   // size of the whole metafile
    uint32_t records = 0; // number of records, the end record included
    uint16_t handles = 0;
    int32_t deviceWidthPx = 0, deviceHeightPx = 0;
    int32_t deviceWidthMm = 0, deviceHeightMm = 0;
};

// The header record of a metafile image: type 1, at least 88 bytes, the signature " EMF", a
// total size not beyond the image. False otherwise.
bool ReadMetafileHeader(const std::vector<uint8_t>& image, MetafileHeader& header);

// Replays the records after the header into context up to the end record. False when the image
// has no valid header or a record is malformed (shorter than 8 bytes, not a multiple of 4, beyond
// the image, or too short for its own fields); what came before it has been drawn.
bool PlayMetafile(const std::vector<uint8_t>& image, DrawingContext& context);
