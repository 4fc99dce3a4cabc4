// The shipped report templates meet the byte rules of the report writer: each ends with the "}"
// that the writer drops, holds the "{\info" group where later templates are cut, shares its set's
// header, closes every placeholder, and (when written with trimEnd) ends with "\par }}".

#include "RtfTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace
{

namespace fs = std::filesystem;

// Templates that the writers copy without trimEnd; every other offer template is trimmed.
bool writtenWithoutTrim(const fs::path& file)
{
    const std::string set = file.parent_path().parent_path().filename().string();
    const std::string name = file.filename().string();
    return set == "Relaz_Calc" || name == "CloseOffer.rtf" || name == "OfferSol.rtf" || name == "closeSol.rtf" ||
           name == "OfferMat.rtf" || name == "closeMat.rtf" || name == "OfferGen.rtf" || name == "closeGen.rtf" ||
           (name == "PrjRef.rtf" && set != "Relaz_Offer");
}

std::vector<fs::path> shippedTemplates()
{
    std::vector<fs::path> files;
    for (const char* root : {"Data/Relaz_Calc", "Data/Relaz_Offer", "Data/Offerta"}) {
        const fs::path dir = fs::path(TOVRA_SOURCE_DIR) / root;
        if (!fs::exists(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".rtf")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RtfShippedTemplates, EveryTemplateMeetsTheByteRules)
{
    const std::vector<fs::path> files = shippedTemplates();
    ASSERT_GE(files.size(), 30u);
    std::map<fs::path, std::string> headers;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = testsupport::TempAppFolder::read(file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), '}');
        for (unsigned char c : bytes)
            ASSERT_LT(c, 0x80) << "8-bit characters are written as \\'hh escapes";
        const size_t info = bytes.find("{\\info");
        ASSERT_NE(info, std::string::npos);
        const auto [it, fresh] = headers.emplace(file.parent_path(), bytes.substr(0, info));
        if (!fresh) {
            EXPECT_EQ(bytes.substr(0, info), it->second) << "all templates of a set share the first one's header";
        }
        size_t opened = 0, closed = 0;
        for (size_t p = bytes.find("%$"); p != std::string::npos; p = bytes.find("%$", p + 2))
            ++opened;
        for (size_t p = bytes.find("$%"); p != std::string::npos; p = bytes.find("$%", p + 2))
            ++closed;
        EXPECT_EQ(opened, closed);
        EXPECT_GE(bytes.size() - bytes.rfind("$%"), 3u) << "no placeholder may end the template";
        if (!writtenWithoutTrim(file)) {
            EXPECT_EQ(bytes.substr(bytes.size() - 7), "\\par }}");
        }
        const rtftest::RtfDocument doc = rtftest::ParseRtf(bytes);
        EXPECT_TRUE(doc.ok) << doc.error;
    }
}

TEST(RtfShippedTemplates, EveryOfferLayoutAndCalculationSetIsComplete)
{
    const fs::path data = fs::path(TOVRA_SOURCE_DIR) / "Data";
    for (const char* layout : {"OfferDX", "OfferSX", "Offer"})
        for (const char* name : {"PrjRef.rtf", "row.rtf", "CloseOffer.rtf", "PrjRef2D.rtf", "row2D.rtf",
                                 "PrjRef2DAcc.rtf", "row2DAcc.rtf"})
            EXPECT_TRUE(fs::exists(data / "Relaz_Offer" / layout / name)) << layout << "/" << name;
    for (const char* set : {"Solare", "Fumi", "Zindo", "Simulazione", "Veltar"})
        for (const char* name : {"PrjRef.rtf", "ResultCalc.rtf"})
            EXPECT_TRUE(fs::exists(data / "Relaz_Calc" / set / name)) << set << "/" << name;
}

// The placeholders of a template, in order.
std::vector<std::string> placeholders(const std::string& bytes)
{
    std::vector<std::string> names;
    for (size_t p = bytes.find("%$"); p != std::string::npos; p = bytes.find("%$", p + 2)) {
        const size_t end = bytes.find("$%", p + 2);
        if (end == std::string::npos)
            break;
        names.push_back(bytes.substr(p + 2, end - p - 2));
        p = end;
    }
    return names;
}

// Every calculation set speaks both languages of the program: its English sub-folder holds the same
// templates, each naming the same fields in the same order, so a report in English says all that
// the Italian one says.
TEST(RtfShippedTemplates, EveryCalculationSetHasItsEnglishVersion)
{
    const fs::path sets = fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Calc";
    int checked = 0;
    for (const auto& set : fs::directory_iterator(sets)) {
        if (!set.is_directory())
            continue;
        SCOPED_TRACE(set.path().filename().string());
        for (const auto& entry : fs::directory_iterator(set.path())) {
            if (!entry.is_regular_file() || entry.path().extension() != ".rtf")
                continue;
            const fs::path english = set.path() / "eng" / entry.path().filename();
            ASSERT_TRUE(fs::exists(english)) << english;
            EXPECT_EQ(placeholders(testsupport::TempAppFolder::read(english)),
                      placeholders(testsupport::TempAppFolder::read(entry.path())))
                << entry.path().filename();
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);
}

} // namespace
