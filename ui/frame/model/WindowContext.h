#pragma once
// The run context of the window program: the program's catalogue, folder and settings with the
// document the main frame shows. The windows hand it to the calculations, quotes and reports they
// start, which read nothing else of the process; this is the one place of the window layer that
// names the process-wide values (filled at start-up, the document as the frame activates it).

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "document/project/RunContext.h"
#include "document/project/TovraDoc.h"

inline RunContext WindowContext()
{
    return RunContext{TheCommonDb(), AppFolder(), ConfigVars(), CurrentDoc()};
}
