#pragma once
// Sorting the loaded objects by kind and laying the flue system out in floors (SetSolutore).

#include <string>
#include <vector>

namespace dravix
{

// Empties list (when given), then takes, in ObjectMap's iteration order, every object whose
// variable name (matched without regard to case; missing = "") equals value exactly; appends
// their keys and answers their number. ObjectMap is not changed.
int ListObjectsByVar(const std::wstring& name, const std::wstring& value, std::vector<int>* list);

// SetSolutore's work: 1 when the layout was built; 0 with an ERROR line when the objects are too
// few, do not fit the calculation, exceed its capacities (20 floors, 11 generators per floor) or
// leave generators without a floor. After a 0 the layout tables keep their previous content.
int SetSolutoreImpl();

} // namespace dravix
