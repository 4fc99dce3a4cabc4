#pragma once
// The bookkeeping that every norm calculation shares: one message list per step, written into the
// error report under the step's label after the step, and the pair values that a coaxial duct
// hands to its partner.

#include "solver/physics/CalcState.h"
#include "solver/physics/HeatTransfer.h"
#include "solver/physics/Messages.h"
#include "solver/physics/SegmentCalculation.h"
#include "solver/physics/StartState.h"

#include <cstdio>
#include <string>

namespace dravix
{

class NormSteps
{
  public:
    NormSteps(CalcState& state, std::FILE* report) : m_state(state), m_report(report) {}

    MessageList& List() { return m_list; }

    // Writes the messages of the step just done under label (floor and generator 0 where the step
    // belongs to none) and answers the step's answer, so a call reads
    // "if (Done(answer, ...) < 0) return answer". Without a report file the list is emptied all
    // the same, so it never grows over the passes of a long iteration.
    int Done(int answer, const wchar_t* label, int floor = 0, int generator = 0)
    {
        WriteMessageBlock(m_state, m_report, m_state.report.errorTotal, m_state.report.warningTotal, label, floor,
                          generator, m_list);
        m_list.Clear();
        return answer;
    }

  private:
    CalcState& m_state;
    std::FILE* m_report;
    MessageList m_list;
};

// The exchange values that the other duct of a coaxial pair gives to CalcSegment: its heat
// transfer coefficient, flow, specific heat and inlet temperature; zeros when the duct is no pair.
inline PairStream PairOf(const DuctRecord& other, bool coaxial)
{
    if (!coaxial)
        return PairStream{};
    return PairStream{other.alphaInner, other.m, other.specificHeat, other.ti};
}

// The outside conditions of the case calculated last (pressure, air density, gas constant), kept
// for the building's results; empty before the first case.
inline SiteRecord& LastSite()
{
    static SiteRecord site;
    return site;
}

inline bool IsCoaxial(const DuctRecord& duct)
{
    return duct.coaxialMark == kCoaxialPair;
}

} // namespace dravix
