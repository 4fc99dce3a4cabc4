#pragma once
// ExecuteSolver: the calculation that AllocSolver prepared, case by case, with its error report
// "<HostFolder><PathPrefix>_errori.txt" and iteration trace "<HostFolder><PathPrefix>_approx.txt"
// (each at "<PathPrefix>..." when it cannot be made in the program folder, as the log), and
// everything the program reads back: verdicts and texts into the result set, per-object
// results into the object map.

#include "core/Vars.h"
#include "solver/api/RunState.h"

namespace dravix
{

// Answers 1 when every case was calculated and both containers were written; 0 when the input
// check refused the data, the norm has no calculation in this library, or a container is missing
// (the run then still calculates and writes what it can into the container given, without the
// global keys).
int ExecuteSolverImpl(Vars* results, VarsMap* objects);

} // namespace dravix
