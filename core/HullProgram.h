#pragma once
// The convex hull of a model's points, worked out by the outside hull program.

#include <string>

// The hull program and its time limit.
constexpr long kQhullTimeoutMs = 3000;
// Starts the hull program in workDir: it reads "qhull.in" there and writes the triangulated convex
// hull (facet count, then three 0-based point indices per facet) to the file named by params.
// Waits at most 3000 ms; a program still running then is ended and the result is false, as is a
// program that could not be started or failed.
bool RunQhull(const std::wstring& params, const std::wstring& workDir);
// The program RunQhull starts ("qhull" on the PATH unless changed, for tests).
std::string& QhullProgram();
