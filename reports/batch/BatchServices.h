#pragma once
// What an unattended run calls in the subsystems built above the reports: the flue assembly
// generation of "/pc". The calculation drivers and the judges of the cases come from the
// disciplines' records (calc/drivers/Discipline.h), the sub-project's preparation is the document's
// own (SolarDoc::PreparaDatiBatch), and what the documents call above them is DocumentServices.
// The program's composition root makes one set (app/ProgramParts.cpp) and passes it to EseguiBatch;
// a service left empty makes the run that needs it fail with a message naming what is not
// available, before the project is changed.

#include <functional>
#include <string>
#include <vector>

class SolarDoc;
struct RunContext;

struct BatchServices {
    // The command-line text (the program's arguments joined with single blanks), for the dump file.
    std::wstring commandLine;

    // Flue assembly generation of "/pc": builds the assembly of sub's configuration into temp and
    // leaves sub's quote rows (rule group "OFFER_DESIGN"). True on success; otherwise reason says
    // why and sub is unchanged.
    std::function<bool(SolarDoc* sub, SolarDoc* temp, std::wstring& reason, const RunContext& context)>
        generateAssembly;

    // The process ends when the run returns (the program's unattended run, which ends without
    // taking its objects apart): the run's sub-projects, trees and items are left to the system,
    // which takes their memory back at once. What taking them apart writes is written all the same.
    bool processEndsAfterRun = false;
};
