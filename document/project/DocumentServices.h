#pragma once
// What a document calls in the folders built on top of it: its model loader, the calculation
// wizard, the 2-D drawing and the flue assembly. The folders above fill one set at start-up (the
// program's composition root, app/ProgramParts.cpp); each document holds the set it was made with.

#include <string>

class Model;
class SolarDoc;
struct RunContext;
class SolarObject;
class Vars;
struct Vec3;

// The model cache of the 3-D view: the shared model of a file (relative to the manufacturers'
// folder) with the given line colour, or null when it cannot be loaded. While QuietModelLoad() is
// not 0 a failure is logged rather than shown (QuietModelLoad, document/project/Hooks.h).
using ModelLoaderFn = Model* (*)(const std::wstring& file, const Vec3& lineColour);
// The calculation wizard on one placed item ("Wizard CALCOLO", mode 0).
using CalcWizardFn = void (*)(SolarDoc& sub, SolarObject* item);

// The 2-D drawing of a sub-project into a metafile (print options may be null).
using Export2DMetafileFn = bool (*)(Vars* options, SolarDoc& sub, const std::wstring& path);

// The flue assembly generation (assembly/generation): the flue design of source placed as catalogue
// elements in target and quoted; unattended runs show no message box. 1 when done, else 0 with
// failure set.
using FlueAssemblyFn = int (*)(SolarDoc* source, SolarDoc* target, bool unattended, std::wstring& failure,
                               const RunContext& context);

// The elements of source's flue design as its quote bills them, placed in target (an empty
// sub-project of the program's own): the generation above without its quote, changing nothing of
// source and showing no message box. True when placed, else false with failure set.
using FlueDesignElementsFn = bool (*)(SolarDoc* source, SolarDoc* target, std::wstring& failure,
                                      const RunContext& context);

// What a document calls in the folders built on top of it. Whoever makes a document gives it these
// (the program's composition root makes one set, app/ProgramParts.cpp; the main frame and the batch
// runner hand it on to each document they make; a sub-project takes its document's). A service left
// null is not there, and the document works without it: without a model loader no model is loaded
// (as in a test), without the wizard a double click does nothing, without the 2-D drawing or the
// flue assembly the step that needs it fails with a message saying so.
struct DocumentServices {
    ModelLoaderFn modelLoader = nullptr;               // the catalogue items' models (document/model)
    CalcWizardFn calcWizard = nullptr;                 // the windows' calculation wizard (calcui)
    Export2DMetafileFn export2DMetafile = nullptr;     // the 2-D drawing (document/drawing)
    FlueAssemblyFn flueAssembly = nullptr;             // the flue assembly and its quote (assembly)
    FlueDesignElementsFn flueDesignElements = nullptr; // the flue design's billed elements (assembly)
};
