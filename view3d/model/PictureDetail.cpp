#include "view3d/model/PictureDetail.h"

PictureDetail PictureDetail::Exact()
{
    return PictureDetail{};
}

PictureDetail PictureDetail::Navigation()
{
    PictureDetail d;
    d.navigation = true;
    d.outlines = false;
    d.modelLines = false;
    // Four pixels keep a pipe a few pixels thick whole; eight break it.
    d.mostPixelsMoved = 4;
    return d;
}

ItemDetail ItemDetailAt(const PictureDetail& detail, double span)
{
    if (span < detail.solidFromPixels)
        return ItemDetail::Point;
    if (span < detail.detailFromPixels)
        return ItemDetail::Simplified;
    return ItemDetail::Full;
}
