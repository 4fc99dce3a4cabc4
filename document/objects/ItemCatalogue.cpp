/*
 * Finds the catalogue values of a placed item under design keys. An item that names a model is
 * looked up in the database by maker and name; one that names none gets the values of its design
 * object. Values are returned by value, and GiveItemItsCatalogueValues alone passes the item's own
 * set on to be filled.
 */
#include "document/objects/ItemCatalogue.h"

#include "catalogue/CommonDb.h"
#include "catalogue/ItemValues.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/ItemKeys.h"
#include "core/Strings.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"

namespace
{

std::wstring catalogueText(const Vars& vars, const wchar_t* name)
{
    const std::wstring* value = vars.FindNoCase(name);
    return value ? Trim(*value) : std::wstring();
}

} // namespace

Vars PlacedCatalogueValues(const SolarObject& item)
{
    return item.object ? DesignValues(item.object->vars.Read()) : Vars();
}

Vars ItemCatalogueValues(CommonDb& db, const SolarObject& item)
{
    return ItemCatalogueValues(db, item.varsDbObj, item);
}

Vars ItemCatalogueValues(CommonDb& db, const Vars& own, const SolarObject& item)
{
    const std::wstring name = catalogueText(own, keys::kName);
    if (name.empty())
        return PlacedCatalogueValues(item);
    if (IsReservedName(name))
        return Vars();
    // The design object's maker fills in for a blank one, since FindObjid searches by maker and
    // name together.
    std::wstring maker = catalogueText(own, keys::kManufacturer);
    if (maker.empty() && item.object)
        maker = catalogueText(item.object->vars.Read(), keys::kManufacturer);
    Vars catalogue;
    const int objid = FindObjid(db, maker, name);
    if (objid <= 0 || !LoadObjectVars(db, catalogue, objid))
        return Vars();
    return DesignValues(catalogue);
}

int GiveItemItsCatalogueValues(SolarObject& item)
{
    return TakeLackingValues(item.varsDbObj, PlacedCatalogueValues(item));
}
