#pragma once
// The layouts the flue calculation accepts, said for the designer: the calculation lays a system
// out in floors, one chimney segment per floor with the same number of appliances on each, every
// appliance with its own flue pipe (and collector, air pipe), one base and one terminal. A project
// that breaks one of these rules is refused by the calculation library in its own short words;
// this names the rule, the objects counted and what to do, in the program's language.

#include "document/project/CaseMaps.h"

#include <string>

class SolarDoc;

// The first layout rule the items of a case's input break, as one sentence naming the rule and
// the objects counted (their names and ids); "" when the items keep every rule.
std::wstring FlueLayoutRefusal(const CaseMap& input);

// The first connecting pipe of the design (a flue-gas pipe, plain or coaxial) with an end joined to
// nothing, as one sentence naming it ("«Canale PPs DN 80» (elemento 2)") and what it must be
// joined to: such a pipe (one dropped a few pixels beside the appliance's outlet) breaks the flue
// gas's path, which the calculation library refuses in its own words ("generatore non collegato al
// camino"). "" when every connecting pipe is joined at both ends.
std::wstring FlueUnconnectedPipe(const SolarDoc& sub);
