#include "document/project/CalculationState.h"

#include "core/SubProjectTypes.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include <sstream>

namespace
{

// The project panel's results and quote steps (the indices of their button flags).
constexpr size_t kResultsStep = 2;
constexpr size_t kQuoteStep = 3;

// The designs a flue system's quote is made from (the quote reads their elements).
bool isQuotedDesign(const SolarDoc& sub)
{
    return sub.subName == L"#1524" || sub.subName == L"#1523";
}

// Only the flue systems make a design from their data for the quote: another discipline's drawing
// flag is read by nothing and not kept.
bool makesDesignForQuote(const SolarDoc& sub)
{
    return sub.typeKey == subtype::kPyrx || sub.typeKey == subtype::kZindo;
}

bool hasResults(const SolarDoc& sub)
{
    return !sub.resultMaps.empty() ||
           (sub.panelFlags.size() > kResultsStep && sub.panelFlags[kResultsStep]) || sub.resultsOutdated;
}

// Whether applying the case would change no value of the design: every entry of it for an item
// the sub-project holds, and its project entry, is there already with the same value (as the
// results window's "Applica" merges them, by exact name). False for a case of no such entry.
bool designHoldsCase(const SolarDoc& sub, const CaseMap& results)
{
    auto holds = [](const Vars& design, const Vars& entry) {
        for (size_t i = 0; i < entry.names.size(); ++i) {
            if (entry.names[i].empty())
                continue;
            const int at = design.IndexOf(entry.names[i]);
            if (at < 0 || design.values[size_t(at)] != entry.values[i])
                return false;
        }
        return true;
    };
    bool any = false;
    for (const SolarObject* item : sub.items) {
        if (!item || item->id == 0)
            continue;
        if (const Vars* entry = results.Find(item->id)) {
            any = true;
            if (!holds(item->varsDbObj, *entry))
                return false;
        }
    }
    if (const Vars* entry = results.Find(0)) {
        any = true;
        if (!holds(sub.projectVars, *entry))
            return false;
    }
    return any;
}

void takeResultsStepBack(SolarDoc& sub)
{
    if (sub.panelFlags.size() <= kResultsStep || !sub.panelFlags[kResultsStep])
        return;
    sub.panelFlags[kResultsStep] = false;
    if (sub.glView)
        sub.glView->UpdatePanelButtons(sub.panelFlags);
}

} // namespace

bool NoteDesignEdit(SolarDoc& sub, DesignEdit edit)
{
    if (edit == DesignEdit::Display)
        return false;
    bool outdated = false;
    if (isQuotedDesign(sub)) {
        // The design is the quote's: the quote of its project no longer bills what it shows. The
        // design itself is the designer's now, so nothing makes it again unasked.
        if (sub.owner)
            for (const auto& other : sub.owner->subProjects)
                if (other.get() != &sub && other->parentName == sub.parentName && !other->quoteRows.empty()) {
                    other->quoteOutdated = 1;
                    outdated = true;
                }
        return outdated;
    }
    // A calculation shown now is of the design before the edit, applied or not.
    sub.calculationOutdated = 1;
    if (hasResults(sub)) {
        // The results stay in memory (a window may be showing them), but they are no longer the
        // design's: the results step waits for results of the design as it stands.
        sub.resultsOutdated = 1;
        takeResultsStepBack(sub);
        outdated = true;
    }
    // The quote and the design made for it follow the data, whether or not they were made yet: the
    // next quote makes them again from the design as it stands.
    sub.quoteOutdated = 1;
    sub.drawingOutdated = 1;
    return outdated || !sub.quoteRows.empty();
}

bool HoldsAppliedResults(const SolarDoc& sub)
{
    for (const wchar_t* result : {L"VER_GLOBALE", L"Time", L"FPrimRinnacsY", L"FPrimRinnrisY", L"FPrimRinnpscY",
                                  L"RISC_PressPs", L"RAFF_PressPs", L"EnRichTotAA"})
        if (sub.projectVars.Contains(result))
            return true;
    return false;
}

bool NoteCalculated(SolarDoc& sub)
{
    if (sub.resultMaps.empty())
        return false;
    sub.calculationOutdated = 0;
    // Results applied to the project are the design's only when it holds one of these cases
    // already; a case it does not hold is not the project's until it is applied. A project with
    // none applied has no results but these.
    if (sub.resultsOutdated && !HoldsAppliedResults(sub))
        sub.resultsOutdated = 0;
    if (sub.resultsOutdated)
        for (const CaseMap& results : sub.resultMaps)
            if (designHoldsCase(sub, results)) {
                sub.resultsOutdated = 0;
                break;
            }
    return true;
}

std::vector<SolarDoc*> DesignsForQuote(const SolarDoc& sub)
{
    std::vector<SolarDoc*> designs;
    if (sub.owner)
        for (const auto& other : sub.owner->subProjects)
            if (other.get() != &sub && other->parentName == sub.parentName &&
                (other->subName == L"#1524" || other->subName == L"#1523"))
                designs.push_back(other.get());
    return designs;
}

void NoteResultsApplied(SolarDoc& sub)
{
    sub.resultsOutdated = 0;
    sub.calculationOutdated = 0;
    if (sub.panelFlags.size() <= kResultsStep)
        sub.panelFlags.resize(kResultsStep + 1, false);
    if (sub.panelFlags[kResultsStep])
        return;
    sub.panelFlags[kResultsStep] = true;
    if (sub.glView)
        sub.glView->UpdatePanelButtons(sub.panelFlags);
}

bool ResultsOutdated(const SolarDoc& sub)
{
    return sub.resultsOutdated != 0;
}

bool CalculationOutdated(const SolarDoc& sub)
{
    return sub.calculationOutdated != 0 && !sub.resultMaps.empty();
}

std::wstring OutdatedAttribute(const SolarDoc& sub)
{
    std::wstring words;
    auto add = [&words](const wchar_t* word) { words += (words.empty() ? L"" : L" ") + std::wstring(word); };
    if (sub.resultsOutdated)
        add(L"results");
    if (sub.quoteOutdated && !sub.quoteRows.empty())
        add(L"quote");
    // A design for the quote is made only once the quote step is reached (a case applied): before
    // that there is none to be out of date.
    if (sub.drawingOutdated && makesDesignForQuote(sub) && sub.panelFlags.size() > kQuoteStep &&
        sub.panelFlags[kQuoteStep])
        add(L"drawing");
    return words;
}

bool ReadOutdatedAttribute(SolarDoc& sub, const std::wstring& text, std::wstring* unknownWord)
{
    std::wistringstream in(text);
    std::wstring word;
    bool results = false, quote = false, drawing = false;
    while (in >> word) {
        if (word == L"results") {
            results = true;
        } else if (word == L"quote") {
            quote = true;
        } else if (word == L"drawing") {
            drawing = true;
        } else {
            // A word of no state this program keeps: what it marks cannot be told current.
            if (unknownWord)
                *unknownWord = word;
            return false;
        }
    }
    if (results) {
        sub.resultsOutdated = 1;
        takeResultsStepBack(sub);
    }
    if (quote)
        sub.quoteOutdated = 1;
    if (drawing)
        sub.drawingOutdated = 1;
    return true;
}
