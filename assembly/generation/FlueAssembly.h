#pragma once
// Flue assembly generation: the flue design of a source sub-project (base, one chimney per floor,
// terminal, connection pipes) becomes an assembly of catalogue elements placed in a target
// sub-project, joined connection to connection with their accessories; then the quote of the
// design is generated on the source with the target as the design ("OFFER_DESIGN").

#include <string>

class CommonDb;
class SolarDoc;
struct RunContext;

struct FlueAssemblyRun {
    // No message box is ever shown (unattended runs): messages go to the log only.
    bool unattended = false;
    // Why the generation failed ("" after a success).
    std::wstring failure;
    // Errors logged and counted while the configurations were read (they do not stop the run).
    int countedErrors = 0;
    int elementsPlaced = 0;
    int accessoriesPlaced = 0;
    // The elements are placed (the target naming the source's items it replaces) and nothing more:
    // the source is neither quoted nor marked (the calculation report quotes the target itself,
    // leaving the source as it was).
    bool placeOnly = false;
};

// SolarDoc::GeneraDaConfDraw, reading the catalogue of context and quoting with it. source null: the
// "Home" sub-project of the context's document. Returns 1 when the
// assembly was placed and quoted, 0 (with run.failure set) when no source or target is given, the
// design is incomplete (no base, a chimney per floor missing, no terminal, a floor without
// height), no element fits the configuration, a run cannot be covered, a pipe chain cannot be
// built or the quote cannot be made. Nothing of the source is changed by a failed run. The
// catalogue's current table is the one it was on every way out.
int GeneraDaConfDraw(SolarDoc* source, SolarDoc* target, FlueAssemblyRun& run, const RunContext& context);

// Adds to a generated design the dimension lines its 2-D print shows, seen from the front: its
// whole height (from the lowest to the highest point of its elements' drawn lines, the line to the
// right of the drawing) and, when the design spreads sideways, its width (the line under the
// drawing). Returns how many were added (catalogue dimension items, OBJ_TYPE "QUOTE").
int AddDesignDimensions(SolarDoc& target, CommonDb& db);

// The element typology a chimney's fitting (RACCORDO) or a terminal's NAME stands for: the text
// itself when the catalogue's typology table holds it ("Tee", "Terminale"); otherwise the longest
// typology the text begins with, followed by a blank (the catalogue's fitting "Tee 90 gradi" is a
// "Tee", its terminal "Terminale aperto Inox parete singola DN 80" a "Terminale"); otherwise the
// text as it is (which the generation then reports as unknown).
std::wstring TypologyNamed(CommonDb& db, const std::wstring& text);

// The generation as the documents call it (DocumentServices::flueAssembly: the windows' flue quote
// through SolarDoc::GeneraDaConfDraw): a message box unless unattended; failure says why it failed.
int GenerateFlueAssembly(SolarDoc* source, SolarDoc* target, bool unattended, std::wstring& failure,
                         const RunContext& context);

// The placing alone, without the quote, for the calculation report, which quotes the design as
// "/pc" does to list what the offer bills (DocumentServices::flueDesignElements): no box; false
// with failure set when source is null or the design cannot be made.
bool PlaceFlueDesignElements(SolarDoc* source, SolarDoc* target, std::wstring& failure, const RunContext& context);

// The generation of "/pc" (the program gives it to the batch runner): the assembly of sub's
// configuration into temp, unattended, with the design's height and width as dimension lines.
// False with reason set when it cannot be made.
bool GenerateAssemblyUnattended(SolarDoc* sub, SolarDoc* temp, std::wstring& reason, const RunContext& context);
