// A user starts the window program whose catalogue file was damaged (emptied, cut in half by a full
// disk, overwritten, with damaged pages, or replaced by another program's database): the start
// says, in a window of its own in the program's language, what is wrong with the catalogue and how
// to get it back, and ends without a main window, the catalogue left as it was. The user does what
// the box says, deletes the file, starts again: the catalogue is built anew and the program opens.
// Before, the window program ended within half a second without a window and without a word.

#include "catalogue/CommonDb.h"
#include "gui/scenarios/ShippedProgram.h"
#include "TestSupport.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"

#include <wx/dialog.h>
#include <wx/statbmp.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace damaged_catalogue_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

std::string junk(size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

void overwrite(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

struct CatalogueDamage {
    const char* name;
    std::function<void(const fs::path& catalogue)> damage;
    const char* reason; // the box's words for it, in Italian as Data/config.xml ships the program
};

const CatalogueDamage kCatalogueDamages[] = {
    {"Emptied", [](const fs::path& f) { fs::resize_file(f, 0); }, "il file è vuoto"},
    {"HalfAFile", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
     "il file è troncato: contiene "},
    {"RandomBytes", [](const fs::path& f) { overwrite(f, junk(fs::file_size(f))); },
     "il file non è un database SQLite"},
    // Pages 100 to 129 of 4 KB overwritten; the last re-import's copy lies beside it.
    {"DamagedPages",
     [](const fs::path& f) {
         fs::copy_file(f, fs::path(f).replace_extension(".bak"), fs::copy_options::overwrite_existing);
         std::string bytes = testsupport::TempAppFolder::read(f);
         bytes.replace(100 * 4096, 30 * 4096, junk(30 * 4096));
         overwrite(f, bytes);
     },
     "il controllo d'integrità trova pagine danneggiate"},
    {"AnotherProgramsDatabase",
     [](const fs::path& f) {
         overwrite(f, "");
         DbConnection other;
         ASSERT_TRUE(other.OpenWritable(f.string().c_str()));
         ASSERT_TRUE(other.ExecText(L"CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')"));
     },
     "è un database, ma non un catalogo"},
};

class DamagedCatalogue : public ShippedProgram, public ::testing::WithParamInterface<CatalogueDamage>
{
};

TEST_P(DamagedCatalogue, IsNamedInAWindowAndDeletingItBringsItBack)
{
    const fs::path catalogue = Folder() / "Data" / "CommonDb.db";
    GetParam().damage(catalogue);
    const std::string damaged = testsupport::TempAppFolder::read(catalogue);

    bool icon = false;
    const SeenDialog refusal = WhenMessageBoxShows("Il catalogo ", wxID_OK, [&icon](const wxRect&) {
        Step("the damaged catalogue refused");
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxDialog*>(top); box && box->IsModal())
                icon = icon || FindFirst<wxStaticBitmap>(box) != nullptr;
    });
    EXPECT_EQ(StartRefused(), 1);
    ASSERT_TRUE(refusal->shown) << "the start ended without a word";
    EXPECT_EQ(refusal->title, "Errore");
    // The box wraps its lines to the screen: read as one text.
    std::string said;
    for (char c : refusal->message.utf8_string())
        if (c != '\n' || (!said.empty() && said.back() != ' '))
            said += c == '\n' ? ' ' : c;
    EXPECT_NE(said.find("Il catalogo " + catalogue.string() + " non si può usare: " + GetParam().reason),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Per riaverlo lo si cancelli: alla prossima partenza il programma a finestre lo costruisce "
                        "di nuovo dalle cartelle di lavoro di " +
                        (Folder() / "Data").string()),
              std::string::npos)
        << said;
    const bool backup = fs::exists(Folder() / "Data" / "CommonDb.bak");
    EXPECT_EQ(said.find("Oppure si rimetta al suo posto la copia " + (Folder() / "Data" / "CommonDb.bak").string()) !=
                  std::string::npos,
              backup)
        << said;
    EXPECT_TRUE(icon) << "the box shows no icon";
    EXPECT_EQ(testsupport::TempAppFolder::read(catalogue), damaged) << "the refused catalogue was changed";

    // As the box says: the file deleted, the next start builds the catalogue again and opens.
    fs::remove(catalogue);
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, wxID_OK)); });
    StartProgram();
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(fs::exists(catalogue));
    Step("the catalogue built again, the program open");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedCatalogue, ::testing::ValuesIn(kCatalogueDamages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace damaged_catalogue_scenario
