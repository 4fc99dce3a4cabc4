#include "document/project/ProjectHeader.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "document/project/ProjectKeys.h"

#include <algorithm>
#include <ctime>
#include <fmt/xchar.h>
#include <iterator>
#include <utility>

namespace
{

// A text field of a header record: its attribute in the project file, its report variable's
// ending (after the owner's prefix; none for fields without one) and its member.
template <class Data> struct TextField {
    const char* attribute;
    const wchar_t* var;
    std::wstring Data::*member;
};

const TextField<AddressData> kAddressFields[] = {
    {"state", L"sta", &AddressData::state},     {"region", L"reg", &AddressData::region},
    {"country", L"cou", &AddressData::country}, {"town", L"tow", &AddressData::town},
    {"address", L"add", &AddressData::address}, {"zipCode", L"zip", &AddressData::zipCode},
};

const TextField<ContactData> kContactFields[] = {
    {"phone", L"pho", &ContactData::phone}, {"mobilePhone", L"mob", &ContactData::mobilePhone},
    {"fax", L"fax", &ContactData::fax},     {"mail", L"mai", &ContactData::mail},
    {"web", L"web", &ContactData::web},
};

const TextField<ProjectInfo> kProjectFields[] = {
    {"code", nullptr, &ProjectInfo::code},
    {"description", nullptr, &ProjectInfo::description},
    {"state", nullptr, &ProjectInfo::state},
    {"creationDate", nullptr, &ProjectInfo::creationDate},
    {"modifiedDate", nullptr, &ProjectInfo::modifiedDate},
    {"notes", nullptr, &ProjectInfo::notes},
};

const TextField<BuildingData> kBuildingFields[] = {
    {"description", nullptr, &BuildingData::description},
    {"type", nullptr, &BuildingData::type},
    {"responsabile", nullptr, &BuildingData::responsabile},
    {"notes", nullptr, &BuildingData::notes},
};

// The persons of a project, under their element names.
const std::pair<const char*, PersonData ProjectInfo::*> kPersons[] = {
    {"progettista", &ProjectInfo::progettista}, {"installatore", &ProjectInfo::installatore},
    {"cliente", &ProjectInfo::cliente},         {"venditore", &ProjectInfo::venditore},
    {"filiale", &ProjectInfo::filiale},         {"agente", &ProjectInfo::agente},
};

template <class Data, size_t N> void saveFields(XmlNode* element, const Data& data, const TextField<Data> (&fields)[N])
{
    for (const TextField<Data>& f : fields)
        XmlNode::SetAttributeText(element, f.attribute, data.*f.member);
}

// A missing attribute leaves its field as it was.
template <class Data, size_t N> void readFields(const XmlNode* element, Data& data, const TextField<Data> (&fields)[N])
{
    for (const TextField<Data>& f : fields)
        XmlNode::ReadAttribute(element, f.attribute, data.*f.member);
}

template <class Data, size_t N>
void addFieldVars(Vars& vars, const std::wstring& prefix, const Data& data, const TextField<Data> (&fields)[N])
{
    for (const TextField<Data>& f : fields)
        vars.Set(prefix + f.var, data.*f.member);
}

// XmlNode::AddChild* report a failed creation themselves (857 "xmlNewChild").
XmlNode* addEmptyChild(XmlNode* parent, const char* name)
{
    return XmlNode::AddChildUtf8(parent, name, nullptr);
}

void addPersonVars(Vars& vars, const std::wstring& prefix, const PersonData& p)
{
    vars.Set(prefix + L"ragsoc", p.ragioneSociale);
    vars.Set(prefix + L"ref", p.reference);
    addFieldVars(vars, prefix, p.residence, kAddressFields);
    addFieldVars(vars, prefix, p.contact, kContactFields);
}

} // namespace

std::wstring TodayDateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format(L"{}/{}/{}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

void PersonData::Clear()
{
    type = 1;
    ragioneSociale.clear();
    reference.clear();
    contact = ContactData{};
}

void PersonData::Assign(const PersonData& source)
{
    *this = source;
}

bool PersonData::SaveXml(XmlNode* element) const
{
    if (!element)
        return false;
    if (ragioneSociale.empty())
        return true;
    XmlNode::SetAttributeInt(element, "type", type);
    XmlNode::SetAttributeText(element, "ragioneSociale", ragioneSociale);
    XmlNode::SetAttributeText(element, "reference", reference);
    XmlNode* residenceNode = addEmptyChild(element, "residence");
    if (residenceNode)
        saveFields(residenceNode, residence, kAddressFields);
    XmlNode* contactNode = addEmptyChild(element, "contact");
    if (contactNode)
        saveFields(contactNode, contact, kContactFields);
    return residenceNode && contactNode;
}

bool PersonData::ReadXml(const XmlNode* element)
{
    if (!element)
        return false;
    XmlNode::ReadAttributeInt(element, "type", type);
    XmlNode::ReadAttribute(element, "ragioneSociale", ragioneSociale);
    XmlNode::ReadAttribute(element, "reference", reference);
    for (XmlNode* child = XmlNode::FirstChild(element); child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue;
        const std::wstring name = XmlNode::GetName(child);
        if (name == L"residence")
            readFields(child, residence, kAddressFields);
        else if (name == L"contact")
            readFields(child, contact, kContactFields);
    }
    return true;
}

bool ProjectInfo::SaveXml(XmlNode* node)
{
    if (!node)
        return false;
    modifiedDate = TodayDateText();
    if (creationDate.empty())
        creationDate = modifiedDate;
    saveFields(node, *this, kProjectFields);
    for (const auto& [name, person] : kPersons)
        if (XmlNode* child = addEmptyChild(node, name))
            (this->*person).SaveXml(child);

    if (XmlNode* building = addEmptyChild(node, "edificio")) {
        saveFields(building, edificio, kBuildingFields);
        if (XmlNode* place = addEmptyChild(building, "place"))
            saveFields(place, edificio.place, kAddressFields);
    }
    return true;
}

bool ProjectInfo::ReadXml(const XmlNode* node)
{
    if (!node)
        return false;
    readFields(node, *this, kProjectFields);
    for (XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue;
        const std::wstring name = XmlNode::GetName(child);
        const auto person = std::find_if(std::begin(kPersons), std::end(kPersons),
                                         [&](const auto& entry) { return name == Utf8ToWide(entry.first); });
        if (person != std::end(kPersons)) {
            (this->*person->second).ReadXml(child);
        } else if (name == L"edificio") {
            readFields(child, edificio, kBuildingFields);
            for (XmlNode* p = XmlNode::FirstChild(child); p; p = XmlNode::Next(p))
                if (XmlNode::IsElement(p) && XmlNode::GetName(p) == L"place")
                    readFields(p, edificio.place, kAddressFields);
        }
    }
    return true;
}

Vars ProjectInfo::GetReportVars() const
{
    Vars vars;
    vars.Set(keys::kCodpro, code);
    vars.Set(keys::kDescpro, description);
    vars.Set(keys::kDatamod, modifiedDate);
    vars.Set(L"DATACRE", creationDate);
    vars.Set(L"PRSTATE", state);
    vars.Set(L"PRNOTES", notes);
    vars.Set(L"CLIRAGSOC", cliente.ragioneSociale);
    vars.Set(L"CLIRIF", cliente.reference);
    vars.Set(L"CLIIND", cliente.residence.address);
    vars.Set(L"CLILOC", cliente.residence.town);
    vars.Set(L"CLIPROV", cliente.residence.country);
    addPersonVars(vars, L"CL", cliente);
    vars.Set(L"PROGET", progettista.ragioneSociale);
    addPersonVars(vars, L"PR", progettista);
    vars.Set(L"INSTAL", installatore.ragioneSociale);
    addPersonVars(vars, L"IN", installatore);
    addPersonVars(vars, L"VE", venditore);
    addPersonVars(vars, L"FI", filiale);
    addPersonVars(vars, L"AG", agente);
    vars.Set(L"EDINAME", edificio.description);
    vars.Set(L"EDIRESP", edificio.responsabile);
    vars.Set(L"EDILOC", edificio.place.town);
    vars.Set(L"EDIIND", edificio.place.address);
    vars.Set(L"EDIdesc", edificio.description);
    vars.Set(L"EDIref", edificio.responsabile);
    vars.Set(L"EDInote", edificio.notes);
    vars.Set(L"EDItype", edificio.type);
    addFieldVars(vars, L"EDI", edificio.place, kAddressFields);
    addFieldVars(vars, L"EDIPL", edificio.place, kAddressFields);
    return vars;
}
