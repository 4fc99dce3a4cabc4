#pragma once
// The 2-D/3-D conversion command of the main frame (both directions): the current sub-project of
// the current document converted (convert/model), its tabs removed and activated as the
// conversion says, then the document's window brought up to date.

struct RunContext;

namespace convertui
{

// Converts the design sub-project of the context's document (the one the frame shows); does
// nothing without a document.
void ConvertCurrentDesign(const RunContext& context);

} // namespace convertui
