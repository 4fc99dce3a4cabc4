#pragma once
// The 2-D/3-D conversion command of the main frame (both directions): the current sub-project of
// the current document converted (convert/model), its tabs removed and activated as the
// conversion says, then the document's window brought up to date.

namespace convertui
{

// Converts the current document's design sub-project; does nothing without a current document.
void ConvertCurrentDesign();

} // namespace convertui
