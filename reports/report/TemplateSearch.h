#pragma once
// Template project search: the solar template projects (".tovra" files of a folder) whose plant has
// the shape of a project, loaded and given the project's catalogue choices, for batch runs that
// rate them side by side with the project.

#include <string>
#include <vector>

class SolarDoc;
class SolarObject;

// Appends to docs every template of folder that matches project: exactly one SOLARCOLL item, a
// BUILDING and a BOILER_SOLAR, a PISCINA exactly when the project's pool flag (CHECKPSC "true") is
// set, a building of SOLAR_TYPE "BUILDING_HEATING" exactly when the project's heating flag
// (CHECKRISC "true") is set, and the project boiler's FILTER_SERIE. Each accepted template gets the
// project's catalogue choices group by group (CopyGroupCatalogVars) and the project variables
// templateid (the project's) and template_reference (its file name without ".tovra"); the caller
// owns it (DeleteSolarDoc). Files are taken in name order; files that cannot be loaded are skipped.
// False, docs unchanged, when docs or project is null, folder is empty, or the project lacks a
// BUILDING, BOILER_SOLAR, PISCINA, SOLARCOLL or LOAD_ACS item; else true (also with no match).
bool GetTemplateDocs(std::vector<SolarDoc*>* docs, SolarDoc* project, const std::wstring& folder);

// Copies the catalogue variables (varsDbObj, entries with empty names left out) of the source
// group's items into the target group's items: position by position when both groups have the
// same size, else the first source item into every target item. A target item that has a series
// ("serie", any letter case, not empty) keeps it. False when target is null or a group is empty.
bool CopyGroupCatalogVars(const std::vector<SolarObject*>& source, std::vector<SolarObject*>* target);
