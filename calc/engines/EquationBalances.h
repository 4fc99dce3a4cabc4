#pragma once
// The energy balances of the equation plant: from the engine's monthly series in the case's
// project variables, the heat pump's electricity and COP sample by sample, the daily ("GG"),
// monthly ("MM") and yearly ("AA") energies and the renewable shares. When the heat delivered
// covers the heating demand to within 3 %, the balances are made again with each month's demand
// set to the heat delivered.

#include <memory>
#include <string>

class FormulaParser;
class Vars;
class VarsIndex;

// The part of the balances that reads one month's series only (the heat pump's electricity and COP
// lists, the month's sums), worked out as each month's results come in while later months' engines
// still run. EquationEnergyBalances takes a month's work only where the texts it reads then are
// the very texts the work was made from; anywhere else it works the month out itself, so the
// balances are the same either way.
class EquationBalanceWork
{
  public:
    // The plant's texts the balances read: COP_CURVE_HR, COP_CURVE_T, EER_MAX, DAYS_RISC, DAYS_RAFF.
    EquationBalanceWork(const std::wstring& copKeys, const std::wstring& copTable, const std::wstring& eerMax,
                        const std::wstring& daysRisc, const std::wstring& daysRaff);
    ~EquationBalanceWork();
    EquationBalanceWork(const EquationBalanceWork&) = delete;
    EquationBalanceWork& operator=(const EquationBalanceWork&) = delete;

    // Works out month m (0-11) from its results (names with the suffix "_m"; read with Get, so
    // missing names are appended to results) and its hourly humidity list (HR_HOUR_m).
    void Month(int m, Vars& results, const std::wstring& humidity);

    struct Data;
    const Data& data() const { return *m_data; }

  private:
    std::unique_ptr<Data> m_data;
};

// Reads and writes P (see the .cpp for every name). Always 1.
int EquationEnergyBalances(Vars& P);
// The same through an index of the set (the caller's, when it has one).
int EquationEnergyBalances(VarsIndex& P);
// The same, taking the months work has been made for where it applies (work may be null).
int EquationEnergyBalances(VarsIndex& P, const EquationBalanceWork* work);

// Sets the expression on the parser and evaluates it: 0 for a null parser or a formula error
// (logged with the expression).
float SetExpr(FormulaParser* parser, const std::wstring& expression);
