#include "core/Globals.h"

#include <gtest/gtest.h>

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
