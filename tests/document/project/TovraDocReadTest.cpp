// The reader's defaults and load flags, the document id, the title, and saves that fail.

#include "document/ProjectTestSupport.h"
#include "document/objects/Object.h"
#include "platform/WriteFaults.h"

#include <fmt/xchar.h>
#include <regex>

namespace
{

using namespace projtest;

class TovraDocReadTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        AddFlueItem(L"Boiler", L"PYRX_BOILER", L"(F)");
        FinishCatalogue();
    }
    std::wstring write(const std::string& name, const std::string& rootAttributes, const std::string& body)
    {
        const auto path = app.path() / name;
        WriteFile(path, "<?xml version=\"1.0\"?>\n<document " + rootAttributes + ">" + body + "</document>\n");
        return path.wstring();
    }
    std::wstring model(const std::string& name, const std::string& projectAttributes = "id=\"1\" type=\"pyr-x\"")
    {
        return write(name, "version=\"1.10\"",
                     "<info description=\"From model\"/><projects><project " + projectAttributes +
                         "><vars><OFFER_PLANT_ENABLE>1</OFFER_PLANT_ENABLE></vars></project></projects>");
    }
};

TEST_F(TovraDocReadTest, MissingAttributesTakeTheirDefaults)
{
    const std::wstring path = model("plain.tovra");
    TovraDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    SolarDoc* sub = opened.subProjects[0].get();
    EXPECT_EQ(sub->subName, L"Home");
    EXPECT_EQ(sub->viewKind, L"3d");
    EXPECT_EQ(sub->parentName, L"pyr-x");
    EXPECT_EQ(sub->projectVars.Get(L"OFFER_PLANT_ENABLE", L""), L"0");
    EXPECT_EQ(opened.filePath, path);
    EXPECT_FALSE(opened.IsModified());

    TovraDoc fromModel;
    ASSERT_TRUE(fromModel.OnNewDocument());
    ASSERT_TRUE(TovraDoc::LoadFile(&fromModel, path, LOAD_WHOLE_DOCUMENT));
    EXPECT_EQ(fromModel.subProjects[0]->parentName, L"plain");
    EXPECT_TRUE(fromModel.filePath.empty());
    EXPECT_EQ(fromModel.info.description, L"From model");
}

TEST_F(TovraDocReadTest, NewGroupsGetUniqueParentNamesAndCurrentGroupIsJoined)
{
    const std::wstring path = model("group.tovra", "id=\"1\" type=\"pyr-x\" subprjparentname=\"Tower\"");
    TovraDoc doc;
    ASSERT_TRUE(TovraDoc::LoadFile(&doc, path, LOAD_NEW_GROUP));
    ASSERT_TRUE(TovraDoc::LoadFile(&doc, path, LOAD_NEW_GROUP));
    ASSERT_EQ(doc.subProjects.size(), 2u);
    EXPECT_EQ(doc.subProjects[0]->parentName, L"Tower");
    EXPECT_EQ(doc.subProjects[1]->parentName, L"Tower (1)");
    // Only a whole document takes the header and resets the offer flag.
    EXPECT_EQ(doc.info.description, L"");
    EXPECT_EQ(doc.subProjects[0]->projectVars.Get(L"OFFER_PLANT_ENABLE", L""), L"1");

    ASSERT_TRUE(TovraDoc::LoadFile(&doc, path, LOAD_INTO_CURRENT_GROUP));
    EXPECT_EQ(doc.subProjects[2]->parentName, L"Tower (1)");
}

TEST_F(TovraDocReadTest, MissingIdGetsANewOneWrittenWithEightDigitsPerWord)
{
    const std::wstring path = write("noid.tovra", "version=\"1.10\"", "<projects/>");
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string text = ReadFile(path);
    EXPECT_TRUE(std::regex_search(text, std::regex("id=\"[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}\""))) << text;

    const std::wstring given = write("id.tovra", "version=\"1.10\" id=\"a-B-0-FFFFFFFF\"", "");
    TovraDoc other;
    ASSERT_TRUE(other.OnOpenDocument(given));
    EXPECT_EQ(other.DocumentIdText(), L"0000000A-0000000B-00000000-FFFFFFFF");
}

TEST_F(TovraDocReadTest, AnyRootNameIsReadAndUnknownChildrenAreIgnored)
{
    const auto path = app.path() / "root.tovra";
    WriteFile(path, "<whatever version=\"1.10\"><!-- note --><extra/><projects><!-- c --><project id=\"4\" "
                    "type=\"solar\"/></projects></whatever>");
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.wstring())) << WideToUtf8(doc.lastError);
    ASSERT_EQ(doc.subProjects.size(), 1u);
    EXPECT_EQ(doc.subProjects[0]->subDocId, 4);
}

TEST_F(TovraDocReadTest, TitleCarriesTheDescription)
{
    TovraDoc doc;
    doc.OnNewDocument();
    doc.info.description = L"Villa";
    ASSERT_TRUE(doc.OnSaveDocument(app.folder() + L"casa.tovra"));
    EXPECT_EQ(doc.GetTitle(), L"casa - Villa");
    EXPECT_EQ(doc.info.creationDate, TodayDateText());
}

TEST_F(TovraDocReadTest, FailedSaveKeepsPathFlagAndWhatIsOnDisk)
{
    TovraDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"G"));
    ASSERT_NE(doc.currentSubDoc->AddSolarObject(QueryByName(L"Boiler"), L""), nullptr);
    const std::wstring good = app.folder() + L"good.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(good));
    doc.SetModifiedFlag(true);

    // The target is a folder with content: the new file cannot take its place.
    const auto blocked = app.path() / "blocked.tovra";
    WriteFile(blocked / "keep.txt", "kept");
    EXPECT_FALSE(doc.OnSaveDocument(blocked.wstring()));
    EXPECT_EQ(doc.filePath, good);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadFile(blocked / "keep.txt"), "kept");
    for (const auto& entry : std::filesystem::directory_iterator(app.path()))
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();

    // Nothing can be written where the folder is missing.
    EXPECT_FALSE(doc.OnSaveDocument(app.folder() + L"no/such/folder/x.tovra"));
    EXPECT_EQ(doc.filePath, good);
}

// A save on a full disk says why in the program's language, naming the file; the file on the
// disk stays as it was and the project keeps its changes. Before, the window said in English that
// the file "could not be saved", without the cause.
TEST_F(TovraDocReadTest, SaveOnAFullDiskSaysTheDiskIsFull)
{
    // The workbook's English rows of the texts the message is made of.
    LanguageStrings()[31314] = L"The project file %s could not be saved: %s. The file is left as it was, and the "
                               L"project stays open with its changes.";
    LanguageStrings()[31315] = L"the disk is full";
    TovraDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"G"));
    const std::wstring path = app.folder() + L"full.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string before = ReadFile(app.path() / "full.tovra");
    doc.info.description = L"changed";
    doc.SetModifiedFlag(true);
    // Every write of the file stores part of its bytes and fails as a full disk does.
    platform::SetWriteFaultHook([](const std::string& file, platform::WriteStep step) {
        return step == platform::WriteStep::Write && file.find("full.tovra") != std::string::npos;
    });
    EXPECT_FALSE(doc.OnSaveDocument(path));
    platform::SetWriteFaultHook(nullptr);
    EXPECT_EQ(WideToUtf8(doc.lastError), "The project file " + WideToUtf8(path) +
                                             " could not be saved: the disk is full. The file is left as it was, and "
                                             "the project stays open with its changes.");
    EXPECT_EQ(ReadFile(app.path() / "full.tovra"), before);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(TovraDocReadTest, SaveReplacesTheOldFileWhole)
{
    TovraDoc doc;
    doc.OnNewDocument();
    const std::wstring path = app.folder() + L"replace.tovra";
    WriteFile(app.path() / "replace.tovra", std::string(100000, 'x'));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string text = ReadFile(app.path() / "replace.tovra");
    EXPECT_EQ(text.find('x' + std::string(10, 'x')), std::string::npos);
    TovraDoc back;
    EXPECT_TRUE(back.OnOpenDocument(path));
}

// A project file written by someone else after the document was read from it or saved to it (an
// unattended run of the same project, another window) is told apart from the one the document
// holds, so a save does not silently undo what was written; the document's own save, a file gone,
// a new document and one made from a model are no such change.
TEST_F(TovraDocReadTest, AFileWrittenByAnotherSinceReadOrSavedIsSeenChanged)
{
    const std::wstring path = model("shared.tovra");
    TovraDoc fresh;
    fresh.OnNewDocument();
    EXPECT_FALSE(fresh.ChangedOnDisk()) << "a new document has no file";
    TovraDoc fromModel;
    fromModel.OnNewDocument();
    ASSERT_TRUE(TovraDoc::LoadFile(&fromModel, path, LOAD_WHOLE_DOCUMENT));
    EXPECT_FALSE(fromModel.ChangedOnDisk()) << "a document made from a model has no file";

    TovraDoc mine;
    ASSERT_TRUE(mine.OnOpenDocument(path));
    EXPECT_FALSE(mine.ChangedOnDisk());
    // Another program reads it and saves it (as an unattended calculation stores its results).
    TovraDoc other;
    ASSERT_TRUE(other.OnOpenDocument(path));
    ASSERT_TRUE(other.OnSaveDocument(path));
    EXPECT_TRUE(mine.ChangedOnDisk());
    EXPECT_FALSE(other.ChangedOnDisk()) << "its own save is no change";
    // Saved over (the user chose to): the file is the document's again.
    ASSERT_TRUE(mine.OnSaveDocument(path));
    EXPECT_FALSE(mine.ChangedOnDisk());
    EXPECT_TRUE(other.ChangedOnDisk());
    // Written in place, the same bytes again: the file was written all the same.
    const std::string bytes = ReadFile(app.path() / "shared.tovra");
    WriteFile(app.path() / "shared.tovra", bytes);
    EXPECT_TRUE(mine.ChangedOnDisk());
    ASSERT_TRUE(mine.OnSaveDocument(path));
    // Gone: a save only makes it again.
    std::filesystem::remove(app.path() / "shared.tovra");
    EXPECT_FALSE(mine.ChangedOnDisk());
}

// The file is written while the project is saved, item by item: each sub-project keeps its place
// and number (counted among those written before it), and each its own items, in order.
TEST_F(TovraDocReadTest, SubProjectsAndTheirItemsKeepTheirPlacesInTheFile)
{
    TovraDoc doc;
    doc.OnNewDocument();
    for (const wchar_t* group : {L"North", L"South"}) {
        ASSERT_TRUE(doc.CreateSubProject(static_cast<int>(doc.subProjects.size()) + 1, L"pyr-x", L"3d", L"Home", group));
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(doc.currentSubDoc->AddSolarObject(QueryByName(L"Boiler"), L""), nullptr);
    }
    const std::wstring path = app.folder() + L"two.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string text = ReadFile(app.path() / "two.tovra");
    // Project 1 (North) with items 1, 2, 3, then project 2 (South) with its own 1, 2, 3.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("<project id=\"1\"[^>]*subprjparentname=\"North\">[^]*?<solarobjects>\\s*"
                         "<solarobject id=\"1\">[^]*?<solarobject id=\"2\">[^]*?<solarobject id=\"3\">[^]*?"
                         "</solarobjects>[^]*?</project>\\s*<project id=\"2\"[^>]*subprjparentname=\"South\">[^]*?"
                         "<solarobject id=\"1\">[^]*?<solarobject id=\"2\">[^]*?<solarobject id=\"3\">[^]*?"
                         "</project>\\s*</projects>\\s*</document>\\s*$")))
        << text;
    TovraDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path)) << WideToUtf8(back.lastError);
    ASSERT_EQ(back.subProjects.size(), 2u);
    EXPECT_EQ(back.subProjects[0]->parentName, L"North");
    EXPECT_EQ(back.subProjects[1]->parentName, L"South");
    for (const auto& sub : back.subProjects) {
        ASSERT_EQ(sub->items.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sub->items[i]->id, i + 1);
    }
}

TEST_F(TovraDocReadTest, SubProjectLookupsSearchTheGivenDocument)
{
    TovraDoc doc;
    doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"A");
    doc.CreateSubProject(2, L"solar", L"3d", L"Home", L"B");
    doc.CreateSubProject(3, L"pyr-x", L"2d", L"#1523", L"A");
    EXPECT_EQ(TovraDoc::FindHomeSubProject(nullptr), nullptr);
    EXPECT_EQ(TovraDoc::FindHomeSubProject(&doc), doc.subProjects[0].get());
    EXPECT_EQ(TovraDoc::FindSubProjectByType(&doc, L"solar"), doc.subProjects[1].get());
    EXPECT_EQ(TovraDoc::FindSubProject(&doc, doc.subProjects[0].get(), L"#1523"), doc.subProjects[2].get());
    EXPECT_EQ(TovraDoc::FindSubProject(&doc, doc.subProjects[1].get(), L"#1523"), nullptr);
    std::vector<SolarDoc*> out{nullptr};
    TovraDoc::GetSubProjectsByType(&doc, out, L"pyr-x");
    EXPECT_EQ(out, (std::vector<SolarDoc*>{doc.subProjects[0].get(), doc.subProjects[2].get()}));
    TovraDoc::GetSubProjectsByName(&doc, out, L"home");
    EXPECT_TRUE(out.empty());
}

class RecordingWindows : public DocumentWindows
{
  public:
    bool placeOk = true;
    std::vector<std::wstring> calls;
    bool PlaceSubProject(SolarDoc& sub, int groupIcon, int subIcon) override
    {
        calls.push_back(fmt::format(L"place {} {} {}", sub.subName, groupIcon, subIcon));
        return placeOk;
    }
    void ActivateAfterRead(bool whole) override { calls.push_back(whole ? L"activate first" : L"activate last"); }
    void UpdateTitle(const std::wstring& title) override { calls.push_back(L"title " + title); }
    bool AskSavePath(std::wstring& path) override
    {
        calls.push_back(L"ask");
        path.clear();
        return false;
    }
    void ShowStartPage() override { calls.push_back(L"start page"); }
};

TEST_F(TovraDocReadTest, WindowsArePlacedActivatedAndTitled)
{
    const std::wstring path = model("windows.tovra", "id=\"1\" type=\"solar\" subprjname=\"#1524\"");
    TovraDoc doc;
    RecordingWindows windows;
    doc.windows = &windows;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(windows.calls,
              (std::vector<std::wstring>{L"place #1524 242 235", L"title  - From model", L"activate first"}));
    // A document without a path asks for one; cancelling saves nothing.
    windows.calls.clear();
    doc.filePath.clear();
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_EQ(windows.calls, std::vector<std::wstring>{L"ask"});
}

TEST_F(TovraDocReadTest, ASubProjectWhoseWindowCannotBeMadeRefusesTheFile)
{
    const std::wstring path = model("nowindow.tovra");
    TovraDoc doc;
    RecordingWindows windows;
    windows.placeOk = false;
    doc.windows = &windows;
    EXPECT_FALSE(TovraDoc::ReadXml(path, &doc, false, LOAD_NEW_GROUP));
    EXPECT_TRUE(doc.subProjects.empty());
    EXPECT_EQ(doc.currentSubDoc, nullptr);
    EXPECT_NE(doc.lastError.find(L"nowindow.tovra"), std::wstring::npos);
}

} // namespace

namespace
{

using namespace projtest;

// Placed items of one catalogue item read from one file: each keeps a set of values of its own,
// whatever the reader shares while it reads them.
class SharedCatalogueItemTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        AddFlueItem(L"Boiler A", L"PYRX_BOILER", L"(F)");
        AddFlueItem(L"Boiler B", L"PYRX_BOILER", L"(F)");
        FinishCatalogue();
    }
    // A saved file with one item of the boilers' group query per name, each choosing that NAME.
    std::wstring saveItems(const std::vector<std::wstring>& names)
    {
        TovraDoc doc;
        doc.OnNewDocument();
        EXPECT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"Bench"));
        for (const std::wstring& name : names)
            EXPECT_NE(doc.currentSubDoc->AddSolarObject(QueryByGroup(L"PYRX_BOILER"), name), nullptr);
        const std::wstring path = app.folder() + L"shared.tovra";
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    static std::wstring nameOf(const SolarObject* item) { return Vars(item->object->vars).GetText(L"NAME"); }
};

TEST_F(SharedCatalogueItemTest, AnItemChangingItsValuesLeavesItsNeighboursAlone)
{
    const std::wstring path = saveItems({L"Boiler A", L"Boiler A", L"Boiler A"});
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << WideToUtf8(doc.lastError);
    ASSERT_EQ(doc.subProjects.size(), 1u);
    SolarDoc& sub = *doc.subProjects[0];
    ASSERT_EQ(sub.items.size(), 3u);
    // Read, the three hold one copy of their catalogue item's values.
    EXPECT_TRUE(sub.items[0]->object->vars.SharesWith(sub.items[1]->object->vars));
    EXPECT_TRUE(sub.items[2]->object->vars.SharesWith(sub.items[1]->object->vars));
    SolarObject* changed = sub.items[1];
    ASSERT_TRUE(changed->object && !changed->object->connections.empty());
    // A name read that the item lacks is added to that item's values alone.
    EXPECT_EQ(changed->object->vars.GetText(L"SITE_NOTE"), L"");
    EXPECT_TRUE(changed->object->vars.Contains(L"SITE_NOTE"));
    changed->object->vars.Set(L"NAME", L"Boiler A, site copy");
    changed->object->vars.Set(L"COLOR", L"(1,0,0)");
    changed->object->connections[0].vars.Set(L"diameter", L"130");
    changed->varsDbObj.Set(L"LENGTH", L"2.5");
    for (size_t i : {size_t{0}, size_t{2}}) {
        const SolarObject* neighbour = sub.items[i];
        EXPECT_EQ(nameOf(neighbour), L"Boiler A") << "item " << i;
        EXPECT_FALSE(neighbour->object->vars.Contains(L"COLOR")) << "item " << i;
        EXPECT_FALSE(neighbour->object->vars.Contains(L"SITE_NOTE")) << "item " << i;
        EXPECT_EQ(Vars(neighbour->object->connections[0].vars).GetText(L"diameter"), L"80.0") << "item " << i; // a REAL column
        EXPECT_FALSE(neighbour->varsDbObj.Contains(L"LENGTH")) << "item " << i;
    }

    const std::wstring copy = app.folder() + L"shared-copy.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(copy));
    const std::string text = ReadFile(app.path() / "shared-copy.tovra");
    // The changed values are written for the second item only.
    const size_t second = text.find("<solarobject id=\"2\">");
    const size_t third = text.find("<solarobject id=\"3\">");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    auto count = [&](const std::string& what, size_t from, size_t to) {
        int n = 0;
        for (size_t at = text.find(what, from); at != std::string::npos && at < to; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<NAME>Boiler A, site copy</NAME>", 0, text.size()), 1);
    EXPECT_EQ(count("<NAME>Boiler A, site copy</NAME>", second, third), 1);
    EXPECT_EQ(count("<COLOR>(1,0,0)</COLOR>", second, third), 1);
    EXPECT_EQ(count("<COLOR>", 0, text.size()), 1);
    EXPECT_EQ(count("<SITE_NOTE", 0, text.size()), 1);
    EXPECT_EQ(count("<diameter>130</diameter>", second, third), 1);
    EXPECT_EQ(count("<diameter>80.0</diameter>", 0, text.size()), 2);
    EXPECT_EQ(count("<LENGTH>2.5</LENGTH>", second, third), 1);
    EXPECT_EQ(count("<LENGTH>", 0, text.size()), 1);

    TovraDoc back;
    ASSERT_TRUE(back.OnOpenDocument(copy)) << WideToUtf8(back.lastError);
    ASSERT_EQ(back.subProjects[0]->items.size(), 3u);
    const std::vector<std::wstring> lengths = {L"", L"2.5", L""};
    for (size_t i = 0; i < 3; ++i) {
        const SolarObject* item = back.subProjects[0]->items[i];
        EXPECT_EQ(Vars(item->varsDbObj).GetText(L"LENGTH"), lengths[i]) << "item " << i;
        EXPECT_EQ(nameOf(item), L"Boiler A") << "item " << i; // the catalogue's values, read again
    }
}

TEST_F(SharedCatalogueItemTest, ItemsOfOneQueryKeepTheNameEachChose)
{
    // One query finds both boilers; the NAME each item chose picks its catalogue item, in any order.
    const std::vector<std::wstring> names = {L"Boiler B", L"Boiler A", L"Boiler B", L"Boiler A", L""};
    const std::wstring path = saveItems(names);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << WideToUtf8(doc.lastError);
    ASSERT_EQ(doc.subProjects[0]->items.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // Without a NAME the first item the query gives (the first added) is taken.
        const std::wstring want = names[i].empty() ? L"Boiler A" : names[i];
        EXPECT_EQ(nameOf(doc.subProjects[0]->items[i]), want) << "item " << i;
    }
}

TEST_F(SharedCatalogueItemTest, AReadAfterTheCatalogueChangedSeesTheChange)
{
    const std::wstring path = saveItems({L"Boiler A", L"Boiler A"});
    {
        TovraDoc before;
        ASSERT_TRUE(before.OnOpenDocument(path)) << WideToUtf8(before.lastError);
        EXPECT_EQ(nameOf(before.subProjects[0]->items[1]), L"Boiler A");
    }
    ASSERT_TRUE(TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,?,?)", {L"1", L"CODE", L"BA-2"}));
    ASSERT_TRUE(TheCommonDb().ExecBound(L"UPDATE solar_connections SET diameter=? WHERE objid=1", {L"100"}));
    TovraDoc after;
    ASSERT_TRUE(after.OnOpenDocument(path)) << WideToUtf8(after.lastError);
    for (const SolarObject* item : after.subProjects[0]->items) {
        EXPECT_EQ(Vars(item->object->vars).GetText(L"CODE"), L"BA-2");
        EXPECT_EQ(Vars(item->object->connections[0].vars).GetText(L"diameter"), L"100.0");
    }
}

} // namespace
