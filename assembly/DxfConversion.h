#pragma once
// One DXF drawing converted into the line model the catalogue takes, as the converter tool
// (tovra-dxf2dae) and the window's folder conversion both run it: the model is written beside its
// target under a temporary name, read back as it streams by the model reader's rules
// (LineModelReadBack.h) and only then put in place. A conversion that fails, or is cancelled, leaves
// no model of its own, and an earlier model at the target as it was.

#include "assembly/LineModelReadBack.h"

#include <functional>
#include <string>

struct DxfConversion {
    enum class Outcome {
        Converted,      // the model is in place
        DrawingRefused, // the drawing could not be read, is beyond the bounds or holds no line
        NotWritten,     // the model could not be written ("create DAE")
        NotReadBack,    // the model written does not read back
        NotPutInPlace,  // the model read back but could not replace the target
        Cancelled,
    };
    Outcome outcome = Outcome::DrawingRefused;
    // Why it failed (naming the drawing, or the model by the name asked for); "" when converted.
    std::wstring error;
    LineModelSummary model; // what the model read back holds
};

// The name the model is written under until it has read back: the target's, with
// ".checking.dae" after it (the ".dae" ending the model reader goes by kept).
std::wstring CheckingModelPath(const std::wstring& daePath);

// Converts the drawing at dxfPath into the model at daePath as above. cancelled (when given) is
// asked while the drawing is read, before each geometry is written and before each is read back:
// once it says true the conversion ends as Cancelled.
DxfConversion ConvertDxfToCheckedModel(const std::wstring& dxfPath, const std::wstring& daePath,
                                       const std::function<bool()>& cancelled = {});
