// A number is read one way by the check of a project's values and by the calculations: "0x3" is no
// number (the check once read it as 3 where the flue calculation read a chimney of height 0, and
// the air duct's quote billed "0xC" m as 10 m), nor is "3,5" or "3abc" (read as their leading 3).
// Each unattended switch that calculates or prices a discipline refuses each of them in one
// sentence naming the item, the key and the value, exits with 1 and leaves the project as it was.

#include "TestSupport.h"
#include "core/Strings.h"
#include "reports/RtfTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace number_text_run_test
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

// A discipline's run: its sample, its switch, and a number it reads (an item's key by GROUP).
struct DisciplineRun {
    const char* name;
    const char* sample;
    const char* mode;
    const char* group;
    const char* key;
};

const DisciplineRun kRuns[] = {
    {"FlueCalculation", "FlueSystemFull.tovra", "/cc", "PYRX_CHIMNEY", "ALTEZZA"},
    {"FlueQuote", "FlueSystemFull.tovra", "/pc", "PYRX_CONN_PIPE", "SVILUPPO"},
    {"SolarCalculation", "SolarPlantFull.tovra", "/c", "FLEX", "LENGHT"},
    {"SolarQuote", "SolarPlantFull.tovra", "/p", "TANK", "VOL_TANK"},
    {"EquationCalculation", "EquationPlant.tovra", "/ce", "LOAD_RBT", "tempMandata"},
    {"EquationQuote", "EquationPlant.tovra", "/pe", "LOAD_ACS", "gennaio"},
    {"CascadeCalculation", "BoilerCascade.tovra", "/cg", "BOILER_TARQ", "webPowerTOT"},
    {"CascadeQuote", "BoilerCascade.tovra", "/pg", "BOILER_TARQ", "tollGen"},
    {"AirDuctQuote", "AirDuct.tovra", "/pm", "TUBAZIONE", "L_CANALE"},
};

const char* const kTexts[] = {"0x3", "3,5", "3abc"};

struct Case {
    DisciplineRun run;
    const char* text;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const DisciplineRun& r : kRuns)
        for (const char* t : kTexts)
            out.push_back({r, t});
    return out;
}

std::string caseName(const Case& c)
{
    std::string text = c.text;
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return std::string(c.run.name) + "_" + text;
}

// The key's value in every item of group set to value (the key is added where an item lacks it).
std::string setItemValue(const std::string& project, const std::string& group, const std::string& key,
                         const std::string& value)
{
    std::string out;
    const std::regex item(R"(<solarobject id="\d+">[\s\S]*?</solarobject>)");
    size_t last = 0;
    for (auto it = std::sregex_iterator(project.begin(), project.end(), item); it != std::sregex_iterator(); ++it) {
        std::string body = it->str();
        if (body.find("<GROUP>" + group + "</GROUP>") != std::string::npos) {
            const std::regex element("<" + key + ">[^<]*</" + key + ">");
            if (std::regex_search(body, element))
                body = std::regex_replace(body, element, "<" + key + ">" + value + "</" + key + ">");
            else
                body = std::regex_replace(body, std::regex("<GROUP>" + group + "</GROUP>"),
                                          "<GROUP>" + group + "</GROUP><" + key + ">" + value + "</" + key + ">");
        }
        out += project.substr(last, static_cast<size_t>(it->position()) - last) + body;
        last = static_cast<size_t>(it->position() + it->length());
    }
    return out + project.substr(last);
}

// The program in a folder of its own, run as a user runs it.
class ProgramRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::CopyProgramFolder(TOVRA3D_EXE, TOVRA_BUILT_PROGRAM_DIR, program.path(),
                                       testsupport::kSettingsAndEngines);
    }

    // The program run in its folder; its exit status and standard error.
    int run(const std::vector<std::string>& args, std::string& errors)
    {
        const fs::path errorFile = program.path() / "stderr.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::chdir(program.path().c_str()) != 0)
                ::_exit(120);
            ::dup2(fd, 2);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            std::vector<char*> argv;
            const std::string exe = (program.path() / "Tovra3D").string();
            argv.push_back(const_cast<char*>(exe.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(121);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        errors = TempAppFolder::read(errorFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempAppFolder program;
};

class NumberTextRun : public ProgramRun, public ::testing::WithParamInterface<Case>
{
};

TEST_P(NumberTextRun, IsRefusedInOneSentenceAndNothingChanges)
{
    const Case& c = GetParam();
    const std::string original = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / c.run.sample);
    const std::string edited = setItemValue(original, c.run.group, c.run.key, c.text);
    ASSERT_NE(edited, original);
    const fs::path file = program.write(std::string("Projects/") + c.run.sample, edited);

    std::string errors;
    EXPECT_EQ(run({c.run.mode, std::string("Projects/") + c.run.sample}, errors), 1) << errors;
    EXPECT_NE(errors.find("input error: item \""), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::string(c.run.key) + " = " + c.text + " is not a number"), std::string::npos) << errors;
    EXPECT_NE(errors.find("nothing was changed"), std::string::npos) << errors;
    // One sentence on one line.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    EXPECT_EQ(TempAppFolder::read(file), edited);
    // The same project with the number as it should be written runs past the check.
    const fs::path plain = program.write(std::string("Projects/plain-") + c.run.sample,
                                         setItemValue(original, c.run.group, c.run.key, "3"));
    run({c.run.mode, plain.string()}, errors);
    EXPECT_EQ(errors.find("is not a number"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Runs, NumberTextRun, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return caseName(info.param); });

// The hot water drawn in a month, beyond any plant's (the solar solver once refused it only after
// the run had rewritten the project with an "error" row): refused by the check before anything
// runs, naming the month's key, its value and its range; the project byte for byte as it was.
struct MonthlyLoad {
    const char* name;
    const char* sample;
    const char* mode;
    const char* key;
    const char* value;
};

class MonthlyLoadRun : public ProgramRun, public ::testing::WithParamInterface<MonthlyLoad>
{
};

TEST_P(MonthlyLoadRun, IsRefusedBeforeAnythingIsWritten)
{
    const MonthlyLoad& c = GetParam();
    const std::string original = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / c.sample);
    const std::string edited = setItemValue(original, "LOAD_ACS", c.key, c.value);
    ASSERT_NE(edited, original);
    const fs::path file = program.write(std::string("Projects/") + c.sample, edited);
    const auto before = fs::last_write_time(file);

    std::string errors;
    EXPECT_EQ(run({c.mode, std::string("Projects/") + c.sample}, errors), 1) << errors;
    EXPECT_NE(errors.find(std::string(c.key) + " = " + c.value), std::string::npos) << errors;
    EXPECT_NE(errors.find("(an amount of hot water from 0 to 100000000 l a month)"), std::string::npos) << errors;
    EXPECT_EQ(TempAppFolder::read(file), edited);
    EXPECT_EQ(fs::last_write_time(file), before) << "the project was written again";
}

INSTANTIATE_TEST_SUITE_P(Months, MonthlyLoadRun,
                         ::testing::Values(MonthlyLoad{"SolarJanuaryNegative", "SolarPlantFull.tovra", "/c",
                                                       "gennaio", "-1e9"},
                                           MonthlyLoad{"SolarDecemberHuge", "SolarPlantFull.tovra", "/c",
                                                       "dicembre", "1e30"},
                                           MonthlyLoad{"EquationJulyNegative", "EquationPlant.tovra", "/ce",
                                                       "luglio", "-1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cascade discount a project file holds outside -100 to 100 % (written into the file by hand) is
// never billed: each quote switch whose discipline bills the cascade refuses the run with status 1,
// naming the field and the value, writes no offer and leaves the project as it was. The same
// project with the discount within the range, with its two decimals, is quoted, a negative one (a
// surcharge) as well, and keeps it as written; the flue design's quote file bills it with both
// decimals: its line is the discount's share of what the lines before it left, to the cent.
struct StoredDiscount {
    const char* name;
    const char* sample;
    const char* calculation; // the switch that makes the project the quote reads, or null
    const char* quote;
    const char* quoted; // the project quoted, in Projects/
    const char* field;
    const char* value;
    const char* sentence;
    const char* within; // a value of the field within the range: a discount, or a surcharge below 0
    const char* twoDecimals; // another, with two decimals
};

class StoredDiscountRun : public ProgramRun, public ::testing::WithParamInterface<StoredDiscount>
{
};

// The project with field set to value in the variables of every sub-project.
std::string withProjectVar(const std::string& project, const std::string& field, const std::string& value)
{
    const std::regex vars(R"((<project [^>]*>\s*<vars>))");
    return std::regex_replace(project, vars, "$1<" + field + ">" + value + "</" + field + ">");
}

// The offers, sheets and documents of Projects/.
std::vector<std::string> offersIn(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find("OFFER") != std::string::npos || e.path().extension() == ".rtf" ||
            e.path().extension() == ".xlsx")
            out.push_back(name);
    }
    return out;
}

TEST_P(StoredDiscountRun, IsRefusedNamingTheFieldAndNoOfferIsWritten)
{
    const StoredDiscount& c = GetParam();
    program.write(std::string("Projects/") + c.sample,
                  TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects" / c.sample));
    std::string errors;
    if (c.calculation) {
        ASSERT_EQ(run({c.calculation, std::string("Projects/") + c.sample}, errors), 0) << errors;
    }
    const fs::path quoted = program.path() / "Projects" / c.quoted;
    const std::string calculated = TempAppFolder::read(quoted);
    const std::string edited = withProjectVar(calculated, c.field, c.value);
    ASSERT_NE(edited, calculated);
    program.write(std::string("Projects/") + c.quoted, edited);
    const std::vector<std::string> offersBefore = offersIn(program.path() / "Projects");

    EXPECT_EQ(run({c.quote, quoted.string()}, errors), 1) << errors;
    EXPECT_NE(errors.find(c.sentence), std::string::npos) << errors;
    EXPECT_EQ(TempAppFolder::read(quoted), edited);
    EXPECT_EQ(offersIn(program.path() / "Projects"), offersBefore);

    // Within the range, the same project is quoted.
    for (const std::string within : {c.within, c.twoDecimals}) {
        SCOPED_TRACE(within);
        program.write(std::string("Projects/") + c.quoted, withProjectVar(calculated, c.field, within));
        EXPECT_EQ(run({c.quote, quoted.string()}, errors), 0) << errors;
        EXPECT_EQ(errors.find("a 100 %"), std::string::npos) << errors;
        EXPECT_NE(TempAppFolder::read(quoted).find("<" + std::string(c.field) + ">" + within + "</"),
                  std::string::npos);
        const fs::path file = program.path() / "Projects" / (fs::path(c.quoted).stem().string() + "-OFFER.json");
        if (!fs::exists(file))
            continue;
        const nlohmann::json offer = nlohmann::json::parse(TempAppFolder::read(file), nullptr, false);
        ASSERT_TRUE(offer.is_object());
        // Cents and hundredths of a percent.
        auto hundredths = [](const nlohmann::json& number) { return std::llround(number.get<double>() * 100.0); };
        long long left = hundredths(offer["discountedTotal"]);
        for (const nlohmann::json& line : offer["discounts"]) {
            const long long percent = hundredths(line["percent"]);
            if (line["field"] == c.field) {
                EXPECT_EQ(percent, std::llround(std::stod(within) * 100.0));
            }
            // What the discount takes: its share of what is left, half a cent away from zero.
            const long long share =
                (std::llabs(left * percent) * 2 + 10000) / 20000 * (left * percent < 0 ? -1 : 1);
            EXPECT_EQ(hundredths(line["amount"]), -share) << line.dump();
            left -= share;
        }
        EXPECT_EQ(hundredths(offer["totalAfterDiscounts"]), left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Quotes, StoredDiscountRun,
    ::testing::Values(
        StoredDiscount{"Solar", "SolarPlantFull.tovra", "/c", "/p", "SolarPlantFull_1.tovra", "DISC1", "150",
                       "Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %", "15", "12.55"},
        StoredDiscount{"Flue", "FlueAssembly.tovra", nullptr, "/pc", "FlueAssembly.tovra", "DISC2", "-100.5",
                       "Sconto 2 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non -100.5 %", "-10", "-2.25"},
        StoredDiscount{"Equation", "EquationPlant.tovra", "/ce", "/pe", "EquationPlant_1.tovra", "DISC3", "100.5",
                       "Sconto 3 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 100.5 %", "-100", "33.33"},
        StoredDiscount{"Cascade", "BoilerCascade.tovra", "/cg", "/pg", "BoilerCascade_1.tovra", "DISC1", "1e3",
                       "Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 1e3 %", "15", "7.77"},
        StoredDiscount{"AirDuct", "AirDuct.tovra", nullptr, "/pm", "AirDuct.tovra", "DISC2", "-1e3",
                       "Sconto 2 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non -1e3 %", "-0.5", "0.04"}),
    [](const auto& info) { return std::string(info.param.name); });

// The offer report of a project whose quote holds a cascade discount outside -100 to 100 % is not
// written: the run fails naming the field; the same project within the range is printed.
// A suite of its own: ProgramRun names another fixture in the program's run tests.
using OfferReportRun = ProgramRun;

TEST_F(OfferReportRun, WithAStoredDiscountOutsideItsRangeIsNotWritten)
{
    const std::string sample = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/SolarOffer.tovra");
    const fs::path report = program.path() / "Projects/SolarOffer_Offerta.rtf";
    std::string errors;
    program.write("Projects/SolarOffer.tovra", withProjectVar(sample, "DISC1", "150"));
    EXPECT_NE(run({"/f", "Projects/SolarOffer.tovra", "/path", "Offerta"}, errors), 0) << errors;
    EXPECT_NE(errors.find("Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(report));
    program.write("Projects/SolarOffer.tovra", withProjectVar(sample, "DISC1", "15"));
    EXPECT_EQ(run({"/f", "Projects/SolarOffer.tovra", "/path", "Offerta"}, errors), 0) << errors;
    EXPECT_TRUE(fs::exists(report));
}

// "/f" reads every number of an offer document as the program's language writes numbers (Italian:
// "12,5" is 12.5), or refuses the offer in one sentence naming the file, the item and its key, and
// the text as it stands, writing nothing. An item the price list lacks is printed and named on
// standard error and in the log. Hand figures on the sample (2 collectors at 690.00, the tank
// 1,190.00, the DN 20 pipe at 12.00 a metre, the boiler 1,850.00; 2 % transport, 10 % VAT): 12,5 m
// of pipe is 150.00, so 1,380.00 + 1,190.00 + 150.00 + 1,850.00 = 4,570.00; 2,5 % transport
// 114.25, taxable 4,684.25, VAT 468.425 (468.43): 5,152.68.
struct OfferDocumentCase {
    const char* name;
    const char* from; // a text of the sample
    const char* to;   // what it becomes
    int status;       // 0: written; else refused
    std::vector<std::string> said;    // on standard error (and, for a warning, in the log)
    std::vector<std::string> printed; // in the offer
};

class OfferDocumentRun : public ProgramRun, public ::testing::WithParamInterface<OfferDocumentCase>
{
};

TEST_P(OfferDocumentRun, ReadsEveryNumberOrRefusesNamingItemAndKey)
{
    const OfferDocumentCase& c = GetParam();
    std::string sample = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/SolarOffer.tovra");
    sample = std::regex_replace(sample, std::regex("<code>FN-TS-020</code><qty>10</qty>"),
                                "<code>FN-TS-020</code><qty>12,5</qty>");
    const std::string edited = std::regex_replace(sample, std::regex(c.from), c.to);
    ASSERT_NE(edited, sample);
    const fs::path file = program.write("Projects/SolarOffer.tovra", edited);
    const fs::path report = program.path() / "Projects/SolarOffer_Offerta.rtf";
    std::string errors;
    const int status = run({"/f", "Projects/SolarOffer.tovra", "/path", "Offerta"}, errors);
    EXPECT_EQ(TempAppFolder::read(file), edited);
    const std::string log = TempAppFolder::read(program.path() / "Projects/SolarOffer.log");
    for (const std::string& sentence : c.said) {
        EXPECT_NE(errors.find(sentence), std::string::npos) << sentence << "\n" << errors;
        EXPECT_NE(log.find(sentence), std::string::npos) << sentence << "\n" << log;
    }
    if (c.status != 0) {
        EXPECT_NE(status, 0) << errors;
        EXPECT_FALSE(fs::exists(report));
        return;
    }
    ASSERT_EQ(status, 0) << errors;
    const rtftest::RtfDocument offer = rtftest::ParseRtf(TempAppFolder::read(report));
    ASSERT_TRUE(offer.ok) << offer.error;
    for (const std::string& line : c.printed)
        EXPECT_NE(offer.text.find(line), std::string::npos) << line << "\n" << offer.text;
}

INSTANTIATE_TEST_SUITE_P(
    Offers, OfferDocumentRun,
    ::testing::Values(
        OfferDocumentCase{"DecimalCommaQuantityAndTransport", "<WEB_TRASPO>2</WEB_TRASPO>",
                          "<WEB_TRASPO>2,5</WEB_TRASPO>", 0, {},
                          {"FN-TS-020\t", "\tm\t12,5\t12,00\t150,00\t", "Totale di listino: 4.570,00",
                           "Trasporto: 2,5 % (114,25 ", "IVA: 10,0 % (468,43 ", "Totale offerta: 5.152,68"}},
        OfferDocumentCase{"LettersForAQuantity", "<qty>12,5</qty>", "<qty>abc</qty>", 1,
                          {"item 3 (\"FN-TS-020\") of \"solarOffer\" in ",
                           "SolarOffer.tovra has the quantity qty \"abc\", which is not a number (a quantity is "
                           "written as 12,5); no offer was written"},
                          {}},
        OfferDocumentCase{"NegativeQuantity", "<qty>12,5</qty>", "<qty>-2</qty>", 1,
                          {"SolarOffer.tovra has the quantity qty \"-2\", which is negative; no offer was written"},
                          {}},
        OfferDocumentCase{"NegativeVat", "<WEB_IVA>10</WEB_IVA>", "<WEB_IVA>-10</WEB_IVA>", 1,
                          {"the VAT WEB_IVA of ", "SolarOffer.tovra is \"-10\", outside 0 to 100 %; no offer was written"},
                          {}},
        OfferDocumentCase{"GeneratorThePriceListLacks", "<code>AUREA 24 B</code>", "<code>CALDAIA-X</code>", 0,
                          {"Parti senza prezzo nel listino, quotate a 0: CALDAIA-X"},
                          {"CALDAIA-X\tnon presente nel listino\t\t1\t0,00\t0,00\t", "Totale di listino: 2.720,00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A saved quote row's quantity and price are read as the project file writes numbers ('.' before
// the decimals), by the window and every quote run alike: a row added by hand that a file holds as
// "2,5" or "1.190,50" (edited by hand, or written by another program) refuses the air duct's quote
// naming the row, the field and the text; nothing is written. Written "2.5" and "1190.50", the same
// row is quoted.
struct SavedRowFigure {
    const char* name;
    const char* qty;
    const char* price;
    const char* sentence; // nullptr: quoted
};

class SavedRowFigureRun : public ProgramRun, public ::testing::WithParamInterface<SavedRowFigure>
{
};

TEST_P(SavedRowFigureRun, IsReadAsTheFileWritesNumbers)
{
    const SavedRowFigure& c = GetParam();
    const std::string sample = TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Projects/AirDuct.tovra");
    const size_t end = sample.find("</project>");
    ASSERT_NE(end, std::string::npos);
    const std::string edited = sample.substr(0, end) +
                               "<projectOffer><entry><CODE>FN-EXTRA</CODE><NAME>FN-EXTRA</NAME><MANUFACTURER>Fumaria "
                               "Nord</MANUFACTURER><ORIGIN_PREV>MANUAL</ORIGIN_PREV><QTY>" +
                               c.qty + "</QTY><PRICE>" + c.price + "</PRICE></entry></projectOffer>" +
                               sample.substr(end);
    const fs::path file = program.write("Projects/AirDuct.tovra", edited);
    const std::vector<std::string> offersBefore = offersIn(program.path() / "Projects");
    std::string errors;
    const int status = run({"/pm", "Projects/AirDuct.tovra"}, errors);
    if (!c.sentence) {
        EXPECT_EQ(status, 0) << errors;
        EXPECT_NE(TempAppFolder::read(file).find("<QTY>2.5</QTY>"), std::string::npos);
        return;
    }
    EXPECT_EQ(status, 1) << errors;
    EXPECT_NE(errors.find(c.sentence), std::string::npos) << errors;
    EXPECT_EQ(TempAppFolder::read(file), edited);
    EXPECT_EQ(offersIn(program.path() / "Projects"), offersBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Quotes, SavedRowFigureRun,
    ::testing::Values(
        SavedRowFigure{"QuantityWithADecimalComma", "2,5", "1190.50",
                       "Quantità (QTY) della riga «FN-EXTRA»: «2,5» non è un numero come lo scrive il file del "
                       "progetto, con il punto prima dei decimali (2.5)"},
        SavedRowFigure{"PriceInItalianForm", "2.5", "1.190,50",
                       "Prezzo (PRICE) della riga «FN-EXTRA»: «1.190,50» non è un numero come lo scrive il file del "
                       "progetto, con il punto prima dei decimali (2.5)"},
        SavedRowFigure{"AsTheFileWritesThem", "2.5", "1190.50", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace number_text_run_test
