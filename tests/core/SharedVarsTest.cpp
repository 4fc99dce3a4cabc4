#include "core/SharedVars.h"
#include "core/Globals.h"
#include "VarsEntries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sharedvars_test
{

using varstest::Entries;
constexpr auto entriesOf = varstest::EntriesOf;

// A catalogue item's set as items share it: an entry without a name, names in mixed case, a
// localized name.
Vars catalogueSet()
{
    Vars vars;
    for (const auto& [name, value] : Entries{{L"NAME", L"Module"},
                                             {L"Power", L"24.5"},
                                             {L"", L"nameless"},
                                             {L"DESC", L"Modulo"},
                                             {L"DESC.ENG", L"Module"},
                                             {L"FLAG", L"1"},
                                             {L"EMPTY", L""}}) {
        vars.names.push_back(name);
        vars.values.push_back(value);
    }
    return vars;
}

// The same operation written once for a plain set and for a shared one: the plain set's answer and
// entries are what the shared holder must give.
#define ON_BOTH(body) [](Vars & v) -> std::wstring { body }, [](SharedVars & v) -> std::wstring { body }

struct SharedCase {
    const char* name;
    std::function<std::wstring(Vars&)> onPlain;
    std::function<std::wstring(SharedVars&)> onShared;
    bool staysShared; // the holder still holds the set the others hold
};

class SharedVarsOperation : public testing::TestWithParam<SharedCase>
{
};

TEST_P(SharedVarsOperation, AnswersAsThePlainSetAndLeavesTheOtherHoldersAlone)
{
    const SharedCase& c = GetParam();
    const std::wstring savedLanguage = LanguageCode();
    LanguageCode() = L"ENG";
    const SharedVars first(catalogueSet());
    SharedVars holder;
    holder.Share(first);
    SharedVars third;
    third.Share(first);
    Vars plain(catalogueSet());

    const std::wstring expected = c.onPlain(plain);
    const std::wstring got = c.onShared(holder);
    LanguageCode() = savedLanguage;

    EXPECT_EQ(got, expected);
    EXPECT_EQ(entriesOf(holder.Read()), entriesOf(plain));
    EXPECT_EQ(holder.SharesWith(first), c.staysShared);
    // The others read the catalogue's set as it was, and still hold one set.
    EXPECT_EQ(entriesOf(first.Read()), entriesOf(catalogueSet()));
    EXPECT_TRUE(third.SharesWith(first));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedVarsOperation,
    testing::Values(
        SharedCase{"GetFoundIgnoringCase", ON_BOTH(return v.Get(L"power", L"0");), true},
        SharedCase{"GetMissingAddsTheName", ON_BOTH(return v.Get(L"COLOR", L"(1,0,0)");), false},
        SharedCase{"GetOfNoNameAddsNothing", ON_BOTH(return v.Get(L"", L"x");), true},
        SharedCase{"GetTextFound", ON_BOTH(return v.GetText(L"EMPTY");), true},
        SharedCase{"GetTextMissing", ON_BOTH(return v.GetText(L"SOLAR_M2D");), false},
        SharedCase{"GetFloatFound", ON_BOTH(return std::to_wstring(v.GetFloat(L"POWER", 1));), true},
        SharedCase{"GetFloatMissingAddsItsDefault", ON_BOTH(return std::to_wstring(v.GetFloat(L"H", 2.5f));), false},
        SharedCase{"GetBoolFound", ON_BOTH(return v.GetBool(L"flag", L"0") ? L"1" : L"0";), true},
        SharedCase{"GetBoolMissing", ON_BOTH(return v.GetBool(L"ON", L"1") ? L"1" : L"0";), false},
        SharedCase{"GetLocalizedOfTheLanguage", ON_BOTH(return v.GetLocalized(L"DESC");), true},
        SharedCase{"GetLocalizedWithoutTheLanguage", ON_BOTH(return v.GetLocalized(L"NAME");), true},
        SharedCase{"GetLocalizedMissing", ON_BOTH(return v.GetLocalized(L"NOTE");), false},
        SharedCase{"SetExisting", ON_BOTH(v.Set(L"NAME", L"Module, site copy"); return L"";), false},
        SharedCase{"SetFloat", ON_BOTH(v.SetFloat(L"H", 3.25f); return L"";), false},
        SharedCase{"RemovePresent", ON_BOTH(v.Remove(L"DESC"); return L"";), false},
        SharedCase{"RemoveMissing", ON_BOTH(v.Remove(L"desc"); return L"";), true},
        SharedCase{"RemoveAll", ON_BOTH(v.RemoveAll(); return L"";), false},
        SharedCase{"MergeNonEmpty", ON_BOTH(Vars other; other.Set(L"NAME", L"");
                                            other.Set(L"NEW", L"n"); v.MergeNonEmpty(other); return L"";),
                   false},
        SharedCase{"AssignmentDropsTheNamelessEntry", ON_BOTH(const Vars copy(v); v = copy; return L"";), false},
        SharedCase{"AssignKeepsEverything", ON_BOTH(Vars other; other.Set(L"A", L"1"); v.Assign(other);
                                                    return L"";),
                   false},
        SharedCase{"ReadsWithoutChange", ON_BOTH(return std::to_wstring(v.IndexOf(L"DESC")) + v.ToText();), true}),
    [](const testing::TestParamInfo<SharedCase>& info) { return std::string(info.param.name); });

TEST(SharedVars, HoldersReadingTheSameMissingNamesStillShareOneSet)
{
    const SharedVars catalogue(catalogueSet());
    std::vector<SharedVars> items(3);
    for (SharedVars& item : items)
        item.Share(catalogue);
    for (SharedVars& item : items)
        item.ReadAdding({L"SOLAR_M3D", L"NAME", L"SOLAR_M2D"});

    Vars plain(catalogueSet());
    plain.GetText(L"SOLAR_M3D");
    plain.GetText(L"NAME");
    plain.GetText(L"SOLAR_M2D");
    for (const SharedVars& item : items) {
        EXPECT_EQ(entriesOf(item.Read()), entriesOf(plain));
        EXPECT_TRUE(item.SharesWith(items[0]));
        EXPECT_FALSE(item.SharesWith(catalogue));
    }
    EXPECT_EQ(entriesOf(catalogue.Read()), entriesOf(catalogueSet()));

    // Names all present: nothing changes hands. One item changed: the others keep theirs.
    items[1].ReadAdding({L"NAME"});
    EXPECT_TRUE(items[1].SharesWith(items[0]));
    items[1].Set(L"NAME", L"Changed");
    EXPECT_EQ(items[0].GetText(L"NAME"), L"Module");
    EXPECT_EQ(items[2].GetText(L"NAME"), L"Module");
    EXPECT_TRUE(items[2].SharesWith(items[0]));
}

TEST(SharedVars, ASetReadAddingOnItsOwnIsNotMistakenForWhatItWasBefore)
{
    SharedVars kept(catalogueSet());
    SharedVars other;
    other.Share(kept);
    other.ReadAdding({L"SOLAR_M2D"}); // made from kept as it was
    kept.ReadAdding({L"SOLAR_M3D"});  // kept, now alone, gains a name in place
    SharedVars later;
    later.Share(kept);
    later.ReadAdding({L"SOLAR_M2D"});

    Vars plain(catalogueSet());
    plain.GetText(L"SOLAR_M3D");
    plain.GetText(L"SOLAR_M2D");
    EXPECT_EQ(entriesOf(later.Read()), entriesOf(plain));
    EXPECT_FALSE(later.SharesWith(other));
    // Room for just the names added.
    EXPECT_EQ(kept.Read().names.capacity(), kept.Read().names.size());
}

TEST(SharedVars, ASetOfOnesOwnIsChangedInPlace)
{
    // What Edit() gives stays the holder's set through assignments, as a set held by value would.
    SharedVars own(catalogueSet());
    Vars& edited = own.Edit();
    Vars other;
    other.Set(L"A", L"1");
    own = other;
    EXPECT_EQ(&edited, &own.Read());
    own.Assign(catalogueSet());
    own.RemoveAll();
    EXPECT_EQ(&edited, &own.Read());
    EXPECT_TRUE(own.IsEmpty());

    // A shared set is given up instead: the others keep it whole.
    SharedVars shared(catalogueSet());
    SharedVars neighbour;
    neighbour.Share(shared);
    shared = other;
    EXPECT_EQ(entriesOf(shared.Read()), entriesOf(other));
    EXPECT_EQ(entriesOf(neighbour.Read()), entriesOf(catalogueSet()));
    EXPECT_FALSE(neighbour.IsShared());
}

} // namespace sharedvars_test
