// Result texts of the calculation report.

#include "calc/drivers/ResultTexts.h"

#include "catalogue/Language.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/GoverningLoad.h"
#include "core/texts/No.h"
#include "core/texts/NoEntries.h"
#include "core/texts/NotDetermined.h"
#include "core/texts/NotVerified.h"
#include "core/texts/OtherLoad.h"
#include "core/texts/Verified.h"
#include "core/texts/Yes.h"

#include <cwchar>
#include <fmt/xchar.h>
#include <string>
#include <vector>

namespace
{

// Each name is both the stem of the result variables read and the tail of the fragment names
// written.
const wchar_t* const kChecks[] = {L"VERPRESS", L"VERVELOC", L"VERTEMP", L"VERPRESG", L"VERPRCDF"};

// Key of one check for one case and one generator, both counted from 1: VERTEMP, case 2, generator
// 3 gives VERTEMP_C2_V3. Callers append endings such as _VALID.
std::wstring caseGen(const std::wstring& check, int c, int g)
{
    return check + fmt::format(L"_C{}_V{}", c, g);
}

// A verdict other than "1" or "0", a missing one included, gives no word, so its column stays
// blank.
std::wstring verdictWord(const std::wstring& valid)
{
    if (valid == L"1")
        return RtfEscape(GetLanguageString(txt::Yes));
    if (valid == L"0")
        return RtfEscape(GetLanguageString(txt::No));
    return std::wstring();
}

// A check made at two loads (the temperature check of a chimney whose lowest output differs from
// the nominal one) names the load that governs the verdict above, then the other load's value and
// verdict: two lines, one column per generator. Nothing for a check made at one load.
std::wstring loadLines(const Vars& results, const std::wstring& check, int c, int generators)
{
    // An absent name reads as empty text, which leaves its column blank without moving the columns
    // after it.
    auto value = [&results](const std::wstring& name) {
        const int i = results.IndexOf(name);
        return i < 0 ? std::wstring() : results.values[static_cast<size_t>(i)];
    };
    // One generator with a _CARICO value is enough to print both lines for the whole case.
    bool twoLoads = false;
    for (int g = 1; g <= generators; ++g)
        twoLoads = twoLoads || results.Contains(caseGen(check, c, g) + L"_CARICO");
    if (check != L"VERTEMP" || !twoLoads)
        return std::wstring();
    std::wstring governing = L"\\line " + RtfEscape(GetLanguageString(txt::GoverningLoad)) + L"\\tab ";
    std::wstring otherLine = L"\\line " + RtfEscape(GetLanguageString(txt::OtherLoad)) + L"\\tab ";
    for (int g = 1; g <= generators; ++g) {
        governing += RtfEscape(value(caseGen(check, c, g) + L"_CARICO"));
        // The other load's figures have their own stem with the same numbering: generator 2 of
        // case 1 is VERTEMPALTRO_C1_V2. Without that key the column is empty, but its tab is still
        // written below.
        const std::wstring otherKey = caseGen(L"VERTEMPALTRO", c, g);
        if (results.Contains(otherKey))
            otherLine += RtfEscape(value(otherKey + L"_CARICO")) + L": " + RtfEscape(value(otherKey)) + L" " +
                         verdictWord(value(otherKey + L"_VALID"));
        if (g < generators) {
            governing += L"\\tab ";
            otherLine += L"\\tab ";
        }
    }
    return governing + otherLine;
}

} // namespace

// Meant for raw text, once: a second pass, or a pass over assembled RTF, would escape the
// backslashes of the control words too. For example, a{b becomes a\{b.
std::wstring RtfEscape(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        if (ch == L'\\' || ch == L'{' || ch == L'}')
            out += L'\\';
        out += ch;
    }
    return out;
}

int BuildPyrxResultText(Vars& results, Vars& fragments)
{
    const int cases = GetVarInt(results, keys::kNumCasi, 0);
    const int floors = GetVarInt(results, keys::kNumPiani, 0);
    const int perFloor = GetVarInt(results, keys::kNumGenxpiano, 0);
    // Generators are numbered straight through the floors: with 2 floors of 3 there are 6, and
    // number 4 stands under the head 2.1.
    const int generators = floors * perFloor;
    // Returning here also keeps a negative count from reaching the size of the verdicts vector
    // below.
    if (cases == 0 || generators <= 0)
        return 0;
    for (const wchar_t* checkName : kChecks) {
        const std::wstring check = checkName;
        // Column heads: floor.generator, floors outer.
        std::wstring index;
        for (int f = 1; f <= floors; ++f)
            for (int g = 1; g <= perFloor; ++g) {
                if (!index.empty())
                    index += L"\\tab ";
                index += fmt::format(L"{}.{}", f, g);
            }
        std::wstring text;
        bool first = true;
        for (int c = 1; c <= cases; ++c) {
            // A case is printed only when its activity variable for this check is "1"; a missing
            // variable counts as inactive.
            if (results.Get(keys::kActivePrefix + check + fmt::format(L"_C{}", c), L"") != L"1")
                continue;
            // The gap goes between printed cases. The flag is needed because case 1 may be
            // inactive, so the case number cannot tell which is first.
            if (!first)
                text += L"\\line \\line ";
            first = false;
            // Read once per case because the verdicts are used twice: to highlight the values and
            // to print the words under them.
            std::vector<std::wstring> verdicts(generators);
            for (int g = 1; g <= generators; ++g)
                verdicts[g - 1] = results.Get(caseGen(check, c, g) + L"_VALID", L"");
            text += fmt::format(L"{}", c) + L"\\tab ";
            for (int g = 1; g <= generators; ++g) {
                const std::wstring value = RtfEscape(results.Get(caseGen(check, c, g), L""));
                // The braces form an RTF group, so the highlight ends with the value. Only "0" is
                // highlighted; a missing verdict leaves the value plain.
                text += verdicts[g - 1] == L"0" ? L"{\\highlight3 " + value + L"}" : value;
                text += g < generators ? L"\\tab " : L"\\line ";
            }
            // This tab skips the case-number column, so that each word stands under its value.
            text += L"\\tab ";
            for (int g = 1; g <= generators; ++g) {
                text += verdictWord(verdicts[g - 1]);
                if (g < generators)
                    text += L"\\tab ";
            }
            // These lines bring their own leading line breaks, which is why the verdict row ends
            // without one.
            text += loadLines(results, check, c, generators);
        }
        // A result other than "1", "0" or "-1" leaves the text empty, and the fragment is still
        // set.
        const std::wstring global = results.Get(keys::kGlobalPrefix + check, L"");
        std::wstring globalText;
        if (global == L"1")
            globalText = GetLanguageString(txt::Verified);
        else if (global == L"0")
            globalText = GetLanguageString(txt::NotVerified);
        else if (global == L"-1")
            globalText = GetLanguageString(txt::NotDetermined);
        // Not escaped here: text and index already hold RTF control words, and the stored values
        // were escaped as they were joined in.
        fragments.Set(L"CALC_" + check + L"_CASI", text);
        fragments.Set(L"CALC_" + check + L"_INDEX", index);
        // Translation comes before escaping, so that the lookup gets the text as stored.
        fragments.Set(L"TRANSLATE_TXT_" + check,
                      RtfEscape(TranslateText(results.Get(keys::kStaticTxtPrefix + check, L""))));
        fragments.Set(L"TRANSLATE_GLOBAL_" + check, RtfEscape(globalText));
        fragments.Set(L"TRANSLATE_DESCADV_" + check,
                      RtfEscape(TranslateText(results.Get(keys::kStaticDescadvPrefix + check, L""))));
    }
    return 1;
}

void BuildErrWarTables(Vars& results, Vars& fragments)
{
    static const std::wstring kMarker = L"_graph_lastVal_st";
    std::vector<std::wstring> errors, warnings;
    for (size_t i = 0; i < results.names.size(); ++i) {
        const std::wstring& name = results.names[i];
        // The prefix must open the name, while the marker may stand anywhere in it.
        if (name.rfind(L"LISTERRWAR_", 0) != 0 || name.find(kMarker) == std::wstring::npos)
            continue;
        // Any other state puts the variable in neither table. Rows keep the order of the result
        // set.
        if (results.values[i] == L"ERR")
            errors.push_back(name);
        else if (results.values[i] == L"WAR")
            warnings.push_back(name);
    }
    auto table = [&results](const std::vector<std::wstring>& names, const wchar_t* minKey, const wchar_t* maxKey) {
        std::wstring text = names.empty() ? RtfEscape(GetLanguageString(txt::NoEntries)) : std::wstring();
        for (const std::wstring& name : names) {
            std::wstring base = name;
            // The marker is certain to be found, as the names were chosen by it.
            // LISTERRWAR_T1_graph_lastVal_st gives LISTERRWAR_T1, from which LISTERRWAR_T1_um and
            // the other keys are built.
            base.erase(base.find(kMarker), kMarker.size());
            // Six columns end in a tab and the upper limit ends the row; a missing value leaves
            // its column empty.
            for (const std::wstring& suffix :
                 {std::wstring(L"_textName"), std::wstring(L"_textVar"), std::wstring(L"_um"),
                  std::wstring(L"_graph_lastVal_um"), std::wstring(L"_graph_lastVal_cond"), std::wstring(minKey)})
                text += RtfEscape(results.Get(base + suffix, L"")) + L"\\tab ";
            text += RtfEscape(results.Get(base + maxKey, L"")) + L"\\line ";
        }
        return text;
    };
    const std::wstring errorText = table(errors, L"_errMIN", L"_errMAX");
    const std::wstring warningText = table(warnings, L"_warMIN", L"_warMAX");
    fragments.Set(L"CALC_ERROR_TABLE", errorText);
    fragments.Set(L"CALC_WARNING_TABLE", warningText);
}
