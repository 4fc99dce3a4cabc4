// The project document and its ".tovra" file: the shipped sample projects load against the shipped
// catalogue and survive a save and reload; the reader's defaults and flags; bad and hostile files
// are refused without leaving anything in the document.

#include "document/ProjectTestSupport.h"

#include "document/objects/Connection.h"
#include "document/objects/Object.h"

#include <algorithm>
#include <fmt/xchar.h>

namespace
{

using namespace projtest;

std::wstring describeMatrix(const Matrice& m)
{
    std::wstring out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out += fmt::format(L"{:.6f} ", m.m[r][c]);
    return out;
}

// Everything a round trip must keep, as text: header, id, sub-projects, variables, items, design
// objects (pose, flags, variables, points) and joints (by item id and point number).
std::wstring describe(TovraDoc& doc)
{
    std::wstring out = doc.DocumentIdText() + L"\n";
    XmlTree tree;
    XmlNode* info = tree.New("info");
    ProjectInfo header = doc.info;
    header.modifiedDate.clear();
    header.SaveXml(info);
    out += header.GetReportVars().ToText();
    tree.FreeBuilt();
    for (const auto& sub : doc.subProjects) {
        out += L"project " + sub->typeKey + L"|" + sub->viewKind + L"|" + sub->subName + L"|" + sub->parentName + L"\n";
        out += sub->projectVars.ToText();
        for (const Vars& row : sub->quoteRows)
            out += L"quote " + row.ToText();
        for (SolarObject* item : sub->items) {
            out += fmt::format(L"item {} {}|{}\n", item->id, item->query, item->name_select);
            out += item->varsDbObj.ToText();
            Object* o = item->object;
            if (!o)
                continue;
            out += describeMatrix(o->world) + fmt::format(L"hidden {:d} defined {:d} elong {:g} height {:g}\n",
                                                          o->hidden, o->defined, o->elongation, o->height);
            out += o->vars.ToText();
            for (Connection& c : o->connections) {
                out += fmt::format(L"point {} ", c.id) + describeMatrix(c.world);
                if (Connection* p = c.GetPartner())
                    out += fmt::format(L"joined to {},{} ", p->owner ? p->owner->placedItemId : -1, p->id) +
                           describeMatrix(c.GetJointMatrix());
                out += L"\n" + c.vars.ToText();
            }
        }
    }
    return out;
}

class SampleProjectTest : public ShippedCatalogueTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SampleProjectTest, LoadsAgainstTheShippedCatalogueAndSurvivesSaveAndReload)
{
    TovraDoc first;
    ASSERT_TRUE(first.OnOpenDocument(sample(GetParam()).wstring())) << WideToUtf8(first.lastError);
    EXPECT_TRUE(LoadErrorText().empty()) << WideToUtf8(LoadErrorText());
    EXPECT_TRUE(state.ui.messages.empty());
    ASSERT_EQ(first.subProjects.size(), 1u);
    SolarDoc* sub = first.subProjects[0].get();
    EXPECT_GE(sub->items.size(), 3u);
    for (SolarObject* item : sub->items) {
        ASSERT_NE(item->object, nullptr);
        EXPECT_FALSE(item->object->connections.empty());
        EXPECT_EQ(item->object->vars.GetText(L"NAME"), item->name_select);
    }
    EXPECT_EQ(sub->projectVars.Get(L"OFFER_PLANT_ENABLE", L"?"), L"0");

    const std::wstring saved = (work() / "saved.tovra").wstring();
    ASSERT_TRUE(first.OnSaveDocument(saved));
    TovraDoc second;
    ASSERT_TRUE(second.OnOpenDocument(saved)) << WideToUtf8(second.lastError);
    EXPECT_EQ(describe(second), describe(first));
    ProjectInfo reread = second.info;
    reread.modifiedDate = first.info.modifiedDate;
    EXPECT_TRUE(reread == first.info);

    // Writing the reloaded document again gives the same file.
    const std::wstring again = (work() / "again.tovra").wstring();
    ASSERT_TRUE(second.OnSaveDocument(again));
    EXPECT_EQ(ReadFile(work() / "again.tovra"), ReadFile(work() / "saved.tovra"));
}

INSTANTIATE_TEST_SUITE_P(Shipped, SampleProjectTest, ::testing::Values("FlueSystem.tovra", "SolarPlant.tovra"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(ShippedCatalogueTest, FlueSampleIsBoilerPipeChimneyTerminalJoinedInThatOrder)
{
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystem.tovra").wstring()));
    SolarDoc* sub = doc.subProjects[0].get();
    EXPECT_EQ(sub->typeKey, L"pyr-x");
    ASSERT_EQ(sub->items.size(), 4u);
    const wchar_t* groups[] = {L"PYRX_BOILER", L"PYRX_CONN_PIPE", L"PYRX_CHIMNEY", L"PYRX_TERMINAL"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sub->items[i]->object->vars.GetText(L"GROUP"), groups[i]);
    auto partnerOf = [&](int item, int point) {
        Connection* p = sub->items[item]->object->connections[point].GetPartner();
        return p ? std::make_pair(p->owner->placedItemId, p->id) : std::make_pair(0, 0);
    };
    EXPECT_EQ(partnerOf(0, 0), std::make_pair(2, 1)); // boiler outlet - pipe inlet
    EXPECT_EQ(partnerOf(1, 1), std::make_pair(3, 3)); // pipe outlet - chimney inlet
    EXPECT_EQ(partnerOf(2, 1), std::make_pair(4, 1)); // chimney top - terminal
    EXPECT_EQ(doc.info.cliente.ragioneSociale, L"Condominio Le Betulle");
}

// --- the services a document is given ----------------------------------------------------------

std::vector<std::wstring>& askedModels()
{
    static std::vector<std::wstring> asked;
    return asked;
}

// A loader that notes each file it is asked for and has none of them.
Model* notingLoader(const std::wstring& file, const Vec3&)
{
    askedModels().push_back(file);
    return nullptr;
}

struct ServicesCase {
    const char* name;
    DocumentServices services;
    bool modelsAsked;
};

const ServicesCase kServices[] = {
    {"ItemsTakeTheirModelsFromTheLoaderTheDocumentWasGiven", DocumentServices{.modelLoader = &notingLoader}, true},
    {"WithoutALoaderTheItemsAreReadWithoutModels", DocumentServices{}, false},
};

class DocumentServicesTest : public ShippedCatalogueTest, public ::testing::WithParamInterface<ServicesCase>
{
};

TEST_P(DocumentServicesTest, ReachEverySubProjectOfTheDocument)
{
    askedModels().clear();
    // As an unattended run reads it: an item whose model is not there is kept without one.
    const bool batch = BatchMode;
    BatchMode = true;
    TovraDoc doc(GetParam().services);
    const bool read = doc.OnOpenDocument(sample("FlueSystem.tovra").wstring());
    BatchMode = batch;
    ASSERT_TRUE(read) << WideToUtf8(doc.lastError);
    SolarDoc* sub = doc.subProjects[0].get();
    // Read all the same: boiler, pipe, chimney and terminal.
    ASSERT_EQ(sub->items.size(), 4u);
    // Each item drawn from a model file asks the loader once (a flexible pipe makes its own).
    size_t fromFiles = 0;
    for (SolarObject* item : sub->items)
        fromFiles += item->object && item->object->geometryKind == kGeometryModel;
    ASSERT_GT(fromFiles, 0u);
    EXPECT_EQ(askedModels().size(), GetParam().modelsAsked ? fromFiles : 0u);
    // A sub-project made later takes the document's services too.
    ASSERT_TRUE(doc.CreateSubProject(99, L"pyr-x", L"2d", L"#1524", L"F"));
    EXPECT_EQ(doc.subProjects.back()->services.modelLoader, GetParam().services.modelLoader);
}

INSTANTIATE_TEST_SUITE_P(Given, DocumentServicesTest, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.name); });

// --- bad and hostile files -------------------------------------------------------------------

struct BadFileCase {
    const char* name;
    std::string from;       // text of the flue sample to replace (first occurrence)
    std::string to;         // replacement; "<cut>" truncates the file at from
    std::string expected;   // part of the refusal message
    std::string from2 = {}; // a second replacement (first occurrence), when given ("<cut>" truncates)
    std::string to2 = {};
};

class BadFileTest : public ShippedCatalogueTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadFileTest, IsRefusedWithAMessageAndLeavesTheOpenDocumentUnchanged)
{
    const BadFileCase& row = GetParam();
    std::string text = ReadFile(sample("FlueSystem.tovra"));
    const size_t at = text.find(row.from);
    ASSERT_NE(at, std::string::npos) << row.from;
    if (row.to == "<cut>")
        text.resize(at);
    else
        text.replace(at, row.from.size(), row.to);
    if (!row.from2.empty()) {
        const size_t at2 = text.find(row.from2);
        ASSERT_NE(at2, std::string::npos) << row.from2;
        if (row.to2 == "<cut>")
            text.resize(at2);
        else
            text.replace(at2, row.from2.size(), row.to2);
    }
    const std::filesystem::path bad = work() / "bad project.tovra";
    WriteFile(bad, text);

    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(sample("SolarPlant.tovra").wstring()));
    doc.currentSubDoc = doc.subProjects[0].get();
    const std::wstring before = describe(doc);
    state.ui.messages.clear();

    EXPECT_FALSE(TovraDoc::ReadXml(bad.wstring(), &doc, true, LOAD_NEW_GROUP));
    EXPECT_EQ(describe(doc), before);
    EXPECT_EQ(doc.subProjects.size(), 1u);
    EXPECT_EQ(doc.currentSubDoc, doc.subProjects[0].get());
    // One message, naming the file and the reason: the parts that failed on the way say so in the
    // log only.
    ASSERT_EQ(state.ui.messages.size(), 1u);
    const std::string message = WideToUtf8(state.ui.messages.back().text);
    EXPECT_NE(message.find("bad project.tovra"), std::string::npos) << message;
    EXPECT_NE(message.find(row.expected), std::string::npos) << message;

    // A fresh document opened on the file is refused too and holds nothing.
    TovraDoc fresh;
    EXPECT_FALSE(fresh.OnOpenDocument(bad.wstring()));
    EXPECT_TRUE(fresh.subProjects.empty());

    // The catalogue is untouched whatever the file asked for.
    DbResult count;
    ASSERT_TRUE(count.QueryText(L"SELECT count(*) FROM objects WHERE varname='NAME'"));
    EXPECT_GT(std::stoi(count.GetValue(0)), 100);
}

const BadFileCase kBadFiles[] = {
    {"VersionOneDotOne", "version=\"1.10\"", "version=\"1.1\"", "version is '1.1'"},
    {"VersionOneDotHundred", "version=\"1.10\"", "version=\"1.100\"", "version is '1.100'"},
    {"VersionMissing", "version=\"1.10\" ", "", "version is ''"},
    {"ProjectWithoutId", "<project id=\"1\" ", "<project ", "no valid \"id\""},
    {"ProjectWithNonNumericId", "<project id=\"1\" ", "<project id=\"one\" ", "no valid \"id\""},
    {"ProjectWithoutType", " type=\"pyr-x\"", "", "no \"type\""},
    {"TruncatedXml", "<joints>", "<cut>", "not well-formed"},
    // Cut short, it is damaged whatever its first tag says: it was refused for its version ("its
    // version is ''").
    {"TruncatedWithoutVersion", "version=\"1.10\" ", "", "not well-formed", "<joints>", "<cut>"},
    // Whole XML, but no project: not its version's fault either.
    {"WholeButNoProject", "<document version=\"1.10\" id=", "<documento id=",
     "the file is damaged: it does not begin with a project's 'document' element", "</document>", "</documento>"},
    // Broken inside the list of items, which is read while it is being parsed.
    {"MismatchedTagAmongTheItems", "</name_select>", "</name_selekt>", "not well-formed"},
    {"DropTableAfterTheQuery", "</query>", "; DROP TABLE objects</query>", "more than one statement"},
    {"DeleteInsteadOfSelect", "<query>SELECT DISTINCT(objid)",
     "<query>DELETE FROM objects WHERE objid IN (SELECT objid", "not a SELECT"},
    {"SelectIntoAttachedFile", "<query>SELECT", "<query>ATTACH DATABASE 'x.db' AS x; SELECT", "not a SELECT"},
    {"SolarObjectWithoutId", "<solarobject id=\"1\">", "<solarobject>", "no valid \"id\""},
    {"MissingObjectElement", "<object>", "<objekt>", "missing or damaged", "</object>", "</objekt>"},
    {"PipeWithMoreConnectionsThanPoints", "<connection id=\"2\">", "<connection id=\"3\"/><connection id=\"2\">",
     "missing or damaged"},
    {"PipeWithOneControlPoint", "<points>0 0 0; 0 0.25 0; 0 0.5 0; 0 0.75 0; 0 1 0; </points>",
     "<points>0 0 0; </points>", "two control points"},
    // A "points" element without a point is a pipe of none, not the shape the pipe was made with.
    {"PipeWithNoControlPoint", "<points>0 0 0; 0 0.25 0; 0 0.5 0; 0 0.75 0; 0 1 0; </points>", "<points> </points>",
     "two control points"},
    // A joint names the item and the point (or the item it lacks) that make it unreadable.
    {"JointToMissingItem", "object2=\"2,1\"", "object2=\"9,1\"", "names item 9, which the project does not hold"},
    {"JointPointZero", "object1=\"1,1\"", "object1=\"1,0\"", "joins connection point 0 of item 1, which has 1"},
    {"JointPointBeyondCount", "object1=\"1,1\"", "object1=\"1,2\"", "joins connection point 2 of item 1, which has 1"},
    // Sizes that a placed item cannot have.
    {"NegativeElongation", "<elongation>1</elongation>", "<elongation>-1000</elongation>",
     "its elongation \"-1000\" is not a positive number"},
    {"ElongationNotANumber", "<elongation>1</elongation>", "<elongation>nan</elongation>",
     "its elongation \"nan\" is not a number (the calculation cannot use it)"},
    {"HeightBeyondAFloat", "<height>0</height>", "<height>1e308</height>",
     "its height \"1e308\" is larger than 3.4e38"},
    // The placement's numbers read whole, as every number a file holds: "3,5" and "0x3" were read as
    // 3 (the item drawn three times as tall), an empty stretch as 1, a flag of "", "0x3" or NaN as
    // 0. The text is quoted as it stands.
    {"ElongationWithADecimalComma", "<elongation>1</elongation>", "<elongation>3,5</elongation>",
     "its elongation \"3,5\" is not a number: a number is written with '.' for its decimals"},
    {"ElongationHexadecimal", "<elongation>1</elongation>", "<elongation>0x3</elongation>",
     "its elongation \"0x3\" is not a number"},
    {"ElongationEmpty", "<elongation>1</elongation>", "<elongation></elongation>",
     "its elongation \"\" is empty: a number is required"},
    {"ElongationBlank", "<elongation>1</elongation>", "<elongation> </elongation>",
     "its elongation \" \" is empty: a number is required"},
    {"HeightWithADecimalComma", "<height>0</height>", "<height>0,5</height>", "its height \"0,5\" is not a number"},
    {"DefinedEmpty", "<defined>1</defined>", "<defined></defined>", "its defined \"\" is empty: a number is required"},
    {"DefinedHexadecimal", "<defined>1</defined>", "<defined>0x3</defined>", "its defined \"0x3\" is not a number"},
    {"DefinedNaN", "<defined>1</defined>", "<defined>NaN</defined>",
     "its defined \"NaN\" is not a number (the calculation cannot use it)"},
    {"DefinedHalf", "<defined>1</defined>", "<defined>0.5</defined>",
     "its defined \"0.5\" is not a whole number written in digits"},
    {"HiddenWord", "<hidden>0</hidden>", "<hidden>no</hidden>", "its hidden \"no\" is not a number"},
    {"PositionWithADecimalComma", "<position>0 0 0</position>", "<position>1,5 0 0</position>",
     "its position \"1,5 0 0\" holds \"1,5\", which is not a number"},
    {"PositionOfTwoNumbers", "<position>0 0 0</position>", "<position>0 0</position>",
     "its position \"0 0\" holds 2 numbers, where 3 are required"},
    {"PositionEmpty", "<position>0 0 0</position>", "<position></position>",
     "its position \"\" is empty: 3 numbers are required"},
    {"OrientationHexadecimal", "<orientation>0 0 0 1</orientation>", "<orientation>0 0 0 0x1</orientation>",
     "its orientation \"0 0 0 0x1\" holds \"0x1\", which is not a number"},
    {"MatrixWithNaN", "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>",
     "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 NaN 0 0 1</matrix>",
     "its matrix \"1 0 0 0 0 1 0 0 0 0 1 0 NaN 0 0 1\" holds \"NaN\", which is not a number (the calculation"},
    {"MatrixBeyondSinglePrecision", "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>",
     "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 -1e39 0 0 1</matrix>", "holds \"-1e39\", which is larger than 3.4e38"},
    {"MatrixOfFifteenNumbers", "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>",
     "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0</matrix>", "holds 15 numbers, where 16 are required"},
    // A joint's matrices place the items it joins: read the same way.
    {"JointMatrixWithADecimalComma", "<matrix1>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix1>",
     "<matrix1>1 0 0 0 0 1 0 0 0 0 1 0 0 1,5 0 1</matrix1>",
     "its matrix1 \"1 0 0 0 0 1 0 0 0 0 1 0 0 1,5 0 1\" holds \"1,5\", which is not a number"},
    {"JointMatrixEmpty", "<matrix2>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix2>", "<matrix2> </matrix2>",
     "its matrix2 \" \" is empty: 16 numbers are required"},
    // A pipe's control points, each three numbers read whole: "1,5" was read as 1, a missing
    // number as 0, a word after the third dropped.
    {"PipePointWithADecimalComma", "<points>0 0 0; 0 0.25 0; 0 0.5 0;", "<points>0 0 0; 0 0,25 0; 0 0.5 0;",
     "its control point 2 \"0 0,25 0\" holds \"0,25\", which is not a number"},
    {"PipePointOfTwoNumbers", "<points>0 0 0; 0 0.25 0;", "<points>0 0 0; 0 0.25;",
     "its control point 2 \"0 0.25\" holds 2 numbers, where 3 are required"},
    {"PipePointWithAWordAfterIt", "<points>0 0 0;", "<points>0 0 0 m;",
     "its control point 1 \"0 0 0 m\" holds \"m\", which is not a number"},
    {"PipePointBeyondSinglePrecision", "<points>0 0 0;", "<points>0 0 -1e39;",
     "its control point 1 \"0 0 -1e39\" holds \"-1e39\", which is larger than 3.4e38"},
    {"QueryOfAGigabyteValue", "<query>SELECT DISTINCT(objid)",
     "<query>SELECT DISTINCT(objid + 0 * length(randomblob(1000000000)))", "longer than the 65536 bytes"},
};

// A file longer than 65,535 lines names a damaged item by its own line, not by the last line
// libxml2 can keep in an element (65535).
TEST_F(ShippedCatalogueTest, DamagedItemPastLine65535IsNamedByItsLine)
{
    std::string text = ReadFile(sample("FlueSystem.tovra"));
    const std::string item = "<solarobject id=\"1\">";
    const size_t at = text.find(item);
    ASSERT_NE(at, std::string::npos);
    // Blank lines between the items (the reader drops them), then the first item without its id.
    text.replace(at, item.size(), std::string(70000, '\n') + "<solarobject>");
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(text.find("<solarobject>")), '\n'));
    ASSERT_GT(line, 70000u);
    const std::filesystem::path file = work() / "long.tovra";
    WriteFile(file, text);
    TovraDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(file.wstring()));
    const std::string why = WideToUtf8(doc.lastError);
    EXPECT_NE(why.find(fmt::format("placed item at line {} has no valid \"id\"", line)), std::string::npos) << why;
}

// A query stored in the file that would run for minutes, or make a value of a gigabyte, is
// stopped: the file is refused at once, with the query named as the cause.
TEST_F(ShippedCatalogueTest, RunawayStoredQueryIsStoppedNotWaitedFor)
{
    std::string text = ReadFile(sample("FlueSystem.tovra"));
    const std::string from =
        "<query>SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='PYRX_BOILER'";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(),
                 "<query>SELECT DISTINCT(a.objid) FROM objects a, objects b, objects c WHERE a.varname='GROUP' AND "
                 "a.varvalue='PYRX_BOILER'");
    const std::filesystem::path file = work() / "runaway.tovra";
    WriteFile(file, text);
    TovraDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(file.wstring()));
    EXPECT_TRUE(doc.subProjects.empty());
    const std::string log = ReadFile(work() / "test.log");
    EXPECT_NE(log.find("the query was stopped after"), std::string::npos) << log;
    // The refusal names the query, not the joints that name its item.
    const std::string why = WideToUtf8(doc.lastError);
    EXPECT_NE(why.find("objects a, objects b, objects c"), std::string::npos) << why;
    EXPECT_NE(why.find("the query was stopped"), std::string::npos) << why;
    EXPECT_EQ(why.find("joint"), std::string::npos) << why;

    text.replace(text.find("DISTINCT(a.objid)"), 17, "randomblob(1000000000)");
    WriteFile(file, text);
    TovraDoc blob;
    EXPECT_FALSE(blob.OnOpenDocument(file.wstring()));
    EXPECT_NE(WideToUtf8(blob.lastError).find("longer than the 65536 bytes"), std::string::npos)
        << WideToUtf8(blob.lastError);
}

INSTANTIATE_TEST_SUITE_P(Refused, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
