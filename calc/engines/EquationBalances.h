#pragma once
// The energy balances of the equation plant: from the engine's monthly series in the case's
// project variables, the heat pump's electricity and COP sample by sample, the daily ("GG"),
// monthly ("MM") and yearly ("AA") energies and the renewable shares. When the heat delivered
// covers the heating demand to within 3 %, the balances are made again with each month's demand
// set to the heat delivered.

#include <string>

class FormulaParser;
class Vars;
class VarsIndex;

// Reads and writes P (see the .cpp for every name). Always 1.
int EquationEnergyBalances(Vars& P);
// The same through an index of the set (the caller's, when it has one).
int EquationEnergyBalances(VarsIndex& P);

// Sets the expression on the parser and evaluates it: 0 for a null parser or a formula error
// (logged with the expression).
float SetExpr(FormulaParser* parser, const std::wstring& expression);
