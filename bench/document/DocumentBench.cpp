// Load and save of a large generated project (250 to 64,000 items): one sub-project with N placed
// items (a chain of flue pipes joined end to end after a boiler) against a small catalogue in a
// temporary folder. The reference, interleaved round by round, is libxml2 reading and writing the
// same file; "ratio" is the project's load + save over that (target: at most 2 at every size;
// "ratio_durable" over libxml2 followed by the sync, rename and folder sync that make every save
// of the program durable), and the cost per item should not grow with N.

#include "catalogue/CatalogTables.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace
{

class LargeProject
{
  public:
    explicit LargeProject(int kItems)
    {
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

        TovraDoc doc;
        doc.OnNewDocument();
        doc.info.description = L"Large project";
        doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"Bench");
        SolarDoc* sub = doc.currentSubDoc;
        for (int i = 0; i < 40; ++i)
            sub->projectVars.Set(FormatText(L"VAR_%d", i), FormatText(L"%d.5", i));
        SolarObject* previous = sub->AddSolarObject(query(L"Boiler"), L"Boiler");
        for (int i = 1; i < kItems; ++i) {
            SolarObject* pipe = sub->AddSolarObject(query(L"Pipe"), L"Pipe");
            if (!previous || !pipe)
                return; // the loads below report the missing project
            pipe->varsDbObj.Set(L"LENGTH", FormatText(L"%d", i));
            Connection* outlet = &previous->object->connections[previous->object->connections.size() - 1];
            Connection::Connect(&pipe->object->connections[0], outlet);
            previous = pipe;
        }
        path = (m_folder / "large.tovra").wstring();
        items = kItems;
        doc.OnSaveDocument(path);
    }
    ~LargeProject()
    {
        TheCommonDb().Close();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::wstring path;
    int items = 0;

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

// One generated project per size, kept for the whole run (the catalogue connection is process-wide,
// so only the newest project's catalogue stays open).
std::unique_ptr<LargeProject>& currentProject()
{
    // The catalogue connection is made first, so it is destroyed after the project that closes it.
    TheCommonDb();
    static std::unique_ptr<LargeProject> current;
    return current;
}

LargeProject& project(int items)
{
    std::unique_ptr<LargeProject>& current = currentProject();
    if (!current || current->items != items) {
        current.reset(); // closes the catalogue of the previous size first
        current = std::make_unique<LargeProject>(items);
    }
    return *current;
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
void loadSaveAgainstLibxml2(benchmark::State& state, const std::wstring& path, int items, const std::string& keepName)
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
            TovraDoc doc;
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
BENCHMARK(BM_LoadSaveAgainstLibxml2)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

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
BENCHMARK(BM_LoadSaveSample)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_LoadLargeProject(benchmark::State& state)
{
    const std::wstring path = project(1000).path;
    for (auto _ : state) {
        TovraDoc doc;
        const bool ok = doc.OnOpenDocument(path);
        if (!ok || doc.subProjects.empty() || doc.subProjects[0]->items.size() != 1000u)
            state.SkipWithError("the generated project did not load whole");
        benchmark::DoNotOptimize(doc.subProjects.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadLargeProject)->Unit(benchmark::kMillisecond);

void BM_SaveLargeProject(benchmark::State& state)
{
    TovraDoc doc;
    if (!doc.OnOpenDocument(project(1000).path))
        state.SkipWithError("the generated project did not load");
    const std::wstring target = project(1000).path + L".copy.tovra";
    for (auto _ : state) {
        if (!doc.OnSaveDocument(target))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond);

} // namespace
