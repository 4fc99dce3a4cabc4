#pragma once
// A sub-project with placed objects and made-up case results, result grids loaded from small
// layouts written by the test, and the language texts the fills show: what the result fills are
// tested on without a window.

#include "calcui/results/model/CalcResultModel.h"

#include "TestSupport.h"
#include "calc/drivers/DriverFrame.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "solar/SolarDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace resultstest
{

using Fields = std::vector<std::pair<std::wstring, std::wstring>>;

inline Vars MakeVars(const Fields& fields)
{
    Vars v;
    for (const auto& [name, value] : fields)
        v.Set(name, value);
    return v;
}

// The text of a language id as the tests install it: "T<id>".
inline std::wstring T(int id)
{
    return L"T" + std::to_wstring(id);
}

class ResultsFixture : public ::testing::Test
{
  protected:
    explicit ResultsFixture(const wchar_t* type = L"pyr-x") : sub(&owner, type, L"3d", L"Sub", L"Test")
    {
        m_strings = LanguageStrings();
        LanguageStrings().assign(20600, std::wstring());
        for (int id :
             {9,    107,  125,  230,  231,  437,  440,  922,  937,  938,   939,   940,   941,   942,   1145, 1210,
              1211, 1212, 1220, 1364, 1369, 1370, 1371, 1372, 1699, 10136, 10137, 10138, 10139, 10140, 20500})
            LanguageStrings()[size_t(id)] = T(id);
        for (int m = 0; m < 12; ++m)
            LanguageStrings()[size_t(925 + m)] = L"M" + std::to_wstring(m + 1);
        LanguageStrings()[10034] = L"Riscaldamento e raffrescamento";
        LanguageStrings()[10035] = L"Riscaldamento";
        LanguageStrings()[10036] = L"Raffrescamento";
        ConfigVars().RemoveAll();
        SetUi(&ui);
        // The window reads its layouts and its rules from the disciplines' records: every
        // discipline is registered, as the program does.
        RegisterCalcDrivers();
        RegisterSolarDriver();
    }
    ~ResultsFixture() override
    {
        SetUi(nullptr);
        ConfigVars().RemoveAll();
        LanguageStrings() = m_strings;
    }

    // Places an object whose design object has the variables given (GROUP, SOLAR_TYPE ...).
    SolarObject* place(const Fields& objectVars, const Fields& chosen = {})
    {
        auto object = std::make_unique<Object>();
        object->vars = MakeVars(objectVars);
        auto* item = new SolarObject;
        item->owner = &sub;
        item->id = static_cast<int>(sub.items.size()) + 1;
        item->object = object.get();
        item->varsDbObj = MakeVars(chosen);
        sub.items.push_back(item);
        objects.push_back(std::move(object));
        return item;
    }
    // Case c's result entry of key (0: the case's project results).
    void result(int c, int key, const Fields& fields)
    {
        if (static_cast<int>(sub.resultMaps.size()) <= c)
            sub.resultMaps.resize(size_t(c) + 1);
        sub.resultMaps[size_t(c)].Set(key, MakeVars(fields));
    }
    // A result grid loaded from the cells given (row 0 a header row), rows x cols.
    CGridWnd& grid(int rows, int cols, const std::string& cells, const std::string& rootAttributes = "")
    {
        const std::filesystem::path path = folder.path() / ("grid" + std::to_string(gridForms.size()) + ".xml");
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<form><grid rowCount=\"" << rows
                            << "\" colCount=\"" << cols << "\" " << rootAttributes << "><rows/><columns/><cells>"
                            << cells << "</cells></grid></form>\n";
        gridForms.push_back(std::make_unique<CGridWnd>());
        EXPECT_TRUE(gridForms.back()->LoadXml(path.wstring()))
            << (ui.messages.empty() ? std::string() : WideToUtf8(ui.messages.back().text));
        return *gridForms.back();
    }
    // The model over the summary grid and the grids loaded so far.
    results::CalcResultModel& model(int moduleBit)
    {
        m_model = std::make_unique<results::CalcResultModel>(&sub, moduleBit);
        std::vector<CGridWnd*> forms;
        for (auto& g : gridForms)
            forms.push_back(g.get());
        m_model->Attach(&summary, forms);
        return *m_model;
    }
    void tick(int c, bool on) { summary.Table().SetText(c + 1, 1, on ? L"1" : L"0"); }
    // Every case entry's number of variables (reading must not add any).
    std::vector<int> entrySizes() const
    {
        std::vector<int> sizes;
        for (const CaseMap& map : sub.resultMaps)
            map.ForEach([&](int, const Vars& v) { sizes.push_back(v.Count()); });
        return sizes;
    }

    testsupport::TempAppFolder folder;
    HeadlessUi ui;
    TovraDoc owner;
    std::vector<std::unique_ptr<Object>> objects;
    SolarDoc sub;
    CGridWnd summary;
    std::vector<std::unique_ptr<CGridWnd>> gridForms;

  private:
    std::vector<std::wstring> m_strings;
    std::unique_ptr<results::CalcResultModel> m_model;
};

inline std::string Cell(const std::string& id, int row, int col, const std::string& type = "static",
                        const std::string& text = "")
{
    std::string out = "<cell";
    if (!id.empty())
        out += " id=\"" + id + "\"";
    out += " row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) + "\" type=\"" + type + "\"";
    if (!text.empty())
        out += " text=\"" + text + "\"";
    return out + "/>";
}

} // namespace resultstest
