#include "document/project/CalculationState.h"

#include "core/SubProjectTypes.h"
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
    if (hasResults(sub)) {
        // The results stay in memory (a window may be showing them), but they are no longer the
        // design's: the results step waits for the next calculation.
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

bool NoteCalculated(SolarDoc& sub)
{
    if (sub.resultMaps.empty())
        return false;
    sub.resultsOutdated = 0;
    return true;
}

bool ResultsOutdated(const SolarDoc& sub)
{
    return sub.resultsOutdated != 0;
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

void ReadOutdatedAttribute(SolarDoc& sub, const std::wstring& text)
{
    std::wistringstream in(text);
    std::wstring word;
    while (in >> word) {
        if (word == L"results") {
            sub.resultsOutdated = 1;
            takeResultsStepBack(sub);
        } else if (word == L"quote") {
            sub.quoteOutdated = 1;
        } else if (word == L"drawing") {
            sub.drawingOutdated = 1;
        }
    }
}
