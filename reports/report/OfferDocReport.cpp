#include "reports/report/OfferDocReport.h"

#include "catalogue/CommonDb.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Money.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/TextConv.h"
#include "core/TypedNumber.h"
#include "core/Xml.h"
#include "core/texts/NotInPriceList.h"
#include "document/objects/ObjectLookup.h"
#include "document/project/ProjectHeader.h"
#include "document/project/ProjectKeys.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "reports/batch/BatchResultFiles.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteTotals.h"
#include "reports/report/CalcReport.h"
#include "reports/report/OfferReport2D.h"
#include "reports/report/ReportValues.h"
#include "reports/rtf/MakeRtf.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// One item of an offer list: code (or catalogue NAME) and quantity, then, once completed from the
// price list, description, unit and price.
struct OfferRow {
    std::vector<std::wstring> texts;
    Vars others;
    std::wstring list;       // the offer element the item is listed in ("solarOffer")
    int position = 0;        // its place in that list, from 1
    std::wstring key;        // the name of its quantity's element ("qty")
    money::Decimal quantity; // the quantity read
    money::Cents price = 0;  // the price list's price, to the cent (0: none)
    bool priced = false;     // whether the price list gives it a price
    Vars printed;            // the row as its template prints it (PrepareOfferRow)
    money::Cents amount = 0; // what it bills, as printed
};

// The note item of a generator list: its second text is the offer's note, not a quantity.
bool isNote(const OfferRow& row)
{
    return row.texts[0] == L"MEMO";
}

std::vector<XmlNode*> elementChildren(const XmlNode* node)
{
    std::vector<XmlNode*> out;
    for (XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child))
        if (XmlNode::IsElement(child))
            out.push_back(child);
    return out;
}

// The items of an offer element's "list"; false when "list" is missing or an item is short.
bool readList(const XmlNode* offer, std::vector<OfferRow>& rows)
{
    const XmlNode* list = XmlNode::FindChild(offer, L"list");
    if (!list)
        return false;
    int position = 0;
    for (XmlNode* item : elementChildren(list)) {
        const std::vector<XmlNode*> fields = elementChildren(item);
        if (fields.size() < 2)
            return false;
        OfferRow row;
        row.texts = {XmlNode::GetText(fields[0]), XmlNode::GetText(fields[1])};
        row.list = XmlNode::GetName(offer);
        row.position = ++position;
        row.key = XmlNode::GetName(fields[1]);
        rows.push_back(row);
    }
    return true;
}

// Why the quantity of row cannot be billed, "" when it can: read as the program's language writes
// numbers ("12,5" is 12.5 in Italian), as the quote window reads a typed quantity; empty, not a
// number ("abc", "0x10", "1e9"), a point that may mean thousands or decimals, a negative or a
// number beyond any price are refused.
std::wstring quantityFault(OfferRow& row, const NumberWriting& writing)
{
    const TypedNumber read = ReadTypedNumber(row.texts[1], writing);
    switch (read.fault) {
    case TypedNumberFault::None:
        break;
    case TypedNumberFault::Empty:
        return L"which is empty";
    case TypedNumberFault::Ambiguous:
        return L"where the point may mean thousands or decimals";
    case TypedNumberFault::TooLarge:
        return L"a number too large to bill";
    case TypedNumberFault::NotANumber:
        return L"which is not a number (a quantity is written as " + TypedNumberExample(writing) + L")";
    }
    if (read.value < 0)
        return L"which is negative";
    row.quantity = money::DecimalOf(read.value);
    return {};
}

// The row as its template prints it, made ready as the quote window's offer makes its rows
// (PrepareOfferRow): the item's other variables with the row's figures in the form the quote stores
// them. Returns what the row bills.
money::Cents prepareRow(OfferRow& row)
{
    row.printed = row.others;
    row.printed.Set(keys::kQty, money::ShortText(row.quantity));
    row.printed.Set(keys::kPrice, row.priced ? money::CentsText(row.price) : std::wstring());
    row.amount = PrepareOfferRow(row.printed);
    // The description is the one the price list lookup made in the report's language.
    row.printed.Set(keys::kDesc, row.texts[2]);
    return row.amount;
}

// The sentence that refuses the quantity of row: the file, the item, its key and the text as it
// stands.
std::wstring quantityRefusal(const std::wstring& projectPath, const OfferRow& row, const std::wstring& fault)
{
    return L"item " + std::to_wstring(row.position) + L" (\"" + row.texts[0] + L"\") of \"" + row.list + L"\" in " +
           projectPath + L" has the quantity " + row.key + L" \"" + row.texts[1] + L"\", " + fault +
           L"; no offer was written";
}

// A surcharge percent of the sub-project (WEB_IVA, WEB_TRASPO), read as the quantities are: from 0
// to 100 %, with two decimals at most (as it is printed). A missing or empty one is 0. False with
// the sentence that refuses it, naming the file, the key and the text as it stands.
bool readSurcharge(const Vars& projectVars, const wchar_t* key, const wchar_t* what, const std::wstring& projectPath,
                   const NumberWriting& writing, money::Decimal& out, std::wstring& refusal)
{
    out = money::Decimal();
    const int at = projectVars.IndexOf(key);
    const std::wstring text = at < 0 ? std::wstring() : projectVars.values[static_cast<size_t>(at)];
    if (Trim(text).empty())
        return true;
    const TypedNumber read = ReadTypedNumber(text, writing);
    std::wstring fault;
    if (read.fault == TypedNumberFault::Ambiguous)
        fault = L"where the point may mean thousands or decimals";
    else if (!read.Read())
        fault = L"which is not a number (a percent is written as " + TypedNumberExample(writing) + L")";
    else if (read.value < 0 || read.value > 100)
        fault = L"outside 0 to 100 %";
    else if (money::DecimalOf(read.value).scale > quote::kDiscountDecimals)
        fault = L"with more than the two decimals an offer prints";
    if (!fault.empty()) {
        refusal = L"the " + std::wstring(what) + L" " + key + L" of " + projectPath + L" is \"" + text + L"\", " +
                  fault + L"; no offer was written";
        return false;
    }
    out = money::DecimalOf(read.value);
    return true;
}

// An amount as the offer prints it: two decimals with the language's separators.
std::wstring amountText(money::Cents value)
{
    return FormatReportAmount(value);
}

// The code as printed: up to its first '#' (the whole code when it has none or starts with it).
std::wstring printedCode(const std::wstring& code)
{
    const size_t hash = code.find(L'#');
    return hash == std::wstring::npos || hash == 0 ? code : code.substr(0, hash);
}

// CODPRO of the head: the project file's name without folder and extension.
std::wstring projectCode(const std::wstring& projectPath)
{
    const size_t dot = projectPath.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return L"n.d.";
    size_t start = projectPath.find_last_of(L"/\\");
    start = start == std::wstring::npos ? 0 : start + 1;
    return dot > start ? projectPath.substr(start, dot - start) : L"n.d.";
}

class OfferDocWriter
{
  public:
    OfferDocWriter(CMakeRtf& rtf, const std::wstring& folder) : m_rtf(rtf), m_folder(folder) {}
    std::wstring path(const wchar_t* name) const { return m_folder + name; }
    bool open(const wchar_t* name) { return m_rtf.OpenTemplate(path(name), true); }
    void write(bool trimEnd)
    {
        m_rtf.WriteTemplate(trimEnd);
        m_rtf.CloseTemplate();
    }
    void plain(const wchar_t* name)
    {
        if (open(name))
            write(false);
    }
    // One "row.rtf" block per complete row (prepared by prepareRow); returns the rows' sum.
    money::Cents rows(const std::vector<OfferRow>& list)
    {
        money::Cents total = 0;
        for (const OfferRow& row : list) {
            if (row.texts.size() < 5)
                continue;
            total = money::Add(total, row.amount);
            if (!open(L"row.rtf"))
                continue;
            m_rtf.SetVar(L"CODE", printedCode(row.texts[0]));
            m_rtf.SetVar(L"DESC", row.texts[2]);
            m_rtf.SetVar(L"UM", row.texts[3]);
            m_rtf.AddVars(L"", row.printed);
            write(true);
        }
        return total;
    }

  private:
    CMakeRtf& m_rtf;
    std::wstring m_folder;
};

} // namespace

bool FindCatalogItemByVar(DbResult& result, const std::wstring& name, const std::wstring& value, std::wstring& desc,
                          std::wstring& unit, std::wstring& price, std::wstring& code, Vars* others)
{
    if (!result.QueryBound(L"SELECT varname,varvalue FROM catalog WHERE objid IN(SELECT objid FROM catalog WHERE "
                           L"varname=? AND varvalue=?) ORDER BY id",
                           {name, value}) ||
        result.rowCount <= 0)
        return false;
    if (others) {
        others->names.clear();
        others->values.clear();
    }
    std::wstring advanced;
    // The texts in the report's language where the catalogue gives them ("DESC.ENG", "UM.ENG").
    const std::wstring language = LanguageCode();
    const bool translated = !language.empty() && language != L"ITA";
    std::wstring localDesc, localAdvanced, localUnit;
    for (result.currentRow = 0; result.currentRow < result.rowCount; ++result.currentRow) {
        const std::wstring varName = result.GetValue(0);
        const std::wstring varValue = result.GetValue(1);
        if (translated && varName == L"DESC." + language)
            localDesc = UndoubleQuotes(varValue);
        else if (translated && varName == L"DESC_ADV." + language)
            localAdvanced = UndoubleQuotes(varValue);
        else if (translated && varName == L"UM." + language)
            localUnit = varValue;
        if (varName == L"DESC")
            desc = UndoubleQuotes(varValue);
        else if (varName == L"CODE")
            code = varValue;
        else if (varName == L"DESC_ADV")
            advanced = UndoubleQuotes(varValue);
        else if (varName == L"UM")
            unit = varValue;
        else if (varName == L"PRICE")
            price = varValue;
        else if (others)
            others->Set(varName, varValue);
    }
    // A description in one language: the item's own in the report's language with its extended
    // text in that language; the Italian one, whole, only for an item that has none.
    if (!localDesc.empty()) {
        desc = localDesc;
        advanced = localAdvanced;
    }
    if (!localUnit.empty())
        unit = localUnit;
    desc = batch::JoinCatalogTexts(desc, advanced);
    return true;
}

bool GeneraOffertaRtf(SolarDoc& sub, const RunContext& context, const XmlTree* tree, const std::wstring& templateSet,
                      const std::wstring& projectPath, std::wstring* error, bool* refused,
                      std::vector<std::wstring>* unpriced)
{
    // Every failure but a report that cannot be written is a refusal of what was asked.
    if (refused)
        *refused = true;
    auto failed = [error](const std::wstring& text) {
        if (error)
            *error = text;
        WriteLogText(L"ERROR GeneraOffertaRtf - " + text);
        return false;
    };
    if (templateSet.empty())
        return failed(L"no template set was named");
    if (projectPath.empty() || !tree || !tree->root)
        return failed(L"no project document");
    std::wstring setFolder, setName, why;
    if (!ResolveTemplateSet(templateSet, context.appFolder + L"Data/", context.appFolder + L"Data/", setFolder, setName,
                            why))
        return failed(why);
    bool offerDocument = false;

    ProjectInfo header;
    Vars headVars;
    std::vector<OfferRow> solar;
    std::vector<OfferRow> generator;
    std::wstring note;
    for (XmlNode* child : elementChildren(tree->root)) {
        const std::wstring name = XmlNode::GetName(child);
        if (name == L"info") {
            header.ReadXml(child);
        } else if (name == L"projects") {
            for (XmlNode* project : elementChildren(child)) {
                std::wstring type;
                if (!XmlNode::ReadAttribute(project, "type", type))
                    return failed(L"a sub-project of " + projectPath + L" has no type");
                if (type != subtype::kSolar)
                    continue;
                if (XmlNode* vars = XmlNode::FindChild(project, L"vars"))
                    headVars.ReadXml(vars);
                if (XmlNode* offer = XmlNode::FindChild(project, L"solarOffer")) {
                    offerDocument = true;
                    if (!readList(offer, solar))
                        return failed(L"the offer list \"solarOffer\" of " + projectPath + L" is malformed");
                }
                XmlNode* boiler = XmlNode::FindChild(project, L"boilerOffer");
                if (!boiler)
                    boiler = XmlNode::FindChild(project, L"solarOffer_tarq");
                if (boiler) {
                    offerDocument = true;
                    if (!readList(boiler, generator))
                        return failed(L"the generator offer list of " + projectPath + L" is malformed");
                }
            }
        }
    }
    // An offer of nothing would be a document of 0.00 that nobody asked for.
    if (!offerDocument)
        return failed(L"the project " + projectPath +
                      L" holds no offer document (no \"solarOffer\", \"boilerOffer\" or \"solarOffer_tarq\" list "
                      L"in a solar sub-project); a quote made with \"/p\" is in its offer table, not in an offer "
                      L"document");
    for (const OfferRow& row : generator)
        if (isNote(row))
            note = row.texts[1];

    // Every number of the document is read before anything is written, as the program's language
    // writes numbers (the quote window's reading): a figure it cannot bill refuses the offer,
    // naming the item and its key, and leaves every file as it was.
    const NumberWriting writing = LanguageNumberWriting();
    for (std::vector<OfferRow>* list : {&solar, &generator})
        for (OfferRow& row : *list) {
            if (list == &generator && isNote(row))
                continue;
            const std::wstring fault = quantityFault(row, writing);
            if (!fault.empty())
                return failed(quantityRefusal(projectPath, row, fault));
        }
    money::Decimal vat, transport;
    {
        std::wstring refusal;
        if (!readSurcharge(sub.projectVars, L"WEB_IVA", L"VAT", projectPath, writing, vat, refusal) ||
            !readSurcharge(sub.projectVars, L"WEB_TRASPO", L"transport", projectPath, writing, transport, refusal))
            return failed(refusal);
    }

    // Every item is printed: one the price list lacks (or gives no description) is listed in the
    // block of missing items where the set has one ("OfferMat.rtf"), else in its own block as not in
    // the price list, priced 0; each item without a price is named (unpriced).
    const bool missingBlock = FileExists(setFolder + L"OfferMat.rtf");
    const std::wstring notListed = GetLanguageString(txt::NotInPriceList);
    std::vector<std::wstring> withoutPrice;
    auto setPrice = [&withoutPrice](OfferRow& row, const std::wstring& text, const std::wstring& name) {
        // The price list's prices are written as the catalogue writes numbers (the C form).
        money::Decimal value;
        row.priced = money::ReadDecimal(Trim(text), value);
        row.price = row.priced ? money::ToCents(value) : 0;
        if (!row.priced)
            withoutPrice.push_back(name);
    };
    CommonDb& db = context.db;
    db.currentTable = L"catalog";
    DbResult result(&db);
    std::vector<OfferRow> missing;
    for (size_t i = 0; i < solar.size();) {
        OfferRow& row = solar[i];
        std::wstring desc, unit, price, code;
        const bool found =
            FindCatalogItemByVar(result, keys::kCode, row.texts[0], desc, unit, price, code, &row.others);
        if (!found || desc.empty()) {
            withoutPrice.push_back(row.texts[0]);
            if (!missingBlock) {
                row.others = Vars();
                row.texts.insert(row.texts.end(), {notListed, std::wstring(), std::wstring()});
                ++i;
                continue;
            }
            OfferRow gone = row;
            gone.texts = {row.texts[0], row.texts[1]};
            gone.others = Vars();
            if (found)
                gone.texts.push_back(desc);
            missing.push_back(gone);
            solar.erase(solar.begin() + static_cast<long>(i));
            continue;
        }
        row.texts.insert(row.texts.end(), {desc, unit, price});
        setPrice(row, price, row.texts[0]);
        ++i;
    }
    for (OfferRow& row : generator) {
        if (isNote(row))
            continue;
        const std::wstring given = row.texts[0];
        std::wstring desc, unit, price, code;
        bool found = FindCatalogItemByVar(result, keys::kCode, row.texts[0], desc, unit, price, code, &row.others);
        if (!found && FindCatalogItemByVar(result, keys::kName, row.texts[0], desc, unit, price, code, &row.others)) {
            found = true;
            row.texts[0] = code;
        }
        if (found) {
            row.texts.insert(row.texts.end(), {desc, unit, price});
            setPrice(row, price, given);
        } else {
            withoutPrice.push_back(given);
            row.others = Vars();
            row.texts.insert(row.texts.end(), {notListed, std::wstring(), std::wstring()});
        }
    }
    db.currentTable = L"objects";

    // The figures of the closing block, worked out before anything is written: an offer whose
    // amounts pass any price (money::kMaxCents) is refused whole.
    money::Cents listTotal = 0;
    for (std::vector<OfferRow>* list : {&solar, &generator})
        for (OfferRow& row : *list) {
            if (row.texts.size() < 5)
                continue;
            const money::Cents amount = money::AmountOf(row.quantity, row.price);
            if (money::IsBeyondRange(amount) || money::IsBeyondRange(prepareRow(row)))
                return failed(quantityRefusal(projectPath, row, L"a number too large to bill"));
            listTotal = money::Add(listTotal, row.amount);
        }
    // Transport is charged on the list total, VAT on the list total with transport, each to the
    // cent, so that every figure printed is the sum of those printed above it.
    const money::Cents transportAmount = money::PercentOf(listTotal, transport);
    const money::Cents taxable = money::Add(listTotal, transportAmount);
    const money::Cents vatAmount = money::PercentOf(taxable, vat);
    const money::Cents offerTotal = money::Add(taxable, vatAmount);
    if (money::IsBeyondRange(offerTotal))
        return failed(L"the offer of " + projectPath + L" comes to more than any price to bill; no offer was written");
    if (unpriced)
        *unpriced = withoutPrice;

    // An earlier report stays until this one is whole (CMakeRtf::FinishReport replaces it).
    const std::wstring reportPath = ProjectSiblingPath(projectPath, L"_" + setName + L".rtf");
    CMakeRtf rtf;
    rtf.programFolder = context.appFolder;
    if (!rtf.OpenReport(reportPath, nullptr)) {
        if (refused)
            *refused = false;
        return failed(L"the report " + reportPath + L" cannot be created" +
                      (rtf.FailureReason().empty() ? L"" : L" (" + rtf.FailureReason() + L")"));
    }
    OfferDocWriter writer(rtf, setFolder);

    {
        Vars headerVars = header.GetReportVars();
        Vars head(headerVars);
        head.Merge(headVars);
        // The sub-project's description and date win only when it has them: an offer without its
        // date is not one to send.
        auto either = [&headerVars](const std::wstring& first, const wchar_t* name) {
            return first.empty() ? headerVars.Get(name, L"") : first;
        };
        // The offer's number is the project's code; a project without one is named by its file.
        const std::wstring code = headerVars.Get(keys::kCodpro, L"");
        head.Set(keys::kCodpro, code.empty() ? projectCode(projectPath) : code);
        head.Set(keys::kDescpro, either(sub.projectVars.Get(L"descProject", L""), L"DESCPRO"));
        head.Set(keys::kDatamod, either(sub.projectVars.Get(L"modifDate", L""), L"DATAMOD"));
        head.Set(keys::kOfferDate, IssueDate());
        // Written as the quote window's print writes it, so a layout of that window lists its
        // first row right under the column heads.
        WriteOfferHead(rtf, setFolder, head);
    }
    money::Cents solarTotal = 0;
    if (!solar.empty()) {
        writer.plain(L"OfferSol.rtf");
        solarTotal = writer.rows(solar);
        if (writer.open(L"closeSol.rtf")) {
            rtf.reportVars.Set(keys::kTpList, amountText(solarTotal));
            writer.write(false);
        }
    }
    if (!missing.empty() && FileExists(writer.path(L"OfferMat.rtf"))) {
        writer.plain(L"OfferMat.rtf");
        for (const OfferRow& row : missing) {
            if (!writer.open(L"rowMat.rtf"))
                continue;
            rtf.SetVar(L"CODE", printedCode(row.texts[0]));
            rtf.SetVar(L"DESC", row.texts.size() > 2 ? row.texts[2] : std::wstring());
            rtf.SetVar(L"QTY", FormatReportQuantity(row.quantity));
            writer.write(true);
        }
        writer.plain(L"closeMat.rtf");
    }
    money::Cents generatorTotal = 0;
    if (!generator.empty()) {
        writer.plain(L"OfferGen.rtf");
        generatorTotal = writer.rows(generator);
        if (writer.open(L"closeGen.rtf")) {
            rtf.reportVars.Set(keys::kTpList, amountText(generatorTotal));
            writer.write(false);
        }
    }
    if (writer.open(L"CloseOffer.rtf")) {
        const money::Cents total = money::Add(solarTotal, generatorTotal);
        rtf.reportVars.Set(keys::kTpList, amountText(total));
        rtf.reportVars.Set(keys::kOfferTotal, amountText(total));
        rtf.reportVars.Set(L"IVA", FormatReportPercent(vat));
        rtf.reportVars.Set(L"TRASPO", FormatReportPercent(transport));
        rtf.reportVars.Set(L"TRASPO_AMOUNT", amountText(transportAmount));
        rtf.reportVars.Set(L"TAXABLE", amountText(taxable));
        rtf.reportVars.Set(L"IVA_AMOUNT", amountText(vatAmount));
        rtf.reportVars.Set(L"TOT_LIST", amountText(offerTotal));
        rtf.SetVar(L"NOTE_WEB", note);
        rtf.SetVar(L"PREV_NOTE", note);
        // An offer document carries no discount: the closing block states the list total.
        rtf.SetRtf(keys::kOfferDiscounts, std::wstring());
        rtf.SetRtf(keys::kOfferNote, OfferNoteRtf(note));
        writer.write(false);
    }
    // A set that reads a value this offer does not give would be sent with a blank in it.
    if (!rtf.unfilled.empty()) {
        std::wstring names;
        for (const std::wstring& name : rtf.unfilled)
            names += (names.empty() ? L"" : L", ") + name;
        return failed(L"the template set \"" + templateSet + L"\" reads values an offer document does not give (" +
                      names + L"); no report was written");
    }
    if (refused)
        *refused = false;
    if (!rtf.FinishReport())
        return failed(L"the report " + reportPath + L" could not be written (" + rtf.FailureReason() +
                      L"); an earlier report is left as it was");
    return true;
}
