#include "ui/panel/model/PanelModel.h"
#include "ui/frame/model/WindowContext.h"

#include "calc/drivers/Discipline.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/SubProjectTypes.h"
#include "core/TextConv.h"
#include "core/UiServices.h"
#include "core/texts/Calculation.h"
#include "core/texts/CalculationProducedNoResults.h"
#include "core/texts/CalculationResults.h"
#include "core/texts/CompletePreviousStepsFirst.h"
#include "core/texts/DesignModelIsNot.h"
#include "core/texts/DrawingIsOutOf.h"
#include "core/texts/GeneralData.h"
#include "core/texts/InformationForm.h"
#include "core/texts/InvalidValues.h"
#include "core/texts/PlantsEnabledForOffer.h"
#include "core/texts/ProjectChangedAfterIts.h"
#include "core/texts/Quote.h"
#include "core/texts/RunCalculationFirst.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/ValuesWereCopiedTo.h"
#include "core/texts/WhichDesignYesDrawing.h"
#include "document/project/CalculationState.h"
#include "document/project/InputRanges.h"
#include "gridforms/model/RangeMessages.h"
#include "document/project/PlantCheck.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteRegeneration.h"

#include <algorithm>

namespace panelui
{

namespace
{

// Text id of the message that names a missing design model.
constexpr int kTextModelMissing = txt::DesignModelIsNot;

constexpr int kFinish = 0x3025;

bool Flag(const SolarDoc& sub, int button)
{
    return button >= 0 && static_cast<size_t>(button) < sub.panelFlags.size() &&
           sub.panelFlags[static_cast<size_t>(button)];
}

int Ask(int text, unsigned flags)
{
    return Ui().MessageBox(GetLanguageString(text), GetLanguageString(txt::Tovra3D), flags);
}

} // namespace

std::vector<PanelButton> VisibleButtons(const SolarDoc& sub)
{
    std::vector<PanelButton> buttons;
    const std::wstring gui = AppFolder() + L"Data/Gui/";
    if (FileExists(gui + L"BuildingDlg.xml") && FileExists(gui + L"PrjDlg.xml") && FileExists(gui + L"PrjRefDlg.xml"))
        buttons.push_back({kButtonGeneralData, txt::GeneralData, L"Data/Images/Dati_generali.png",
                           L"Data/Images/Dati_generali_dis.png"});
    if (sub.hasInfoProjectForm)
        buttons.push_back({kButtonInfoForm, txt::InformationForm, L"Data/Images/infoProject.png",
                           L"Data/Images/infoProject_dis.png"});
    buttons.push_back(
        {kButtonCalculation, txt::Calculation, L"Data/Images/Calcolo.png", L"Data/Images/Calcolo_dis.png"});
    buttons.push_back(
        {kButtonResults, txt::CalculationResults, L"Data/Images/Risultati.png", L"Data/Images/Risultati_dis.png"});
    buttons.push_back({kButtonQuote, txt::Quote, L"Data/Images/Preventivo.png", L"Data/Images/Preventivo_dis.png"});
    return buttons;
}

int PictureKey(const SolarDoc& sub, int button)
{
    return Flag(sub, button) ? button : button + 7;
}

int PictureSize()
{
    const int size = ReadLeadingInt(ConfigVars().Get(L"menuButtonPngSize", L"0"));
    if (size >= 1 && size <= 255)
        return size;
    ConfigVars().SetInt(L"menuButtonPngSize", 96);
    return 96;
}

bool SayNotCalculatedInWindows(const SolarDoc& sub)
{
    const Discipline* discipline = DisciplineOfSubProject(sub);
    if (!discipline || discipline->calculatesInWindows)
        return false;
    const int text = discipline->notCalculatedInWindowsText;
    Ui().MessageBox(text ? GetLanguageString(text) : GetLanguageString(txt::CalculationProducedNoResults),
                    GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONINFORMATION);
    return true;
}

void OpenCalculation(SolarDoc& sub, int code, const PanelHooks& hooks)
{
    // A sub-project the windows do not calculate gets neither the wizard nor a calculation that
    // could only fail: the designer reads how it is calculated.
    if (SayNotCalculatedInWindows(sub))
        return;
    if (!Flag(sub, kButtonCalculation)) {
        Ask(txt::CompletePreviousStepsFirst, MB_OK);
        return;
    }
    const int mode = code == 0x3027 ? 1 : code == 0x3028 ? 5 : 0;
    bool copied = false;
    if (!hooks.calculationWizard || !hooks.calculationWizard(sub, mode, copied))
        return;
    if (copied && code != 0x3027 && code != 0x3028 && Ask(txt::ValuesWereCopiedTo, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (hooks.showCalcResult)
        hooks.showCalcResult(sub);
}

QuoteOutcome OpenQuote(SolarDoc& sub, const PanelHooks& hooks)
{
    if (!Flag(sub, kButtonQuote)) {
        Ask(txt::CompletePreviousStepsFirst, MB_OK);
        return QuoteOutcome::Refused;
    }
    // A number the quote reads outside its physical range is refused as an unattended quote refuses
    // it: an air duct of -10 m would be priced at a negative total.
    // The log names the key as the file holds it; the designer reads the page and row that show it.
    // A count the calculation sizes and that is still empty (a solar field's collectors) has nothing
    // to bill: refused too.
    if (const InputRangeFault fault = FindInputRangeFault(sub, InputUse::Reading); fault.Found()) {
        WriteLogText(L"ERROR - " + InputRangeText(fault));
        Ui().MessageBox(InputRangeMessage(fault), GetLanguageString(txt::InvalidValues), MB_OK | MB_ICONERROR);
        return QuoteOutcome::Refused;
    }
    // A cascade saved as a flue sub-project is quoted as a cascade: no flue design is made for it.
    const Discipline* discipline = DisciplineOfSubProject(sub);
    bool rebuilt = false;
    if (discipline && discipline->designDrawing2D && sub.drawingOutdated) {
        bool rebuild = true;
        if (!sub.quoteRows.empty() && Ask(txt::DrawingIsOutOf, MB_YESNO | MB_ICONQUESTION) != IDYES)
            rebuild = false;
        if (rebuild) {
            bool threeD = false;
            if (hooks.elementModelsAvailable && hooks.elementModelsAvailable()) {
                const int answer = Ask(txt::WhichDesignYesDrawing, MB_YESNOCANCEL | MB_ICONQUESTION);
                if (answer == IDCANCEL)
                    return QuoteOutcome::Cancelled;
                threeD = answer == IDNO;
            }
            TovraDoc* doc = sub.owner;
            const SolarDoc* current = doc && doc->currentSubDoc ? doc->currentSubDoc : &sub;
            const std::wstring path =
                AppFolder() + L"Data/SubPrjModels/" + current->typeKey + (threeD ? L"/3d.tovra" : L"/2d.tovra");
            // The model is checked before anything of the document is removed.
            if (!FileExists(path)) {
                Ui().MessageBox(GetLanguageString(kTextModelMissing) + L"\n" + path, GetLanguageString(txt::Tovra3D),
                                MB_OK | MB_ICONWARNING);
                return QuoteOutcome::ModelMissing;
            }
            const std::vector<SolarDoc*> designs = DesignsForQuote(sub);
            if (hooks.removeDesignTabs)
                hooks.removeDesignTabs(designs);
            for (SolarDoc* design : designs)
                doc->RemoveSubProject(design);
            // The design last shown was the current sub-project: the new one is made into this
            // project's group, with the project current again.
            if (doc && !doc->currentSubDoc)
                doc->currentSubDoc = &sub;
            // The quote is made again with the design: the user's edits of its rows go onto the rows
            // of the items the design still holds, and the window says what became of them.
            const quote::HandEdits edits = quote::TakeHandEdits(sub.quoteRows);
            if (hooks.openModelFile && !hooks.openModelFile(0x14, path))
                return QuoteOutcome::DesignFailed;
            sub.quoteEditsNote = quote::CarriedEditsText(quote::PutBackHandEdits(sub.quoteRows, edits));
            // Making the design quoted it: the quote opens at once, not at a second click.
            rebuilt = true;
        }
    }
    // A simulation project quotes its plants first: each enabled plant is calculated and quoted,
    // its rows marked as the plant's. A plant that names a group of the simulation's quote
    // (LEVEL1_REPLACE) has its rows take that group's place when the simulation's quote is made;
    // the map points into the plants' own rows, so it lives only while this command runs.
    sub.quoteObjects.clear();
    std::vector<uint32_t> ids;
    if (sub.typeKey == subtype::kSim && bCheckProjectValue(sub, ids) && sub.owner) {
        Ui().MessageBox(GetLanguageString(txt::PlantsEnabledForOffer), L"", MB_OK);
        std::vector<SolarDoc*> plants;
        for (const auto& other : sub.owner->subProjects)
            if (other->typeKey == subtype::kPlant &&
                std::find(ids.begin(), ids.end(), static_cast<uint32_t>(other->subDocId)) != ids.end())
                plants.push_back(other.get());
        for (SolarDoc* plant : plants) {
            if (hooks.activateSubProject)
                hooks.activateSubProject(plant);
            OpenCalculation(*plant, 0x3028, hooks);
            if (hooks.generatePlantQuote)
                hooks.generatePlantQuote(*plant);
            else
                quote::GeneraPreventivo(*plant, WindowContext(), nullptr, L"OFFER_DESIGN");
            for (Vars& row : plant->quoteRows)
                row.Set(keys::kOriginSubPrev, L"PLANT");
            // Read without adding the name to the plant's variables.
            if (const std::wstring* level = std::as_const(plant->projectVars).FindNoCase(keys::kLevel1Replace);
                level && !Trim(*level).empty())
                sub.quoteObjects[Trim(*level)] = &plant->quoteRows;
        }
        if (hooks.activateSubProject && !plants.empty())
            hooks.activateSubProject(nullptr);
        // A quote the simulation made before holds its own rows where the plants' now go: the
        // quote window offers to make it again.
        if (!sub.quoteObjects.empty() && !sub.quoteRows.empty())
            sub.quoteOutdated = 1;
    }
    if (hooks.quoteDialog)
        hooks.quoteDialog(sub);
    sub.quoteObjects.clear();
    return rebuilt ? QuoteOutcome::DesignRebuilt : QuoteOutcome::DialogOpened;
}

void ClickButton(SolarDoc& sub, int button, const PanelHooks& hooks)
{
    switch (button) {
    case kButtonGeneralData:
        if (hooks.projectWizard)
            hooks.projectWizard(sub);
        break;
    case kButtonCalculation:
        OpenCalculation(sub, 0, hooks);
        break;
    case kButtonResults:
        if (SayNotCalculatedInWindows(sub))
            break;
        // Results the project changed after are not shown: the step waits for a new calculation,
        // and the designer reads why.
        if (ResultsOutdated(sub))
            Ask(txt::ProjectChangedAfterIts, MB_OK);
        else if (!Flag(sub, kButtonResults))
            Ask(txt::RunCalculationFirst, MB_OK);
        else if (hooks.results)
            hooks.results(sub);
        break;
    case kButtonQuote:
        OpenQuote(sub, hooks);
        break;
    case kButtonInfoForm:
        if (hooks.infoForm) {
            const std::wstring name = sub.projectVars.Get(keys::kName, L"");
            const int end = hooks.infoForm(sub);
            if (end == kFinish || end == 0x3026 || end == 0x3027) {
                if (hooks.queryNameChanged)
                    hooks.queryNameChanged(sub, sub.projectVars.Get(keys::kName, L"") != name);
                if (end != kFinish)
                    OpenCalculation(sub, end, hooks);
            }
        }
        break;
    default:
        break;
    }
    if (hooks.buttonsChanged)
        hooks.buttonsChanged();
}

CalculationWizardEnd ReadCalculationWizardEnd(int endCode)
{
    CalculationWizardEnd end;
    end.calculated = endCode == kWizardEndFinish;
    end.done = endCode == kWizardEndFinish || endCode == kWizardEndAutoFinish;
    return end;
}

bool QuoteFollowsResults(int mode, bool resultsOk)
{
    return resultsOk && (mode == 1 || mode == 5);
}

} // namespace panelui
