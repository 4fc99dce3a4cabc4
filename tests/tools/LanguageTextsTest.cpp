// Every language text the program asks for by its name (txt::Ready) or a literal id has its words in the catalogue the
// build made from the repository's Data/: a text added to the code without its row in
// DbLanguages.xml shows as an empty heading, verdict or message.

#include "catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// The numbers of the text names in the headers the build wrote from the workbook (one a text).
std::map<std::string, int> textNumbers()
{
    static const std::regex kName(R"re(inline constexpr int (\w+) = (\d+);)re");
    std::map<std::string, int> numbers;
    for (const auto& file : fs::directory_iterator(TOVRA_TEXT_HEADERS)) {
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string header = text.str();
        for (std::sregex_iterator m(header.begin(), header.end(), kName), end; m != end; ++m)
            numbers[(*m)[1].str()] = std::stoi((*m)[2].str());
    }
    return numbers;
}

// Ids the program's own sources (not the tests, not build folders) ask for: by name (txt::Name), with
// a literal number (GetLanguageString(N), ShowErrorById(N, ...)) and texts written as L"#N". Each id
// maps to the first file that uses it, for the failure message.
std::map<int, std::string> languageIdsUsedBySources(const fs::path& root)
{
    static const std::map<std::string, int> kNumbers = textNumbers();
    static const std::regex kUses(
        R"re(GetLanguageString\(\s*(\d+)\s*\)|ShowErrorById\(\s*(\d+)|L"#(\d{1,5})"|\btxt::(\w+))re");
    std::map<int, std::string> ids;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name.starts_with(".") || name.starts_with("build") || name == "tests" || name == "Data")
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), kUses), end; m != end; ++m) {
            for (size_t g = 1; g <= 3; ++g) {
                if ((*m)[g].matched)
                    ids.emplace(std::stoi((*m)[g].str()), fs::relative(it->path(), root).string());
            }
            // A name the header does not hold does not compile; it is counted as text 0 (no text).
            if ((*m)[4].matched) {
                const auto number = kNumbers.find((*m)[4].str());
                ids.emplace(number == kNumbers.end() ? 0 : number->second, fs::relative(it->path(), root).string());
            }
        }
    }
    return ids;
}

TEST(BuiltCatalogueLanguageTest, EveryTextTheSourcesUseByIdHasItalianAndEnglishWords)
{
    ASSERT_TRUE(fs::exists(TOVRA_BUILT_CATALOGUE)) << "build the target catalogue_data first";
    const std::map<int, std::string> used = languageIdsUsedBySources(TOVRA_SOURCE_DIR);
    // The scan must see the program's texts, or the test proves nothing.
    ASSERT_GT(used.size(), 20u);
    ASSERT_TRUE(used.count(1253)) << "the scan missed reports/batch";

    BatchMode = true;
    ASSERT_TRUE(TheCommonDb().Open(TOVRA_BUILT_CATALOGUE));
    std::map<int, std::pair<std::wstring, std::wstring>> texts;
    {
        DbResult r(&TheCommonDb());
        ASSERT_TRUE(r.QueryText(L"SELECT id, ita, eng FROM language"));
        for (int row = 0; row < r.rowCount; ++row) {
            const size_t at = static_cast<size_t>(row * r.columnCount);
            texts[std::stoi(r.values[at])] = {r.values[at + 1], r.values[at + 2]};
        }
    }
    TheCommonDb().Close();

    std::string missing;
    for (const auto& [id, file] : used) {
        const auto found = texts.find(id);
        if (found == texts.end() || Trim(found->second.first).empty())
            missing += "\n  " + std::to_string(id) + " (ita) used in " + file;
        else if (Trim(found->second.second).empty())
            missing += "\n  " + std::to_string(id) + " (eng) used in " + file;
    }
    EXPECT_TRUE(missing.empty()) << "language texts without words in Data/DbLanguages.xml:" << missing;
}

// Texts the window layer reaches through named constants, which the scan above cannot see: each
// has words in both languages, with the placeholders the program fills in.
TEST(BuiltCatalogueLanguageTest, TextsOfTheDrawingCommandsHaveTheirPlaceholders)
{
    struct Case {
        int id;
        int strings; // "%s" the program fills
    };
    const Case cases[] = {
        {213, 0},   // DXF export done
        {214, 0},   // DXF export failed
        {1528, 0},  // folder browser title
        {1532, 1},  // use the last folder (the folder)
        {1737, 0},  // flue design without a 2-D drawing
        {10129, 0}, // duct development written with a warning
    };
    ASSERT_TRUE(fs::exists(TOVRA_BUILT_CATALOGUE)) << "build the target catalogue_data first";
    BatchMode = true;
    ASSERT_TRUE(TheCommonDb().Open(TOVRA_BUILT_CATALOGUE));
    for (const Case& c : cases) {
        DbResult r(&TheCommonDb());
        ASSERT_TRUE(r.QueryBound(L"SELECT ita, eng FROM language WHERE id = ?", {std::to_wstring(c.id)}));
        ASSERT_EQ(r.rowCount, 1) << c.id;
        for (int column = 0; column < 2; ++column) {
            const std::wstring text = r.values[static_cast<size_t>(column)];
            EXPECT_FALSE(Trim(text).empty()) << c.id << " column " << column;
            int strings = 0, others = 0;
            for (size_t at = text.find(L'%'); at != std::wstring::npos; at = text.find(L'%', at + 2))
                (at + 1 < text.size() && text[at + 1] == L's' ? strings : others) += 1;
            EXPECT_EQ(strings, c.strings) << c.id << " column " << column;
            EXPECT_EQ(others, 0) << c.id << " column " << column;
        }
    }
    TheCommonDb().Close();
}

} // namespace
