#pragma once
// The layouts the flue calculation accepts, said for the designer: the calculation lays a system
// out in floors, one chimney segment per floor with the same number of appliances on each, every
// appliance with its own flue pipe (and collector, air pipe), one base and one terminal. A project
// that breaks one of these rules is refused by the calculation library in its own short words;
// this names the rule, the objects counted and what to do, in the program's language.

#include "document/project/CaseMaps.h"

#include <string>

// The first layout rule the items of a case's input break, as one sentence naming the rule and
// the objects counted (their names and ids); "" when the items keep every rule.
std::wstring FlueLayoutRefusal(const CaseMap& input);
