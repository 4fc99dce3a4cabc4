#include "core/FolderStatistics.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempAppFolder;

namespace {
std::string project(const std::string& code)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document version=\"1.10\"><projects><project>"
           "<offerList><result><row><col>" + code + "</col><col>2</col></row></result></offerList>"
           "</project></projects></document>";
}
}  // namespace

TEST(FolderStatistics, ListsOfferRowsOfProjectFoldersOnly)
{
    TempAppFolder app;
    TempAppFolder tree;  // its path holds no '_', which would exclude every file
    app.write("x", "");
    ASSERT_TRUE(OpenLogFileNamed(L"stat.log"));
    tree.write("Alpha/plant.tovra", project("A1"));
    tree.write("Alpha/plant_old.tovra", project("SKIPPED-UNDERSCORE"));
    tree.write("Alpha/notes.txt", project("SKIPPED-EXTENSION"));
    tree.write("Beta/b.TOVRA", project("B1"));
    tree.write("Gamma.v2/g.tovra", project("SKIPPED-DOTTED-FOLDER"));
    tree.write("Delta/broken.tovra", "<document><projects>");
    tree.write("Delta/empty.tovra", "<document/>");
    tree.write("loose.tovra", project("SKIPPED-NOT-IN-A-FOLDER"));

    EXPECT_EQ(RunFolderStatistics(tree.folder()), 4);
    const std::string log = TempAppFolder::read(PathToNative(GetLogFilePath()));
    EXPECT_NE(log.find("Alpha\tplant\tA1\t2\t\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Beta\tb\tB1\t2\t\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("SKIPPED"), std::string::npos) << log;
    EXPECT_LT(log.find("Alpha\t"), log.find("Beta\t"));
}

TEST(FolderStatistics, MissingFolderVisitsNothing)
{
    TempAppFolder app;
    EXPECT_EQ(RunFolderStatistics(app.folder() + L"none"), 0);
}
