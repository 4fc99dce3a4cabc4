#include "assembly/DxfConversion.h"

#include "assembly/DxfImport.h"
#include "core/FilePaths.h"
#include "core/Strings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::wstring CheckingModelPath(const std::wstring& daePath)
{
    return daePath + L".checking.dae";
}

DxfConversion ConvertDxfToCheckedModel(const std::wstring& dxfPath, const std::wstring& daePath,
                                       const std::function<bool()>& cancelled)
{
    DxfConversion result;
    const std::wstring checking = CheckingModelPath(daePath);
    const std::string checkingFile = WriteTargetPath(checking);
    auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    {
        // The collector (the drawing's segments) is given back before the model is read back.
        std::wstring error;
        if (!ConvertDxfToDae(dxfPath, checking, error, cancelled)) {
            result.error = error;
            result.outcome = isCancelled()                                  ? DxfConversion::Outcome::Cancelled
                             : error.find(L", create DAE") != std::wstring::npos ? DxfConversion::Outcome::NotWritten
                                                                                 : DxfConversion::Outcome::DrawingRefused;
        }
    }
    if (result.error.empty()) {
        if (!ReadBackLineModel(checking, result.model, result.error, cancelled))
            result.outcome = result.model.cancelled ? DxfConversion::Outcome::Cancelled
                                                    : DxfConversion::Outcome::NotReadBack;
        else if (isCancelled())
            result.outcome = DxfConversion::Outcome::Cancelled;
        else if (std::rename(checkingFile.c_str(), WriteTargetPath(daePath).c_str()) == 0)
            return DxfConversion{DxfConversion::Outcome::Converted, L"", result.model};
        else {
            result.outcome = DxfConversion::Outcome::NotPutInPlace;
            result.error = L"Error DXF->DAE : " + dxfPath + L", the model cannot be put in place as " + daePath +
                           L": " + Utf8ToWide(std::strerror(errno));
        }
    }
    std::remove(checkingFile.c_str());
    if (result.outcome == DxfConversion::Outcome::Cancelled && result.error.empty())
        result.error = L"Error DXF->DAE : " + dxfPath + L", cancelled";
    // The message names the model by the name it was asked for.
    for (size_t at = result.error.find(checking); at != std::wstring::npos; at = result.error.find(checking, at))
        result.error.replace(at, checking.size(), daePath);
    return result;
}
