#pragma once
// The run context of the process-wide values a test fixture sets (the catalogue it opened, its
// program folder, the settings, the current document): what most tests hand to a driver, a quote or
// a report. A test that shows the context reaching the work builds its own RunContext instead.

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "document/project/RunContext.h"
#include "document/project/TovraDoc.h"

namespace testsupport {

inline RunContext ProgramContext()
{
    return RunContext{TheCommonDb(), AppFolder(), ConfigVars(), CurrentDoc()};
}

} // namespace testsupport
