#pragma once
// The part of the COLLADA reader that calls the COLLADA library, built as a module of its own
// (kColladaModuleFile, beside the program) and loaded the first time a file is read through the
// library (DaeReader::Library): the library costs every process that links it tens of
// milliseconds at start (tens of thousands of relocations), and an unattended run, which reads its
// models from their XML parse, never calls it. The walk over the document stays in the reader;
// the module answers its few questions about the library's elements. Reader and module are built
// together, so the table passes C++ types.

#include <libxml/tree.h>

#include <string>
#include <vector>

// The module's file name, looked for beside the object that holds the reader (the program).
inline constexpr const char* kColladaModuleFile = "libTovraDae.so";
// The module's one exported function: it returns its table.
inline constexpr const char* kColladaModuleEntry = "TovraColladaModule";

// An element of the library's tree, opaque to the reader.
struct ColladaElement;

enum class ColladaOpenResult {
    Opened,
    NotCollada,      // the library made no COLLADA document of the bytes
    TooManyMessages, // the library reported more than the limit of messages about them
};

struct ColladaModuleTable {
    // Whether the library can place every element of the XML parse (root COLLADA) where it will meet
    // it; false with why (UTF-8, the element, its line and its child) for a document on which the
    // library would fault, or with why empty when the library has no description of COLLADA 1.5.
    bool (*canPlace)(xmlNode* root, std::string& why);
    // Reads the document's bytes (nul-terminated) into the library's one document; each of the
    // library's messages (UTF-8) goes to log, at most messageLimit of them. The root is valid
    // until close.
    ColladaOpenResult (*open)(const char* bytes, void (*log)(const char* message), int messageLimit,
                              ColladaElement** root);
    void (*close)();

    const char* (*name)(ColladaElement* element);
    // The first child element called name (nullptr when there is none).
    ColladaElement* (*child)(ColladaElement* element, const char* name);
    // The child elements (called name, or all with nullptr), in their order.
    void (*children)(ColladaElement* element, const char* name, std::vector<ColladaElement*>& out);
    ColladaElement* (*firstChild)(ColladaElement* element);
    // The attribute's value as the library holds it ("" when the element has none).
    std::string (*attribute)(ColladaElement* element, const char* name);
    std::string (*charData)(ColladaElement* element);
    // The values the library stored for an array element (a float_array's doubles, a p's indices)
    // up to the first that is no finite number; false for an element of any other kind.
    bool (*storedNumbers)(ColladaElement* element, std::vector<double>& out);
};

using ColladaModuleEntry = const ColladaModuleTable* (*)();
