// The curves of the shipped catalogue name their units in their columns' titles (kg/s and Pa,
// degrees and a pure number): the import converts each value from its unit, and as these units
// are the program's own the catalogue built keeps every curve exactly as the workbook writes it.

#include "TestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{

TEST(ShippedCurves, TheCatalogueKeepsEveryCurveAsTheWorkbookWritesIt)
{
    testsupport::TempAppFolder app;
    std::filesystem::copy_file(std::filesystem::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "CommonDb.db",
                               app.path() / "CommonDb.db");
    CommonDb db;
    ASSERT_TRUE(db.Open((app.path() / "CommonDb.db").string().c_str()));
    Worksheets sheets;
    const std::filesystem::path workbook =
        std::filesystem::path(TOVRA_SOURCE_DIR) / "Data" / "Manufacturers" / "Fumaria Nord" / "DbObjects.xml";
    ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, workbook.wstring()));
    const std::map<std::wstring, std::wstring> titles = {{L"P_Q", L"P_Q [kg/s,Pa]"},
                                                         {L"PRESSURE_DROP", L"PRESSURE_DROP [kg/s,Pa]"},
                                                         {L"IAM_TRAN", L"IAM_TRAN [deg,-]"},
                                                         {L"IAM_LONG", L"IAM_LONG [deg,-]"},
                                                         {L"S_PD", L"S_PD [kg/s,Pa]"}};
    std::map<std::wstring, int> compared;
    for (const auto& sheet : sheets)
        for (int c = 0; c < sheet->columnCount; ++c) {
            const std::wstring field = sheet->columnNames[static_cast<size_t>(c)];
            const std::wstring name = field.substr(0, field.find(L' '));
            if (titles.count(name) == 0)
                continue;
            EXPECT_EQ(field, titles.at(name)) << WideToUtf8(sheet->name);
            for (int r = 0; r < sheet->rowCount; ++r) {
                const std::wstring item = sheet->Cell(r, 0), written = sheet->Cell(r, c);
                if (written.empty())
                    continue;
                DbResult stored(&db);
                ASSERT_TRUE(stored.QueryBound(L"SELECT varvalue FROM objects WHERE varname=? AND objid IN (SELECT "
                                              L"objid FROM objects WHERE varname='NAME' AND varvalue=?)",
                                              {name, item}));
                ASSERT_EQ(stored.rowCount, 1) << WideToUtf8(item);
                EXPECT_EQ(stored.GetValue(0), written) << WideToUtf8(item) << " " << WideToUtf8(name);
                ++compared[name];
            }
        }
    FreeWorksheets(sheets);
    db.Close();
    // The pump groups' two curves, the three collectors' three curves each, the four stores'.
    EXPECT_EQ(compared, (std::map<std::wstring, int>{
                            {L"IAM_LONG", 3}, {L"IAM_TRAN", 3}, {L"PRESSURE_DROP", 3}, {L"P_Q", 2}, {L"S_PD", 4}}));
}

} // namespace
