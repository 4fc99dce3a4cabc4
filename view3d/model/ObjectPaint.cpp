#include "view3d/model/ObjectPaint.h"

ObjectPaint PaintOf(const DrawStyle& style)
{
    ObjectPaint paint;
    paint.colour = style.colour;
    switch (style.drawCase) {
    case DrawCase::None:
        paint.kind = ObjectPaint::Kind::Nothing;
        break;
    case DrawCase::Hidden:
        paint.kind = ObjectPaint::Kind::Translucent;
        break;
    case DrawCase::Selected:
    case DrawCase::Collided:
        paint.kind = ObjectPaint::Kind::OneColour;
        break;
    case DrawCase::Defined:
        paint.kind = ObjectPaint::Kind::OwnColours;
        break;
    case DrawCase::Outlined:
        paint.kind = ObjectPaint::Kind::OwnColours;
        paint.outline = true;
        break;
    }
    return paint;
}

bool MirroredFrame(const Matrice& m)
{
    const double det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
                       m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
                       m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
    return det < 0;
}
