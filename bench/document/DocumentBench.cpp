// Load and save of large projects. The reference, interleaved round by round, is libxml2 reading
// and writing the same file; "ratio" is the project's load + save over that (target: at most 2 at
// every size; "ratio_durable" over libxml2 followed by the sync, rename and folder sync that make
// every save of the program durable), and the cost per item should not grow with N.
// - BM_LoadSaveRealChain, BM_LoadSaveRealMixed: designs made of the shipped catalogue's items, with
//   the catalogue and models the build made, as the program keeps them (models loaded through the
//   program's loader): the chimney module of Projects/FlueAssembly.tovra repeated N times, each
//   joined to the one below; and buildings of eight floors, each floor a module with a boiler
//   joined to its inlet by a flue pipe and a wall bracket beside it, a base below and a terminal
//   above, as a user joins them. Memory: "kb_per_item" is the growth of the peak resident memory
//   of a fresh process (this program started again) while it loads and saves the file, per item,
//   with the catalogue open beforehand; "libxml2_kb_per_item" the same for libxml2's read and
//   write; "extra_kb_per_item" the difference (target: at most 8).
// - BM_LoadSaveAgainstLibxml2: a generated project (250 to 64,000 items: a chain of flue pipes
//   joined end to end after a boiler) against a small catalogue in a temporary folder.
// Each benchmark prints the minimum, median and maximum of its repetitions.

#include "app/StartupStop.h"
#include "catalogue/CatalogTables.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/model/ModelLoader.h"
#include "document/project/InputRanges.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include "bench/common/BenchMain.h"
#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/xchar.h>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;


// The documents read their items' models as the program's do.
const DocumentServices kWithModels{.modelLoader = &LoadModel};
namespace
{

// A project file made for the benchmark, with the catalogue it was made against open.
class BenchProject
{
  public:
    virtual ~BenchProject() = default;
    std::wstring path;
    int items = 0;    // the placed items of its first sub-project
    double buildSeconds = 0; // the making of the design, placing and joining its items
    std::string name; // what it is, to keep one at a time
};

class LargeProject : public BenchProject
{
  public:
    explicit LargeProject(int kItems)
    {
        name = "generated-" + std::to_string(kItems);
        std::setlocale(LC_ALL, "C");
        std::random_device rd;
        m_folder = std::filesystem::temp_directory_path() / ("tovra-bench-doc-" + std::to_string(rd()));
        std::filesystem::create_directories(m_folder);
        AppFolder() = m_folder.wstring() + L"/";
        CommonDb& db = TheCommonDb();
        db.Open((m_folder / "catalogue.db").string().c_str());
        db.currentTable = L"objects";
        CreateItemTable(db, L"objects");
        addItem(1, L"Boiler", L"PYRX_BOILER", L"(80)", L"(F)", L"(FUMI)");
        addItem(2, L"Pipe", L"PYRX_CONN_PIPE", L"(80,80)", L"(M,F)", L"(FUMI,FUMI)");
        int errors = 0;
        CreateConnectionTable(db, errors);

        TovraDoc doc{kWithModels};
        doc.OnNewDocument();
        doc.info.description = L"Large project";
        doc.CreateSubProject(1, subtype::kPyrx, L"3d", L"Home", L"Bench");
        SolarDoc* sub = doc.currentSubDoc;
        for (int i = 0; i < 40; ++i)
            sub->projectVars.Set(fmt::format(L"VAR_{}", i), fmt::format(L"{}.5", i));
        SolarObject* previous = sub->AddSolarObject(query(L"Boiler"), L"Boiler");
        for (int i = 1; i < kItems; ++i) {
            SolarObject* pipe = sub->AddSolarObject(query(L"Pipe"), L"Pipe");
            if (!previous || !pipe)
                return; // the loads below report the missing project
            pipe->varsDbObj.Set(L"LENGTH", fmt::format(L"{}", i));
            Connection* outlet = &previous->object->connections[previous->object->connections.size() - 1];
            Connection::Connect(&pipe->object->connections[0], outlet);
            previous = pipe;
        }
        path = (m_folder / "large.tovra").wstring();
        items = kItems;
        doc.OnSaveDocument(path);
    }
    ~LargeProject() override
    {
        TheCommonDb().Close();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

  private:
    static std::wstring query(const std::wstring& name)
    {
        return L"SELECT objid FROM objects WHERE varname='NAME' AND varvalue='" + name + L"'";
    }
    static void addItem(int objid, const std::wstring& name, const std::wstring& group, const std::wstring& diameters,
                        const std::wstring& sexes, const std::wstring& types)
    {
        const std::pair<const wchar_t*, std::wstring> rows[] = {
            {L"ID", std::to_wstring(objid)},
            {L"NAME", name},
            {L"GROUP", group},
            {L"OBJ_TYPE", L"STANDARD"},
            {L"SOLAR_CONNECTIONS_DIAMETER", diameters},
            {L"SOLAR_CONNECTIONS_SEX", sexes},
            {L"SOLAR_CONNECTIONS_TYPE", types},
        };
        for (const auto& [varname, value] : rows)
            TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,?,?)",
                                    {std::to_wstring(objid), varname, value});
    }
    std::filesystem::path m_folder;
};

// The shipped catalogue's items, as FlueAssembly.tovra and the catalogue name them.
const wchar_t* const kModuleQuery = L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND "
                                    L"varvalue='PYRX_CHIMNEY' INTERSECT SELECT DISTINCT(objid) FROM objects WHERE "
                                    L"varname='SOLAR_TYPE' AND varvalue='PYRX_CHIM_SEGM_TER'";
const wchar_t* const kModuleName = L"Camino terminale Inox parete singola DN 100 innesto 100";
const wchar_t* const kFloorModuleQuery = L"SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND "
                                         L"varvalue='PYRX_CHIM_SEGM' INTERSECT SELECT DISTINCT(objid) FROM objects "
                                         L"WHERE varname='SERIE' AND varvalue='FN SW'";
const wchar_t* const kFloorModuleName = L"Camino Inox parete singola DN 100 innesto 100";
const wchar_t* const kBracketQuery = L"SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND "
                                     L"varvalue='FASCETTA' INTERSECT SELECT DISTINCT(objid) FROM objects WHERE "
                                     L"varname='SERIE' AND varvalue='FN SW'";
const wchar_t* const kBracketName = L"Fascetta murale Inox parete singola DN 100";

enum class RealKind { Chain, Mixed };

// Writes the design in the form of the shipped sample (see RealDesign::sampleFormPath), part by
// part as the program writes its files.
bool writeSampleForm(TovraDoc& doc, SolarDoc& sub, const std::wstring& path)
{
    XmlTree tree;
    if (!tree.New("document"))
        return false;
    XmlTreeWriter writer;
    bool ok = writer.Begin(tree, path, WriteDurability::Scratch);
    ok = ok && XmlNode::SetAttribute(tree.root, "version", "1.10") &&
         XmlNode::SetAttributeText(tree.root, "id", doc.DocumentIdText());
    XmlNode* info = ok ? XmlNode::AddChildUtf8(tree.root, "info", nullptr) : nullptr;
    ok = info && doc.info.SaveXml(info);
    XmlNode* projects = ok ? XmlNode::AddChildUtf8(tree.root, "projects", nullptr) : nullptr;
    XmlNode* project = projects ? XmlNode::AddChildUtf8(projects, "project", nullptr) : nullptr;
    ok = project && XmlNode::SetId(project, 1) && XmlNode::SetAttributeText(project, "type", sub.typeKey) &&
         XmlNode::SetAttributeText(project, "view", sub.viewKind) &&
         XmlNode::SetAttributeText(project, "subprjname", sub.subName) &&
         XmlNode::SetAttributeText(project, "subprjparentname", sub.parentName);
    XmlNode* vars = ok ? XmlNode::AddChildUtf8(project, "vars", nullptr) : nullptr;
    ok = vars && sub.projectVars.WriteXml(vars);
    XmlNode* objects = ok ? XmlNode::AddChildUtf8(project, "solarobjects", nullptr) : nullptr;
    ok = objects != nullptr;
    for (SolarObject* item : sub.items) {
        if (!ok || !item->object)
            return false;
        XmlNode* element = XmlNode::AddChildUtf8(objects, "solarobject", nullptr);
        ok = element && XmlNode::SetId(element, item->id) && XmlNode::AddChildText(element, "query", item->query) &&
             XmlNode::AddChildText(element, "name_select", item->name_select);
        // An item placed and not yet edited holds its catalogue values in its design object alone;
        // the sample holds them as the item's own.
        XmlNode* itemVars = ok ? XmlNode::AddChildUtf8(element, "varsDbObj", nullptr) : nullptr;
        ok = itemVars && (item->varsDbObj.IsEmpty() ? item->object->vars : item->varsDbObj).WriteXml(itemVars);
        XmlNode* object = ok ? XmlNode::AddChildUtf8(element, "object", nullptr) : nullptr;
        const Matrice& at = item->object->world;
        ok = object && XmlNode::AddChildText(object, "position",
                                             fmt::format(L"{:g} {:g} {:g}", at.m[3][0], at.m[3][1], at.m[3][2]));
        XmlTreeWriter::WriteChildren(objects);
    }
    XmlNode* joints = ok ? XmlNode::AddChildUtf8(project, "joints", nullptr) : nullptr;
    ok = joints != nullptr;
    for (SolarObject* item : sub.items)
        if (ok) {
            item->object->SaveJoints(joints);
            XmlTreeWriter::WriteChildren(joints);
        }
    std::vector<Object*> written;
    for (SolarObject* item : sub.items)
        written.push_back(item->object);
    ClearWrittenMarks(written);
    ok = ok && writer.Finish() == XmlTreeWriter::Outcome::Saved;
    tree.FreeBuilt();
    return ok;
}



// A design of the shipped catalogue's items against the catalogue and models the build made (see
// the top of this file), saved by the program into a temporary folder.
class RealDesign : public BenchProject
{
  public:
    RealDesign(RealKind kind, int wanted)
    {
        name = (kind == RealKind::Chain ? "chain-" : "mixed-") + std::to_string(wanted);
        std::setlocale(LC_ALL, "C");
        std::random_device rd;
        m_folder = std::filesystem::temp_directory_path() / ("tovra-bench-real-" + std::to_string(rd()));
        std::filesystem::create_directories(m_folder);
        AppFolder() = Utf8ToWide(TOVRA_BUILT_PROGRAM_DIR) + L"/";
        CommonDb& db = TheCommonDb();
        if (!db.Open((std::filesystem::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "CommonDb.db").string().c_str()))
            return;
        db.currentTable = L"objects";
        const std::filesystem::path sampleCopy = m_folder / "FlueAssembly.tovra";
        std::filesystem::copy_file(std::filesystem::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueAssembly.tovra",
                                   sampleCopy);
        TovraDoc sample{kWithModels};
        if (!sample.OnOpenDocument(sampleCopy.wstring()) || sample.subProjects.empty())
            return;
        const SolarDoc& from = *sample.subProjects[0];
        auto sampleItem = [&](int id) -> const SolarObject* {
            for (const SolarObject* item : from.items)
                if (item && item->id == id)
                    return item;
            return nullptr;
        };
        const auto building = std::chrono::steady_clock::now();
        const SolarObject* base = sampleItem(1);
        const SolarObject* terminal = sampleItem(3);
        const SolarObject* pipe = sampleItem(4);
        const SolarObject* boiler = sampleItem(5);
        if (!base || !terminal || !pipe || !boiler)
            return;

        TovraDoc doc{kWithModels};
        doc.OnNewDocument();
        doc.info = sample.info;
        doc.CreateSubProject(1, subtype::kPyrx, L"3d", L"Home", L"Bench");
        SolarDoc* sub = doc.currentSubDoc;
        sub->projectVars = from.projectVars;
        // The same project without its items: what every open of a design of this form does besides
        // its items.
        emptyFormPath = (m_folder / "empty-form.tovra").wstring();
        if (!writeSampleForm(doc, *sub, emptyFormPath))
            emptyFormPath.clear();
        bool ok = true;
        auto place = [&](const std::wstring& query, const std::wstring& nameSelect) -> Object* {
            SolarObject* item = ok ? sub->AddSolarObject(query, nameSelect) : nullptr;
            ok = item && item->object;
            return ok ? item->object : nullptr;
        };
        // Joins point a of the new item onto point b of one placed before, as a drop onto b does.
        auto join = [&](Object* fresh, size_t a, Object* placed, size_t b) {
            if (ok && fresh && placed && a < fresh->connections.size() && b < placed->connections.size())
                Connection::Connect(&fresh->connections[a], &placed->connections[b]);
            else
                ok = false;
        };
        // Puts an item at a point as a drop there does (Object::SetPosition: its turn kept, the
        // point as its origin, a pose pass from it), leaving out the collision test and bounds of
        // the whole design each drop ends with: those are made once, when the design is complete.
        // A user's drop costs one pass over the design; the benchmark's 16,000 drops into 64,000
        // items would spend its whole making there. The saved file is the same either way.
        auto putAt = [&](Object* item, float x, float y, float z) {
            Matrice at = item->world.GetRotation();
            at.m[3][0] = x;
            at.m[3][1] = y;
            at.m[3][2] = z;
            item->world = at;
            ++sub->scene.version;
            sub->scene.passCounter = 1;
            item->UpdatePoseFromJoints();
        };
        if (kind == RealKind::Chain) {
            Object* below = nullptr;
            for (int i = 0; i < wanted && ok; ++i) {
                Object* module = place(kModuleQuery, kModuleName);
                if (below)
                    join(module, 0, below, 1); // its spigot into the socket of the one below
                below = module;
            }
        } else {
            // Buildings of up to eight floors side by side, each: a base, the floors' modules (the
            // top one with its tee as the sample's), each with a boiler whose flue pipe joins the
            // module's inlet and a wall bracket beside it, and the terminal.
            const int perFloor = 4;
            for (int building = 0; ok && static_cast<int>(sub->items.size()) + 2 + perFloor <= wanted; ++building) {
                Object* below = place(base->query, base->name_select);
                if (below)
                    putAt(below, static_cast<float>(building) * 4.0f, 0.0f, 0.0f);
                for (int floor = 0; floor < 8 && ok && static_cast<int>(sub->items.size()) + 1 + perFloor <= wanted;
                     ++floor) {
                    const bool top = floor == 7 || static_cast<int>(sub->items.size()) + 1 + 2 * perFloor > wanted;
                    Object* module =
                        top ? place(kModuleQuery, kModuleName) : place(kFloorModuleQuery, kFloorModuleName);
                    join(module, 0, below, below && below->connections.size() == 1 ? 0 : 1);
                    Object* flue = place(pipe->query, pipe->name_select);
                    join(flue, 1, module, 2);
                    Object* heater = place(boiler->query, boiler->name_select);
                    join(heater, 0, flue, 0);
                    if (Object* bracket = place(kBracketQuery, kBracketName))
                        putAt(bracket, static_cast<float>(building) * 4.0f + 0.2f,
                              1.55f + static_cast<float>(floor) * 3.0f + 1.5f, 0.0f);
                    below = module;
                    if (top)
                        break;
                }
                join(place(terminal->query, terminal->name_select), 0, below, 1);
            }
        }
        if (!ok)
            return; // the loads below report the missing project
        sub->scene.Refresh();
        buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - building).count();
        path = (m_folder / "real.tovra").wstring();
        items = static_cast<int>(sub->items.size());
        doc.OnSaveDocument(path);
        sampleFormPath = (m_folder / "sample-form.tovra").wstring();
        if (!writeSampleForm(doc, *sub, sampleFormPath))
            sampleFormPath.clear();
    }
    // The same design as the sample project file is written (Projects/FlueAssembly.tovra): each
    // item with its query, NAME and variables and an "object" of its position alone, then the
    // joints.
    std::wstring sampleFormPath;
    // The same project with no items.
    std::wstring emptyFormPath;
    ~RealDesign() override
    {
        TheCommonDb().Close();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

  private:
    std::filesystem::path m_folder;
};

// One project at a time, kept while the benchmarks ask for the same one (the catalogue connection
// is process-wide, so only the newest project's catalogue stays open).
std::unique_ptr<BenchProject>& currentProject()
{
    // The catalogue connection is made first, so it is destroyed after the project that closes it.
    TheCommonDb();
    static std::unique_ptr<BenchProject> current;
    return current;
}

template <class Make> BenchProject& keptProject(const std::string& name, Make make)
{
    std::unique_ptr<BenchProject>& current = currentProject();
    if (!current || current->name != name) {
        current.reset(); // closes the catalogue of the previous one first
        current = make();
    }
    return *current;
}

BenchProject& project(int items)
{
    return keptProject("generated-" + std::to_string(items), [&] { return std::make_unique<LargeProject>(items); });
}

BenchProject& realDesign(RealKind kind, int items)
{
    return keptProject((kind == RealKind::Chain ? "chain-" : "mixed-") + std::to_string(items),
                       [&] { return std::make_unique<RealDesign>(kind, items); });
}

// The growth of a process's peak resident memory while it loads and saves file, in bytes: this
// program started again as "--peak ours|libxml2 <file> <copy>" (see main), so that the figure is a
// fresh process's, as a user's program meets it. -1 when it cannot be measured or the work failed.
long long peakGrowth(const char* who, const std::string& file, const std::string& copy)
{
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec)
        return -1;
    const std::string command = "'" + self + "' --peak " + std::string(who) + " '" + file + "' '" + copy + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    long long growth = -1;
    if (std::fscanf(pipe, "%lld", &growth) != 1)
        growth = -1;
    return ::pclose(pipe) == 0 ? growth : -1;
}

long long kilobytesOf(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(field));
    return -1;
}

// The "--peak" run: the catalogue and models the build made (for "ours"), then the peak memory
// reset to the memory in use, one load and save (or libxml2's read and write) of file into copy,
// and the growth of the peak printed in bytes.
int measurePeak(const std::string& who, const std::string& file, const std::string& copy)
{
    std::setlocale(LC_ALL, "C");
    if (who == "ours") {
        AppFolder() = Utf8ToWide(TOVRA_BUILT_PROGRAM_DIR) + L"/";
        if (!TheCommonDb().Open((std::filesystem::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "CommonDb.db").string().c_str()))
            return 1;
        TheCommonDb().currentTable = L"objects";
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = kilobytesOf("VmRSS:");
    bool done = false;
    if (who == "ours") {
        TovraDoc doc{kWithModels};
        done = doc.OnOpenDocument(Utf8ToWide(file)) && doc.OnSaveDocument(Utf8ToWide(copy));
    } else {
        xmlDocPtr xml = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
        done = xml && xmlSaveFormatFileEnc(copy.c_str(), xml, "UTF-8", 1) >= 0;
        xmlFreeDoc(xml);
    }
    const long long peak = kilobytesOf("VmHWM:");
    if (!done || before < 0 || peak < before)
        return 1;
    std::printf("%lld\n", (peak - before) * 1024);
    return 0;
}

std::string readBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Syncs the written file temp, renames it over target and syncs the folder.
bool durableReplace(const std::string& temp, const std::string& target)
{
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    ::fsync(dir);
    ::close(dir);
    return true;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Loads the project at path and saves it to a copy, then reads and writes the same file with
// libxml2, round after round; items is the number of placed items the first sub-project must hold.
void loadSaveAgainstLibxml2(benchmark::State& state, const std::wstring& path, int items, const std::string& keepName,
                            bool memory = false)
{
    const std::string file = WideToUtf8(path);
    const std::wstring target = path + L".copy.tovra";
    const std::string refTarget = file + ".ref.xml";
    const std::string refTemp = refTarget + ".tmp";
    double durable = 0;
    double ours = 0, reference = 0, opening = 0, saving_ = 0, closing_ = 0;
    std::chrono::steady_clock::time_point closingStart;
    std::string firstSave;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            TovraDoc doc{kWithModels};
            const bool loaded = doc.OnOpenDocument(path) && !doc.subProjects.empty() &&
                                static_cast<int>(doc.subProjects[0]->items.size()) == items;
            const auto saving = std::chrono::steady_clock::now();
            opening += std::chrono::duration<double>(saving - start).count();
            if (!loaded || !doc.OnSaveDocument(target)) {
                state.SkipWithError("the project did not load and save whole");
                break;
            }
            const auto closing = std::chrono::steady_clock::now();
            saving_ += std::chrono::duration<double>(closing - saving).count();
            closingStart = closing;
        }
        closing_ += seconds(closingStart);
        ours += seconds(start);
        // Every save of the project read gives the same bytes.
        std::string saved = readBytes(target);
        if (firstSave.empty())
            firstSave = std::move(saved);
        else if (saved != firstSave) {
            state.SkipWithError("two saves of the same project differ");
            break;
        }
        start = std::chrono::steady_clock::now();
        xmlDocPtr xml = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
        xmlSaveFormatFileEnc(refTemp.c_str(), xml, "UTF-8", 1);
        xmlFreeDoc(xml);
        reference += seconds(start);
        // What the program's save does beyond that: the file made durable, then put in place of the
        // old one and the folder synced, so that a power cut leaves the old file or the new one.
        start = std::chrono::steady_clock::now();
        if (!durableReplace(refTemp, refTarget)) {
            state.SkipWithError("the reference file could not be replaced");
            break;
        }
        durable += seconds(start);
    }
    // TOVRA_BENCH_KEEP names a folder that receives the project read and its save, to compare
    // them byte for byte with another build's.
    if (const char* keep = std::getenv("TOVRA_BENCH_KEEP")) {
        const std::filesystem::path to(keep);
        std::error_code ec;
        std::filesystem::create_directories(to, ec);
        std::filesystem::copy_file(std::filesystem::path(path), to / ("read-" + keepName + ".tovra"),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        std::ofstream(to / ("saved-" + keepName + ".tovra"), std::ios::binary) << firstSave;
    }
    if (memory && !state.error_occurred()) {
        // The peak memory of one load and save, and of libxml2's read and write of the same file.
        const long long oursPeak = peakGrowth("ours", file, WideToUtf8(target));
        const long long referencePeak = peakGrowth("libxml2", file, refTemp);
        if (oursPeak < 0 || referencePeak < 0) {
            state.SkipWithError("the peak memory could not be measured");
            return;
        }
        state.counters["kb_per_item"] = static_cast<double>(oursPeak) / 1024.0 / items;
        state.counters["libxml2_kb_per_item"] = static_cast<double>(referencePeak) / 1024.0 / items;
        state.counters["extra_kb_per_item"] = static_cast<double>(oursPeak - referencePeak) / 1024.0 / items;
    }
    state.counters["ratio"] = reference > 0 ? ours / reference : 0.0;
    // The same, against libxml2 followed by the durable replace every save of the program makes.
    state.counters["ratio_durable"] = reference + durable > 0 ? ours / (reference + durable) : 0.0;
    // Where the time goes: reading, writing, and freeing the project read.
    const double perRound = state.iterations() ? 1000.0 / static_cast<double>(state.iterations()) : 0.0;
    state.counters["open_ms"] = opening * perRound;
    state.counters["save_ms"] = saving_ * perRound;
    state.counters["close_ms"] = closing_ * perRound;
    state.counters["libxml2_ms"] = reference * perRound;
    // Cost per item at each size: linear when it stays flat from size to size; the reference's own
    // figure shows how much of a rise the memory of a larger file brings to any reader.
    state.counters["us_per_item"] = state.iterations() ? ours / state.iterations() / items * 1e6 : 0.0;
    state.counters["libxml2_us_per_item"] = state.iterations() ? reference / state.iterations() / items * 1e6 : 0.0;
}

void BM_LoadSaveAgainstLibxml2(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    loadSaveAgainstLibxml2(state, project(items).path, items, std::to_string(items));
}
BENCHMARK(BM_LoadSaveAgainstLibxml2)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Apply(benchspread::Spread3);

// Designs of the shipped catalogue's items (see the top of this file): 1,000 to 64,000 items, five
// repetitions each (the figures the load and save are judged by).
void loadSaveReal(benchmark::State& state, RealKind kind)
{
    const int wanted = static_cast<int>(state.range(0));
    BenchProject& design = realDesign(kind, wanted);
    if (design.path.empty()) {
        state.SkipWithError("the design of the shipped catalogue's items could not be made");
        return;
    }
    state.counters["items"] = design.items;
    state.counters["build_s"] = design.buildSeconds;
    loadSaveAgainstLibxml2(state, design.path, design.items, design.name, true);
}

void BM_LoadSaveRealChain(benchmark::State& state)
{
    loadSaveReal(state, RealKind::Chain);
}
BENCHMARK(BM_LoadSaveRealChain)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Apply(benchspread::Spread);

void BM_LoadSaveRealMixed(benchmark::State& state)
{
    loadSaveReal(state, RealKind::Mixed);
}
BENCHMARK(BM_LoadSaveRealMixed)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Apply(benchspread::Spread);

// The range check every run makes of a design's values before it calculates (document/project/
// InputRanges.h), on the real designs opened once: "check_us_per_item" and "share_of_open", the
// check's time over the open of the same design measured before it (target: at most 0.1; each of
// the tens of values of every item passes through it, so a check that costs more per value than
// reading it shows here first).
void rangeCheckReal(benchmark::State& state, RealKind kind)
{
    const int wanted = static_cast<int>(state.range(0));
    BenchProject& design = realDesign(kind, wanted);
    if (design.path.empty()) {
        state.SkipWithError("the design of the shipped catalogue's items could not be made");
        return;
    }
    TovraDoc doc{kWithModels};
    const auto opening = std::chrono::steady_clock::now();
    if (!doc.OnOpenDocument(design.path) || doc.subProjects.empty() ||
        static_cast<int>(doc.subProjects[0]->items.size()) != design.items) {
        state.SkipWithError("the design did not open whole");
        return;
    }
    const double open = seconds(opening);
    double checking = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::wstring error = FindInputRangeError(*doc.subProjects[0]);
        checking += seconds(start);
        if (!error.empty()) {
            state.SkipWithError("a value of the design was refused by its range");
            return;
        }
    }
    const double perRound = state.iterations() ? checking / static_cast<double>(state.iterations()) : 0.0;
    state.counters["items"] = design.items;
    state.counters["open_ms"] = open * 1000;
    state.counters["check_us_per_item"] = perRound / design.items * 1e6;
    state.counters["share_of_open"] = open > 0 ? perRound / open : 0.0;
}

void BM_RangeCheckRealChain(benchmark::State& state)
{
    rangeCheckReal(state, RealKind::Chain);
}
BENCHMARK(BM_RangeCheckRealChain)->Arg(1000)->Arg(16000)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Apply(benchspread::Spread3);

void BM_RangeCheckRealMixed(benchmark::State& state)
{
    rangeCheckReal(state, RealKind::Mixed);
}
BENCHMARK(BM_RangeCheckRealMixed)->Arg(1000)->Arg(16000)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Apply(benchspread::Spread3);

// --- "/cc" and the window program's open of a design as a user has it ----------------------------
// The chain and the mixed design written in the sample's form (RealDesign::sampleFormPath), run by
// the built program's "/cc" and opened by its window program as a user opens a file ("Tovra3D
// --open <file>", stopped once the design view has shown the whole design: TOVRA_STOP_AFTER=
// first-frame, app/StartupStop.h), each a process of its own started from a copy of the built
// program folder, beside xmllint reading the same file and writing it out (`xmllint --output
// <file>`), round after round. The window program draws on the virtual display this program runs
// under (it starts itself under xvfb-run when none is set). "ratio_cc" and "ratio_open" are their
// times over xmllint's (target: at most 2); "cc_kb_per_item" the run's peak resident memory above
// the program's bare start ("/cc" of a project that is not there) and "xmllint_kb_per_item"
// xmllint's peak above its own on an empty document, each per item, "cc_extra_kb_per_item" ours
// less xmllint's (target: at most 8); "open_kb_per_item" the open's growth of the peak per item
// from the same kind of design of a quarter of the size (the fixed part of opening a design, its
// models and what drawing it takes once, apart) and "xmllint_growth_kb_per_item" xmllint's over the
// same two files, "open_extra_kb_per_item" ours less xmllint's (target: at most 16);
// "open_over_empty_kb_per_item" the open's peak above the open of the same project without its
// items ("empty_open_ms", "empty_open_MB"), per item. The processes run with a home folder of their
// own (no settings, no other window program of the user), in a session message bus with the
// accessibility bus asked for once, as on a user's desktop ("session_bus" 1; 0 where dbus-daemon is
// missing, when the toolkit's search for a bus at every start is in the times). Two references
// show what no open can go under: "gl_window_ms", a program that only opens the display and a GL
// window and draws one frame, and "toolkit_window_ms", one that shows a window of the toolkit
// holding a GL canvas and draws its first frame ("ratio_gl_window", "ratio_toolkit_window": over
// xmllint's time).
// The designs are refused by the flue calculation (they hold no building, fuel nor appliance per
// chimney): "/cc" reads the project, prepares it, checks its values, writes the tables, the results
// file and the project, and leaves its dump and copy ("cc_status" 1).
// One size alone: --benchmark_filter='BM_RealDesignRuns/mixed/16000'.

#ifdef TOVRA3D_EXE
struct ProcessRun {
    int status = -1;
    double seconds = 0;
    long long peakKb = 0;
};

// A copy of the built program folder (the programs, the catalogue and models, the files beside
// them) with a home folder of its own for the processes started from it: made once.
struct BenchProgramFolder {
    BenchProgramFolder()
    {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("tovra-bench-program-" + std::to_string(rd()));
        const std::filesystem::path built(TOVRA_BUILT_PROGRAM_DIR);
        std::filesystem::create_directories(path / "home" / "run");
        std::filesystem::permissions(path / "home" / "run", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(TOVRA3D_EXE, path / "Tovra3D");
        // The calculation library the programs load from their own folder.
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(TOVRA3D_EXE).parent_path()))
            if (e.path().extension() == ".so")
                std::filesystem::copy_file(e.path(), path / e.path().filename());
#ifdef TOVRA3D_WINDOWS_EXE
        std::filesystem::copy_file(TOVRA3D_WINDOWS_EXE, path / std::filesystem::path(TOVRA3D_WINDOWS_EXE).filename());
#endif
        std::filesystem::copy(built / "Data", path / "Data", std::filesystem::copy_options::recursive);
        // Marked as the tests' own copy: only there does the program take the stop the opens are
        // timed with (TOVRA_STOP_AFTER).
        std::ofstream(path / kTestCopyMark) << "A program folder copied by the benchmarks for themselves.\n";
        for (const char* file : {"TOVRAPLU.INI", "Input_RISC.xml", "Input_RAFF.xml", "index.html", "index_eng.html"})
            if (std::filesystem::exists(built / file))
                std::filesystem::copy_file(built / file, path / file);
        const std::string home = (path / "home").string();
        environment = {"HOME=" + home,
                       "XDG_CONFIG_HOME=" + home + "/config",
                       "XDG_STATE_HOME=" + home + "/state",
                       "XDG_CACHE_HOME=" + home + "/cache",
                       "XDG_DATA_HOME=" + home + "/data",
                       "XDG_RUNTIME_DIR=" + home + "/run"};
        startSessionBus();
    }
    ~BenchProgramFolder()
    {
        if (busPid > 0)
            ::kill(busPid, SIGTERM);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // The message bus of a desktop session, which the toolkit asks at the window program's start
    // for the accessibility bus: a user's login session has both running. Without a session bus
    // the toolkit looks for a way to start one at every start, which no program on a desktop does.
    // Started once for the processes of this folder, with the accessibility bus asked for once, as
    // a login session starts them; the runs go without one where the bus program is missing.
    void startSessionBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out)
            return;
        char address[512] = {0}, pid[64] = {0};
        const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
        ::pclose(out);
        if (!read)
            return;
        std::string bus = address;
        while (!bus.empty() && (bus.back() == '\n' || bus.back() == '\r'))
            bus.pop_back();
        busPid = static_cast<pid_t>(std::atoi(pid));
        if (bus.empty() || busPid <= 0)
            return;
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        const std::string ask = "dbus-send --bus='" + bus +
                                "' --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress "
                                ">/dev/null 2>&1";
        sessionBus = true;
        accessibilityBus = std::system(ask.c_str()) == 0;
    }
    pid_t busPid = -1;
    bool sessionBus = false;
    bool accessibilityBus = false;
    std::string Program() const { return (path / "Tovra3D").string(); }
    std::filesystem::path path;
    std::vector<std::string> environment; // NAME=value, in place of this program's
};

BenchProgramFolder& benchProgramFolder()
{
    static BenchProgramFolder folder;
    return folder;
}

// Runs the program through bench_launch (bench/launch), which reports its peak memory, with this
// program's environment and the given entries (NAME=value) in place of those of the same names;
// ended after limitSeconds (status -1).
ProcessRun runProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                      int limitSeconds = 600)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const std::filesystem::path said = folder / ("tovra-bench-launch-" + tag);
    std::vector<std::string> copies{TOVRA_BENCH_LAUNCH, "--seconds", std::to_string(limitSeconds), "-"};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(),
                         [&](const std::string& own) { return own.rfind(name, 0) == 0; }))
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProcessRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string line = readBytes(said.wstring());
    if (std::sscanf(line.c_str(), "%d %lf %lld", &run.status, &run.seconds, &run.peakKb) != 3)
        run.status = -1;
    std::error_code ec;
    std::filesystem::remove(said, ec);
    return run;
}

// The window program's open of file up to its first frame.
ProcessRun windowOpen(const std::filesystem::path& file)
{
    BenchProgramFolder& folder = benchProgramFolder();
    std::vector<std::string> environment = folder.environment;
    environment.push_back("TOVRA_STOP_AFTER=first-frame");
    ProcessRun run = runProcess({folder.Program(), "--open", file.string()}, environment, 300);
    // Stopped where asked: the open is what was timed.
    if (run.status == kExitStoppedForMeasure)
        run.status = 0;
    return run;
}

// The smallest of n process runs (time and peak); status -1 when one did not end normally.
ProcessRun leastOf(int n, const std::function<ProcessRun()>& start)
{
    ProcessRun least;
    for (int i = 0; i < n; ++i) {
        const ProcessRun run = start();
        if (run.status < 0)
            return run;
        least.status = run.status;
        least.seconds = i == 0 ? run.seconds : std::min(least.seconds, run.seconds);
        least.peakKb = i == 0 ? run.peakKb : std::min(least.peakKb, run.peakKb);
    }
    return least;
}

void realDesignRuns(benchmark::State& state, RealKind kind)
{
    const int wanted = static_cast<int>(state.range(0));
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display for the window program");
        return;
    }
    // The design of a quarter of the size first (its items' growth of the peak is what the larger
    // one adds to it), then the design itself.
    std::random_device rd;
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("tovra-bench-runs-" + std::to_string(rd()));
    std::filesystem::create_directories(work);
    int quarterItems = 0;
    {
        const RealDesign& quarter = static_cast<RealDesign&>(realDesign(kind, wanted / 4));
        if (quarter.sampleFormPath.empty()) {
            state.SkipWithError("the design of the shipped catalogue's items could not be made in the sample's form");
            return;
        }
        std::filesystem::copy_file(std::filesystem::path(WideToUtf8(quarter.sampleFormPath)), work / "quarter.tovra");
        quarterItems = quarter.items;
    }
    BenchProject& design = realDesign(kind, wanted);
    const std::wstring sampleForm = static_cast<RealDesign&>(design).sampleFormPath;
    const std::wstring emptyForm = static_cast<RealDesign&>(design).emptyFormPath;
    if (sampleForm.empty() || emptyForm.empty() || design.items <= quarterItems) {
        state.SkipWithError("the design of the shipped catalogue's items could not be made in the sample's form");
        return;
    }
    const std::filesystem::path source(WideToUtf8(sampleForm));
    BenchProgramFolder& folder = benchProgramFolder();
    const std::string program = folder.Program();
    // The bare starts: the program's "/cc" of a project that is not there (its start-up, the run's
    // heap taken at once among it, and its end), xmllint on an empty document, and the window
    // program's open of the project without its items; and xmllint and the open on the design of a
    // quarter of the size.
    {
        std::ofstream(work / "empty.xml") << "<?xml version=\"1.0\"?>\n<r/>\n";
    }
    std::filesystem::copy_file(std::filesystem::path(WideToUtf8(emptyForm)), work / "empty.tovra");
    const auto xmllint = [&](const std::filesystem::path& file) {
        return runProcess({"/usr/bin/xmllint", "--output", (work / "xmllint-out.xml").string(), file.string()});
    };
    const ProcessRun bare = leastOf(3, [&] {
        return runProcess({program, "/cc", (work / "missing.tovra").string()}, folder.environment);
    });
    const ProcessRun xmllintEmpty = leastOf(3, [&] { return xmllint(work / "empty.xml"); });
    const ProcessRun emptyOpen = leastOf(3, [&] { return windowOpen(work / "empty.tovra"); });
#ifdef TOVRA_BENCH_GL_WINDOW
    // What any window program drawing through this GL, and one of this toolkit, takes to its first
    // frame, started as the open is.
    const ProcessRun glWindow = leastOf(3, [&] { return runProcess({TOVRA_BENCH_GL_WINDOW}, folder.environment); });
    const ProcessRun toolkitWindow =
        leastOf(3, [&] { return runProcess({TOVRA_BENCH_TOOLKIT_WINDOW}, folder.environment); });
#endif
    const ProcessRun xmllintQuarter = leastOf(3, [&] { return xmllint(work / "quarter.tovra"); });
    const ProcessRun quarterOpen = leastOf(3, [&] { return windowOpen(work / "quarter.tovra"); });
    if (bare.status < 0 || xmllintEmpty.status != 0 || emptyOpen.status != 0 || xmllintQuarter.status != 0 ||
        quarterOpen.status != 0) {
        state.SkipWithError("a bare start, xmllint or the open of the smaller designs did not end normally");
        return;
    }
    double ccSeconds = 0, openSeconds = 0, xmllintSeconds = 0;
    long long ccPeak = 0, xmllintPeak = 0, openPeak = 0;
    int ccStatus = -1, rounds = 0;
    const std::filesystem::path project = work / "design.tovra";
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& e : std::filesystem::directory_iterator(work))
            if (e.path().extension() != ".xml" && e.path().filename() != "empty.tovra" &&
                e.path().filename() != "quarter.tovra")
                std::filesystem::remove_all(e.path());
        std::filesystem::copy_file(source, project);
        state.ResumeTiming();
        const ProcessRun reference = xmllint(project);
        const ProcessRun cc = runProcess({program, "/cc", project.string()}, folder.environment);
        state.PauseTiming();
        // The run rewrote the project (its tables): the open reads the design as made.
        std::filesystem::copy_file(source, project, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        const ProcessRun open = windowOpen(project);
        if (reference.status != 0 || cc.status < 0 || open.status != 0) {
            state.SkipWithError("xmllint, the run or the open did not end normally");
            return;
        }
        ++rounds;
        xmllintSeconds += reference.seconds;
        ccSeconds += cc.seconds;
        openSeconds += open.seconds;
        xmllintPeak = std::max(xmllintPeak, reference.peakKb);
        ccPeak = std::max(ccPeak, cc.peakKb);
        openPeak = std::max(openPeak, open.peakKb);
        ccStatus = cc.status;
    }
    const double items = design.items;
    state.counters["items"] = items;
    state.counters["cc_status"] = ccStatus;
    state.counters["ratio_cc"] = xmllintSeconds > 0 ? ccSeconds / xmllintSeconds : 0.0;
    // The same, each process less its own bare start (the program's start-up is the same for a
    // project of any size: it dominates the smallest designs).
    const double ccNet = ccSeconds - rounds * bare.seconds, xmllintNet = xmllintSeconds - rounds * xmllintEmpty.seconds;
    state.counters["ratio_cc_net"] = xmllintNet > 0 ? ccNet / xmllintNet : 0.0;
    state.counters["start_ms"] = bare.seconds * 1000;
    state.counters["ratio_open"] = xmllintSeconds > 0 ? openSeconds / xmllintSeconds : 0.0;
    state.counters["cc_ms"] = rounds ? ccSeconds / rounds * 1000 : 0.0;
    state.counters["open_ms"] = rounds ? openSeconds / rounds * 1000 : 0.0;
    state.counters["empty_open_ms"] = emptyOpen.seconds * 1000;
#ifdef TOVRA_BENCH_GL_WINDOW
    // The least of three starts of a program that only shows a GL window and draws one frame
    // ("gl_window_ms": the display, the GL and its driver; "toolkit_window_ms": the same through
    // the toolkit, one window holding one GL canvas), each over the xmllint rounds' mean: an open
    // cannot come under these ratios; -1 when the program did not end normally.
    const double xmllintMean = rounds ? xmllintSeconds / rounds : 0.0;
    state.counters["gl_window_ms"] = glWindow.status == 0 ? glWindow.seconds * 1000 : -1;
    state.counters["toolkit_window_ms"] = toolkitWindow.status == 0 ? toolkitWindow.seconds * 1000 : -1;
    state.counters["ratio_gl_window"] = glWindow.status == 0 && xmllintMean > 0 ? glWindow.seconds / xmllintMean : -1;
    state.counters["ratio_toolkit_window"] =
        toolkitWindow.status == 0 && xmllintMean > 0 ? toolkitWindow.seconds / xmllintMean : -1;
#endif
    // 1 when the window program ran in a desktop session's bus with its accessibility bus.
    state.counters["session_bus"] = benchProgramFolder().sessionBus && benchProgramFolder().accessibilityBus ? 1 : 0;
    state.counters["xmllint_ms"] = rounds ? xmllintSeconds / rounds * 1000 : 0.0;
    const double xmllintKb = static_cast<double>(xmllintPeak - xmllintEmpty.peakKb) / items;
    const double ccKb = static_cast<double>(ccPeak - bare.peakKb) / items;
    state.counters["xmllint_kb_per_item"] = xmllintKb;
    state.counters["cc_kb_per_item"] = ccKb;
    state.counters["cc_extra_kb_per_item"] = ccKb - xmllintKb;
    // The open's growth of the peak per item from the design of a quarter of the size to this one,
    // against xmllint's over the same designs.
    const double added = items - quarterItems;
    const double openKb = static_cast<double>(openPeak - quarterOpen.peakKb) / added;
    const double xmllintGrowthKb = static_cast<double>(xmllintPeak - xmllintQuarter.peakKb) / added;
    state.counters["open_kb_per_item"] = openKb;
    state.counters["xmllint_growth_kb_per_item"] = xmllintGrowthKb;
    state.counters["open_extra_kb_per_item"] = openKb - xmllintGrowthKb;
    state.counters["open_over_empty_kb_per_item"] = static_cast<double>(openPeak - emptyOpen.peakKb) / items;
    state.counters["cc_peak_MB"] = static_cast<double>(ccPeak) / 1024.0;
    state.counters["open_peak_MB"] = static_cast<double>(openPeak) / 1024.0;
    state.counters["empty_open_MB"] = static_cast<double>(emptyOpen.peakKb) / 1024.0;
    state.counters["xmllint_peak_MB"] = static_cast<double>(xmllintPeak) / 1024.0;
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
}

void BM_RealDesignRuns_chain(benchmark::State& state)
{
    realDesignRuns(state, RealKind::Chain);
}
void BM_RealDesignRuns_mixed(benchmark::State& state)
{
    realDesignRuns(state, RealKind::Mixed);
}
// Five rounds each, three at 64,000 items (a round takes about a minute there).
BENCHMARK(BM_RealDesignRuns_chain)->Name("BM_RealDesignRuns/chain")->Arg(1000)->Arg(4000)->Arg(16000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Apply(benchspread::Spread);
BENCHMARK(BM_RealDesignRuns_chain)->Name("BM_RealDesignRuns/chain")->Arg(64000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Apply(benchspread::Spread3);
BENCHMARK(BM_RealDesignRuns_mixed)->Name("BM_RealDesignRuns/mixed")->Arg(1000)->Arg(4000)->Arg(16000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Apply(benchspread::Spread);
BENCHMARK(BM_RealDesignRuns_mixed)->Name("BM_RealDesignRuns/mixed")->Arg(64000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Apply(benchspread::Spread3);
#endif

// The shipped sample (the flue project of the unattended runs) against the catalogue built from
// the shipped data, in a temporary folder.
void BM_LoadSaveSample(benchmark::State& state)
{
    currentProject().reset(); // the generated projects' catalogue is closed first
    std::setlocale(LC_ALL, "C");
    std::random_device rd;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tovra-bench-sample-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path sample = folder / "FlueSystemFull.tovra";
    std::filesystem::copy_file(std::filesystem::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra", sample);
    AppFolder() = Utf8ToWide(TOVRA_BUILT_PROGRAM_DIR) + L"/";
    if (!TheCommonDb().Open((std::filesystem::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "CommonDb.db").string().c_str()))
        state.SkipWithError("the built catalogue cannot be opened");
    else
        loadSaveAgainstLibxml2(state, sample.wstring(), 7, "sample");
    TheCommonDb().Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LoadSaveSample)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Apply(benchspread::Spread);

void BM_LoadLargeProject(benchmark::State& state)
{
    const std::wstring path = project(1000).path;
    for (auto _ : state) {
        TovraDoc doc{kWithModels};
        const bool ok = doc.OnOpenDocument(path);
        if (!ok || doc.subProjects.empty() || doc.subProjects[0]->items.size() != 1000u)
            state.SkipWithError("the generated project did not load whole");
        benchmark::DoNotOptimize(doc.subProjects.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadLargeProject)->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

void BM_SaveLargeProject(benchmark::State& state)
{
    TovraDoc doc{kWithModels};
    if (!doc.OnOpenDocument(project(1000).path))
        state.SkipWithError("the generated project did not load");
    const std::wstring target = project(1000).path + L".copy.tovra";
    for (auto _ : state) {
        if (!doc.OnSaveDocument(target))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--peak") == 0)
        return measurePeak(argv[2], argv[3], argv[4]);
    // The window program draws on a virtual display: started again under xvfb-run when none is set.
    if (!std::getenv("DISPLAY") && !std::getenv("TOVRA_BENCH_NO_XVFB")) {
        setenv("TOVRA_BENCH_NO_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1600x1200x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "bench_document: no display and no xvfb-run: the window program's open is left out\n");
    }
    return benchmain::Run(argc, argv);
}
