#pragma once
// SolarObject: one catalogue item placed in a sub-project. It remembers the catalogue query that
// yields its candidates and the NAME of the chosen one, keeps the item's own variables
// (varsDbObj) and links to the design object that shows it in the scene (owned by the scene's
// sub-project, not by the item).

#include "core/Vars.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FormulaParser;
class Object;
class SolarDoc;
class CommonDb;
class XmlNode;

// True when text is exactly one read-only SELECT statement (an optional final ';' and blanks
// allowed): the only kind of catalogue query a project file may carry. error receives the reason
// otherwise. Checked by SQLite's own parser against the open catalogue.
bool IsSingleReadOnlySelect(const std::wstring& text, std::wstring* error = nullptr);
// The same on the catalogue given (a run's own connection).
bool IsSingleReadOnlySelect(CommonDb& catalogue, const std::wstring& text, std::wstring* error = nullptr);

class SolarObject
{
  public:
    SolarObject();
    // The design object stays with the scene; the sub-project removes it separately.
    ~SolarObject();
    SolarObject(const SolarObject&) = delete;
    SolarObject& operator=(const SolarObject&) = delete;

    SolarDoc* owner = nullptr;
    int32_t id = 0;
    std::unique_ptr<FormulaParser> quoteParser; // made by the quote generation, dropped by CacheQuoteKeys
    std::wstring keyManufacturer;
    std::wstring keyType;
    std::wstring keyGroup;
    std::wstring query;
    std::wstring name_select;
    std::vector<int> candidates;
    Vars varsDbObj;
    Object* object = nullptr;

    // Runs query (refused unless IsSingleReadOnlySelect) into candidates and builds the design
    // object of the first usable candidate from the start index (the last candidate whose NAME is
    // name_select; only that one is tried when name_select is not empty). An empty, refused,
    // failing or empty query adds language text 1250, the query and "\n" to LoadErrorText. True
    // when a candidate succeeded; then query and name_select are stored and the document is marked
    // modified.
    bool SetQuery(const std::wstring& query, const std::wstring& name_select);
    // Creates the design object of catalogue object objid through the scene's factory, loads its
    // model (when a model loader is installed; an unattended run keeps an item whose model cannot
    // be loaded, without model), and makes its connection
    // points from solar_connections. On failure the design object is taken out of the scene and
    // destroyed again, object stays null and the result is false.
    bool BuildObject(int objid);
    // Switches to candidate objid (false when it is not one): with a design object, the
    // candidate's catalogue values are taken into varsDbObj as another model's
    // (catalogue/ItemValues.h, TakeModelValues: the values the model does not define and the
    // item's place stay); without one, BuildObject, and an item that holds values of its own takes
    // the new design object's the same way.
    bool SetCandidate(int objid);
    void ShowCalcWizard();
    // QUERY_NAME of varsDbObj (added empty when missing) when it has at least 3 characters, else
    // the query.
    std::wstring GetDisplayName();
    // Appends "solarobject" (id, query, name_select, varsDbObj with caseVars set over a copy,
    // the design object) under parent; "varsDbObj" is left out when both sets are empty. False when an element could
    // not be created (reported with 857; the rest is still written).
    bool SaveXml(const Vars* caseVars, XmlNode* parent);
    // Sets the children of "varsDbObj" into varsDbObj and applies "object" to the design object.
    // False for a null node, a missing "object" or an object element that cannot be applied.
    bool LoadXml(const XmlNode* node);

  private:
    // Catalogue item objid's values taken into varsDbObj as another model's; false when it cannot
    // be read.
    bool takeModel(int objid);
};
