#include "core/Globals.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(ModuleBits, ExactKeysOnly)
{
    EXPECT_EQ(GetModuleBit(L"solar"), 0x200);
    EXPECT_EQ(GetModuleBit(L"pyr-x"), 0x800);
    EXPECT_EQ(GetModuleBit(L"veltar"), 0x100);
    EXPECT_EQ(GetModuleBit(L"solar-v"), 0x400);
    EXPECT_EQ(GetModuleBit(L"tar-q"), 0x1000);
    EXPECT_EQ(GetModuleBit(L"zin-do"), 0x2000);
    EXPECT_EQ(GetModuleBit(L"plant"), 128);
    EXPECT_EQ(GetModuleBit(L"sim"), 128);
    EXPECT_EQ(GetModuleBit(L"equation"), 128);
    EXPECT_EQ(GetModuleBit(L"Solar"), 0);  // case matters
    EXPECT_EQ(GetModuleBit(L""), 0);
}

TEST(ProcessTables, CalendarNames)
{
    EXPECT_EQ(MonthNames()[0], L"gennaio");
    EXPECT_EQ(MonthNames()[11], L"dicembre");
    EXPECT_EQ(WeekdayNames()[0], L"lunedi");
    EXPECT_EQ(WeekdayNames()[6], L"domenica");
    EXPECT_EQ(ShortMonthNames()[4], L"Mag");
}

TEST(ProcessTables, AppFolderIsTheExecutablesFolder)
{
    const std::wstring saved = AppFolder();
    InitAppFolder();
    ASSERT_FALSE(AppFolder().empty());
    EXPECT_EQ(AppFolder().back(), L'/');
    EXPECT_NE(AppFolder().find(L"core/"), std::wstring::npos);  // the test program's own folder
    AppFolder() = saved;
}

// The language table keeps only the ids that have a text; it must read as the vector of texts it
// stands for after any sequence of the changes the program and its tests make.
TEST(LanguageTableReading, ReadsAsTheVectorOfTextsAfterEveryChange)
{
    LanguageTable table;
    std::vector<std::wstring> texts;
    const auto sameTexts = [&](int step) {
        ASSERT_EQ(table.size(), texts.size()) << "step " << step;
        ASSERT_EQ(table.empty(), texts.empty()) << "step " << step;
        const LanguageTable& reading = table;
        for (size_t id = 0; id < texts.size() + 3; ++id)
            ASSERT_EQ(reading[id], id < texts.size() ? texts[id] : std::wstring()) << "step " << step << " id " << id;
        ASSERT_TRUE(table == texts) << "step " << step;
        ASSERT_EQ(static_cast<std::vector<std::wstring>>(table), texts) << "step " << step;
    };
    std::mt19937 random(51);
    for (int step = 0; step < 2000; ++step) {
        const int kind = static_cast<int>(random() % 20);
        const size_t id = random() % 60;
        const std::wstring text = random() % 4 == 0 ? std::wstring() : L"text " + std::to_wstring(random() % 1000);
        if (kind < 12) { // a text written, within the table or past its end
            if (id >= texts.size())
                texts.resize(id + 1);
            texts[id] = text;
            table[id] = text;
        } else if (kind < 16) {
            texts.resize(id);
            table.resize(id);
        } else if (kind == 16) {
            texts.assign(id, text);
            table.assign(id, text);
        } else if (kind == 17) {
            texts.clear();
            table.clear();
        } else if (kind == 18) { // a saved table put back
            const std::vector<std::wstring> saved = table;
            table = std::vector<std::wstring>{L"other"};
            table = saved;
        } else {
            table = {L"zero", L"", text};
            texts = {L"zero", L"", text};
        }
        sameTexts(step);
    }
}
