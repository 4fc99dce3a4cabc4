#include "document/model/ModelLoader.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/CannotLoadModel.h"
#include "core/texts/Generico.h"
#include "core/texts/ModelNameIsEmpty.h"
#include "document/model/Model.h"
#include "document/model/ModelReaders.h"
#include "document/project/Hooks.h"

#include <cmath>
#include <fmt/xchar.h>
#include <unordered_map>

namespace
{

const wchar_t* const kManufacturersFolder = L"Data/Manufacturers/";

bool endsWithNoCase(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && ToLower(text.substr(text.size() - tail.size())) == tail;
}

// The catalogue name with '/' separators and a final ".dxf" made ".dae".
std::wstring modelName(const std::wstring& file)
{
    std::wstring name = NormalizePath(file);
    if (endsWithNoCase(name, L".dxf"))
        name = name.substr(0, name.size() - 4) + L".dae";
    return name;
}

// A name from the catalogue never leads out of the manufacturers' folder.
bool staysInFolder(const std::wstring& name)
{
    if (name.empty() || name[0] == L'/' || name.find(L':') != std::wstring::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(L'/', start);
        if (end == std::wstring::npos)
            end = name.size();
        if (name.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::wstring realPath(const std::wstring& relative)
{
    return Utf8ToWide(ResolvePath(AppFolder() + relative));
}

// The failure to load key, with why the reader refused its file (empty when none was read): one
// log line, shown too unless loads are quiet.
void reportFailure(const std::wstring& key, const std::wstring& why)
{
    if (QuietModelLoad()) {
        WriteLogText(L"ERROR - LoadModel," + FormatLanguageString(txt::CannotLoadModel, {key}) +
                     (why.empty() ? L"" : L" " + why));
    } else {
        if (!why.empty())
            WriteLogText(L"ERROR - LoadModel, " + why);
        ShowErrorById(txt::CannotLoadModel, key.c_str());
    }
}

// The models that did not load while a ModelFailureScope lives: key -> the reason logged.
struct FailedModels {
    int scopes = 0;
    std::unordered_map<std::wstring, std::wstring> reasons;
};

FailedModels& failedModels()
{
    static FailedModels failed;
    return failed;
}

// Why the model's geometry cannot be drawn, or "" when it can: a vertex (or its box, where the
// vertices wait for the COLLADA library) beyond kModelCoordinateLimit or no number at all, or a box
// wider than kModelExtentLimit in some axis (two points each within the limit, -3.3e38 and 3.3e38,
// lie further apart than the view's single precision holds). Every reader's model passes here,
// whatever its file's format reads numbers as.
std::wstring coordinatesBeyondLimit(const Model& model)
{
    auto beyond = [](const Vec3& p, double& value) {
        for (double v : {p.x, p.y, p.z})
            if (!(std::fabs(v) <= kModelCoordinateLimit)) {
                value = v;
                return true;
            }
        return false;
    };
    double value = 0;
    bool found = beyond(model.bboxMin, value) || beyond(model.bboxMax, value);
    for (size_t i = 0; !found && i < model.vertices.size(); ++i)
        found = beyond(model.vertices[i], value);
    if (found)
        return fmt::format(L"the model {} has a vertex at {:g} m, beyond the {:g} m a model can hold",
                           model.sourcePath, value, kModelCoordinateLimit);
    const double mins[3] = {model.bboxMin.x, model.bboxMin.y, model.bboxMin.z};
    const double maxs[3] = {model.bboxMax.x, model.bboxMax.y, model.bboxMax.z};
    const wchar_t* const axes[3] = {L"x", L"y", L"z"};
    for (int axis = 0; axis < 3; ++axis) {
        // Weighed in the view's single precision: a drawing converted as 9999 m wide reads back as
        // 9999.0005 m through its unit (0.001 in single precision), and stays within.
        const double extent = maxs[axis] - mins[axis];
        if (static_cast<float>(extent) > static_cast<float>(kModelExtentLimit))
            return fmt::format(L"the model {} spans {:g} m in {}, from {:g} m to {:g} m, beyond the {:g} m a model may "
                               L"span",
                               model.sourcePath, extent, axes[axis], mins[axis], maxs[axis], kModelExtentLimit);
    }
    return {};
}

} // namespace

ModelFailureScope::ModelFailureScope()
{
    ++failedModels().scopes;
}

ModelFailureScope::~ModelFailureScope()
{
    if (--failedModels().scopes == 0)
        failedModels().reasons.clear();
}

ModelDisplayListBuilder*& ModelDisplayBuilder()
{
    static ModelDisplayListBuilder* builder = nullptr;
    return builder;
}

std::vector<std::unique_ptr<Model>>& ModelCache()
{
    static std::vector<std::unique_ptr<Model>> cache;
    return cache;
}

std::wstring ModelCacheKey(const std::wstring& file)
{
    return ToLower(AppFolder() + kManufacturersFolder + modelName(file));
}

Model* LoadModel(const std::wstring& file, const Vec3& lineColour)
{
    if (file.empty()) {
        if (QuietModelLoad())
            WriteLogText(L"WARNING - LoadModel, " + GetLanguageString(txt::ModelNameIsEmpty));
        else
            ShowErrorById(txt::CannotLoadModel, L"");
        return nullptr;
    }
    const std::wstring name = modelName(file);
    const std::wstring key = ModelCacheKey(file);
    // Every item of a model asks for it: only the first, which reads the file, is worth a line in
    // the log (a design of thousands of items wrote thousands of the same line).
    for (const auto& cached : ModelCache())
        if (cached->path == key)
            return cached.get();
    WriteLog(L"Loading model {}.", name);
    if (failedModels().scopes > 0) {
        const auto failed = failedModels().reasons.find(key);
        if (failed != failedModels().reasons.end()) {
            reportFailure(key, failed->second);
            return nullptr;
        }
    }

    if (!staysInFolder(name)) {
        reportFailure(key, L"the model name " + name + L" leads out of the manufacturers' folder");
        return nullptr;
    }

    auto model = std::make_unique<Model>();
    model->path = key;
    model->lineColor = lineColour;

    ModelReaderFn reader = nullptr;
    std::wstring fallbackFolder;
    if (endsWithNoCase(name, L".wrl")) {
        reader = &ReadVrmlModel;
        fallbackFolder = L"/Vrml/";
    } else if (endsWithNoCase(name, L".obj")) {
        reader = &ReadObjModel;
        fallbackFolder = L"/Obj/";
    } else if (endsWithNoCase(name, L".dae")) {
        // An unattended run reads a drawing's nodes and box from its XML parse; the COLLADA library
        // reads the geometry only when something draws the model (Model::LoadGeometry).
        reader = BatchMode ? &ReadColladaModelNodes : &ReadColladaModelFile;
        fallbackFolder = L"/Dae/";
    }

    bool loaded = endsWithNoCase(name, L".a2d");
    std::wstring why; // the reasons the readers gave, for the one failure line
    if (!loaded && reader) {
        std::wstring error;
        model->sourcePath = realPath(kManufacturersFolder + name);
        loaded = reader(*model, model->sourcePath, error);
        if (loaded && !(error = coordinatesBeyondLimit(*model)).empty())
            loaded = false;
        if (!loaded) {
            why = error;
            // A refused file may have left part of its data: the fall-back starts afresh.
            model = std::make_unique<Model>();
            model->path = key;
            model->lineColor = lineColour;
            const std::wstring fallback =
                realPath(kManufacturersFolder + GetLanguageString(txt::Generico) + fallbackFolder + name);
            if (FileExists(fallback)) {
                model->sourcePath = fallback;
                error.clear();
                loaded = reader(*model, fallback, error);
                if (loaded && !(error = coordinatesBeyondLimit(*model)).empty())
                    loaded = false;
                if (!loaded)
                    why += (why.empty() ? L"" : L"; ") + error;
            }
        }
    }
    if (!loaded) {
        reportFailure(key, why);
        if (failedModels().scopes > 0)
            failedModels().reasons.emplace(key, why);
        return nullptr;
    }

    if (ModelDisplayBuilder()) {
        model->LoadGeometry();
        ModelDisplayBuilder()->BuildDisplayList(*model);
    }
    // The hull only serves the 3-D view's collision marks: an unattended run draws no view, so it
    // neither reads nor makes hull files (a hull is made by running the hull program).
    if (!BatchMode)
        model->LoadHull();
    ModelCache().push_back(std::move(model));
    return ModelCache().back().get();
}

std::vector<std::unique_ptr<Model>>& BoundingBoxModels()
{
    static std::vector<std::unique_ptr<Model>> models;
    return models;
}

bool IsBoundingBoxModel(const Model* model)
{
    for (const auto& box : BoundingBoxModels())
        if (box.get() == model)
            return model != nullptr;
    return false;
}

Model* BoundingBoxModel(const std::wstring& file, Vec3 size, const Vec3& lineColour)
{
    for (double* component : {&size.x, &size.y, &size.z})
        if (!(*component > 0))
            *component = 0.5;
    const std::wstring key = file.empty() ? std::wstring() : ModelCacheKey(file);
    for (const auto& box : BoundingBoxModels())
        if (box->path == key && box->bboxMax.x - box->bboxMin.x == size.x &&
            box->bboxMax.y - box->bboxMin.y == size.y && box->bboxMax.z - box->bboxMin.z == size.z)
            return box.get();

    auto model = std::make_unique<Model>();
    model->path = key;
    model->lineColor = lineColour;
    const double x = size.x / 2, z = size.z / 2;
    for (double y : {0.0, size.y}) {
        model->vertices.emplace_back(-x, y, -z);
        model->vertices.emplace_back(x, y, -z);
        model->vertices.emplace_back(x, y, z);
        model->vertices.emplace_back(-x, y, z);
    }
    // The bottom and top rings, then the four uprights.
    for (int ring : {0, 4})
        for (int i = 0; i < 4; ++i)
            model->lineIndices.insert(model->lineIndices.end(), {ring + i, ring + (i + 1) % 4});
    for (int i = 0; i < 4; ++i)
        model->lineIndices.insert(model->lineIndices.end(), {i, i + 4});
    model->ComputeBoundingBox();
    if (ModelDisplayBuilder())
        ModelDisplayBuilder()->BuildDisplayList(*model);
    BoundingBoxModels().push_back(std::move(model));
    return BoundingBoxModels().back().get();
}
