#pragma once
// What an unattended run calls in the subsystems built above the reports: the flue assembly
// generation of "/pc" and the per-case message summary. The calculation drivers come from the
// disciplines' records (calc/drivers/Discipline.h), the sub-project's preparation is the document's
// own (SolarDoc::PreparaDatiBatch), and what the documents call above them is DocumentServices.
// The program's composition root makes one set (app/ProgramParts.cpp) and passes it to EseguiBatch;
// a service left empty makes the run that needs it fail with a message naming what is not
// available, before the project is changed.

#include <functional>
#include <string>
#include <vector>

class SolarDoc;

struct BatchServices {
    // The command-line text (the program's arguments joined with single blanks), for the dump file.
    std::wstring commandLine;

    // Flue assembly generation of "/pc": builds the assembly of sub's configuration into temp and
    // leaves sub's quote rows (rule group "OFFER_DESIGN"). True on success; otherwise reason says
    // why and sub is unchanged.
    std::function<bool(SolarDoc* sub, SolarDoc* temp, std::wstring& reason)> generateAssembly;

    // Errors and warnings of case c of sub for the verdict column and the message row. When empty,
    // the driver's own lines are used (CALC_DRIVER_ERROR, CALC_DRIVER_WARNINGS of the case).
    std::function<void(SolarDoc* sub, int c, std::vector<std::wstring>& errors, std::vector<std::wstring>& warnings)>
        solarCaseSummary;
};
