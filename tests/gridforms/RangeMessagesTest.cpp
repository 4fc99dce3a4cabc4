// What a window says of a value the physical ranges refuse: one sentence in the program's language
// naming the page and the row the designer sees the value on (the shipped chimney page), an item
// no page shows by its name and key, the sub-project's own data as such; never the English of the
// unattended run inside an Italian window.

#include "gridforms/FormTestSupport.h"

#include "LanguageTexts.h"
#include "core/PhysicalRanges.h"
#include "gridforms/model/RangeMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace range_messages_test
{

namespace fs = std::filesystem;

struct MessageCase {
    const char* name;
    testsupport::ShippedLanguageTexts::Column language;
    bool ofProject;
    const wchar_t* itemName;
    const wchar_t* page;
    const wchar_t* group;
    std::map<std::wstring, std::wstring> values; // the item's values; the first fault is told
    const wchar_t* key;                          // "" for a pair out of order
    const wchar_t* expected;
};

class RangeMessage : public ::testing::TestWithParam<MessageCase>
{
  protected:
    formtest::FormFolder folder;
};

TEST_P(RangeMessage, NamesThePageAndRowInTheProgramsLanguage)
{
    const MessageCase& c = GetParam();
    const fs::path pages = fs::path(WideToUtf8(AppFolder())) / "Data/Gui/DlgObjType";
    fs::create_directories(pages);
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Data/Gui/DlgObjType/Chimney.xml", pages / "Chimney.xml");
    testsupport::ShippedLanguageTexts texts(c.language);

    const ItemValueLookup lookup = [&c](const wchar_t* name) {
        const auto it = c.values.find(name);
        return it == c.values.end() ? std::wstring() : it->second;
    };
    InputRangeFault fault;
    fault.ofProject = c.ofProject;
    fault.itemName = c.itemName;
    fault.page = c.page;
    if (*c.key) {
        fault.key = c.key;
        fault.value = lookup(c.key);
        fault.fault = FindPhysicalFault(fault.key, fault.value, c.group, lookup);
    } else {
        fault.fault = FindPhysicalOrderFault(c.group, lookup);
    }
    ASSERT_TRUE(fault.Found());
    EXPECT_EQ(WideToUtf8(InputRangeMessage(fault)), WideToUtf8(c.expected));
}

using Column = testsupport::ShippedLanguageTexts::Column;

const MessageCase kCases[] = {
    // The chimney page: "Camino" (text 440), its row "Altezza" (text 1100) beside ALTEZZA.
    {"ChimneyBelowGroundInItalian",
     Column::Italian,
     false,
     L"Camino DN 80",
     L"Chimney",
     L"PYRX_CHIMNEY",
     {{L"ALTEZZA", L"-3"}},
     L"ALTEZZA",
     L"Pagina «Camino : Camino DN 80», riga «Altezza»: il valore -3 m è fuori dal suo intervallo: da 0.01 a 500 m."},
    {"ChimneyBelowGroundInEnglish",
     Column::English,
     false,
     L"Chimney DN 80",
     L"Chimney",
     L"PYRX_CHIMNEY",
     {{L"ALTEZZA", L"-3"}},
     L"ALTEZZA",
     L"Page «Chimney : Chimney DN 80», row «Height»: the value -3 m is outside its range: from 0.01 to 500 m."},
    {"HexadecimalHeightInItalian",
     Column::Italian,
     false,
     L"Camino DN 80",
     L"Chimney",
     L"PYRX_CHIMNEY",
     {{L"ALTEZZA", L"0x3"}},
     L"ALTEZZA",
     L"Pagina «Camino : Camino DN 80», riga «Altezza»: il valore 0x3 non è un numero: un numero si scrive con il "
     L"punto per i decimali e nient'altro dopo."},
    {"DecimalCommaInEnglish",
     Column::English,
     false,
     L"Chimney DN 80",
     L"Chimney",
     L"PYRX_CHIMNEY",
     {{L"ALTEZZA", L"3,5"}},
     L"ALTEZZA",
     L"Page «Chimney : Chimney DN 80», row «Height»: the value 3,5 is not a number: a number is written with '.' for "
     L"its decimals and nothing after it."},
    // A section above 0: "oltre" its lowest, "fino a" its highest.
    {"RoundChimneyWithoutDiameter",
     Column::Italian,
     false,
     L"Camino DN 80",
     L"Chimney",
     L"PYRX_CHIMNEY",
     {{L"DIAM_INT", L"0"}, {L"SHAPE_INT", L"CIRC"}},
     L"DIAM_INT",
     L"Pagina «Camino : Camino DN 80», riga «Diametro interno»: il valore 0 m è fuori dal suo intervallo: oltre 0 m, "
     L"fino a 10 m."},
    // A pair out of order by both rows' labels (texts 25131 and 27651).
    {"InnerDiameterAboveTheOuterInEnglish",
     Column::English,
     false,
     L"Chimney DN 80",
     L"Chimney",
     L"PYRX_CHIMNEY",
     {{L"DIAM_INT", L"0.2"}, {L"DIAM_EXT", L"0.081"}, {L"SHAPE_INT", L"CIRC"}, {L"SHAPE_EXT", L"CIRC"}},
     L"",
     L"Page «Chimney : Chimney DN 80», row «Inner diameter»: «Inner diameter», 0.2, is larger than «Outer diameter», "
     L"0.081."},
    // An item no page shows (the air duct's): its name and the key the designer finds in its data.
    {"AirDuctWithoutPageInItalian",
     Column::Italian,
     false,
     L"Canale microforato TD 400",
     L"",
     L"TUBAZIONE",
     {{L"L_CANALE", L"-10"}},
     L"L_CANALE",
     L"«Canale microforato TD 400», dato L_CANALE: il valore -10 m è fuori dal suo intervallo: oltre 0 m, fino a "
     L"500 m."},
    {"AirDuctWithoutPageInEnglish",
     Column::English,
     false,
     L"Micro-perforated duct TD 400",
     L"",
     L"TUBAZIONE",
     {{L"L_CANALE", L"-10"}},
     L"L_CANALE",
     L"«Micro-perforated duct TD 400», its value L_CANALE: the value -10 m is outside its range: above 0 m, up to "
     L"500 m."},
    // A page a project names that the program does not ship: the item and its key.
    {"PageThatIsNotShipped",
     Column::Italian,
     false,
     L"Camino DN 80",
     L"NoSuchPage",
     L"PYRX_CHIMNEY",
     {{L"ALTEZZA", L"600"}},
     L"ALTEZZA",
     L"«Camino DN 80», dato ALTEZZA: il valore 600 m è fuori dal suo intervallo: da 0.01 a 500 m."},
    // The sub-project's own data: a count of floors.
    {"FloorsOfTheProject",
     Column::Italian,
     true,
     L"",
     L"",
     L"",
     {{L"NUM_PIANI", L"0"}},
     L"NUM_PIANI",
     L"Dati del progetto, dato NUM_PIANI: il valore 0 è fuori dal suo intervallo: un numero intero da 1 a 20."},
};

INSTANTIATE_TEST_SUITE_P(Messages, RangeMessage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The label of a row is the static text to the left of the key's cell on its row; the page's title
// is its grid's text.
TEST(PageRowLabel, IsTheTextBesideTheKeysCell)
{
    formtest::FormFolder folder;
    testsupport::ShippedLanguageTexts texts(testsupport::ShippedLanguageTexts::Italian);
    const std::wstring page = Utf8ToWide(TOVRA_SOURCE_DIR "/Data/Gui/DlgObjType/Chimney.xml");
    std::wstring title, label;
    ASSERT_TRUE(ReadPageRowLabel(page, L"ALTEZZA", title, label));
    EXPECT_EQ(title, L"Camino");
    EXPECT_EQ(label, L"Altezza");
    ASSERT_TRUE(ReadPageRowLabel(page, L"diam_ext", title, label));
    EXPECT_EQ(label, L"Diametro esterno");
    ASSERT_TRUE(ReadPageRowLabel(page, L"NO_SUCH_KEY", title, label));
    EXPECT_EQ(label, L"");
    EXPECT_FALSE(ReadPageRowLabel(page + L".missing", L"ALTEZZA", title, label));
    EXPECT_TRUE(formtest::FormFolder::messages().empty()) << "a page read for a message showed a box";
}

} // namespace range_messages_test
