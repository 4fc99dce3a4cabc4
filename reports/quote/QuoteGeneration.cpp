#include "reports/quote/QuoteGeneration.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Money.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Vars.h"
#include "core/texts/HasNoLengthWhich.h"
#include "core/texts/HasNoValueWhich.h"
#include "document/objects/ObjectLookup.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"
#include "document/project/SubProjectKeys.h"
#include "platform/Platform.h"
#include "reports/quote/QuoteCompletion.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteRules.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <fmt/xchar.h>
#include <memory>
#include <set>
#include <vector>

namespace quote
{

namespace
{

// One father of a rule: a placed item or the project, with its variables and the slot of its
// parser (kept for the whole run so its variables are defined once).
struct Father {
    Vars* vars = nullptr;
    std::unique_ptr<FormulaParser>* parser = nullptr;
    // A design stands for this item: its rows are left to the design's elements.
    bool drawn = false;
};

// One subject of a rule for one father: the row being made and the son's catalogue variables
// (empty for a rule without sons).
struct Candidate {
    Vars row;
    Vars sonVars;
};

std::wstring parserMessage(const mu::ParserError& e)
{
    return FormulaParser::FromParserText(e.GetMsg());
}

std::wstring parserToken(const mu::ParserError& e)
{
    return FormulaParser::FromParserText(e.GetToken());
}

class RuleRun
{
  public:
    // drawn: the ids of sub's placed items that a design replaces (DrawnItems); the rules still
    // compute their values, but quote them no more.
    RuleRun(SolarDoc& sub, CommonDb& db, QuoteRunReport& report, std::set<int32_t> drawn)
        : m_sub(sub), m_db(db), m_report(report), m_drawn(std::move(drawn))
    {
    }

    // Applies every rule of ruleGroup; the rows made are in generated(). False when the rule list
    // cannot be read.
    bool ApplyRules(const std::wstring& ruleGroup)
    {
        m_db.currentTable = L"objects";
        StringArray ids;
        if (!GetDistinctValues(m_db, ids, keys::kId, StringArray{keys::kGroup, ruleGroup})) {
            m_report.error = L"the quote rules of " + ruleGroup + L" cannot be read from the catalogue";
            return false;
        }
        if (m_sub.typeKey == subtype::kPlant)
            m_sub.projectVars.Set(keys::kOfferPlantEnable, L"1");
        for (const std::wstring& id : ids)
            applyRule(static_cast<int>(std::wcstol(id.c_str(), nullptr, 10)));
        return true;
    }

    VarsArray& generated() { return m_generated; }

  private:
    void applyRule(int objid)
    {
        m_db.currentTable = L"objects";
        Vars ruleVars;
        if (!LoadObjectVars(m_db, ruleVars, objid))
            return;
        QuoteRule rule = QuoteRule::FromVars(ruleVars);
        m_ruleValues.Set(rule.name, L"0");

        std::vector<Father> fathers;
        std::vector<SolarObject*> items;
        SolarDoc::FindQuoteObjects(&m_sub, &items, rule.manufacturer, rule.fatherManufacturer, rule.fatherSolarType,
                                   rule.fatherGroup);
        for (SolarObject* item : items)
            fathers.push_back(Father{&item->varsDbObj, &item->quoteParser, m_drawn.count(item->id) != 0});
        if (rule.fatherGroup == L"PROJECT")
            fathers.push_back(Father{&m_sub.projectVars, &m_sub.quoteParser});
        if (fathers.empty())
            return;
        ++m_report.rules;

        rule.quantity = ReplaceVarsInText(rule.quantity, &m_ruleValues);
        rule.condition = ReplaceVarsInText(rule.condition, &m_ruleValues);
        const bool quantityOnly = rule.IsQuantityOnly();
        for (Father& father : fathers) {
            if (father.vars == &m_sub.projectVars)
                m_sub.projectVars.Set(keys::kGroup, L"PROJECT");
            applyToFather(rule, quantityOnly, father);
        }
    }

    FormulaParser& fatherParser(const QuoteRule& rule, Father& father)
    {
        if (!*father.parser) {
            father.parser->reset(new FormulaParser);
            Vars copy(*father.vars); // defining trims names; the item's own set stays as saved
            try {
                DefineParserConstants(copy, **father.parser, L"F_");
            } catch (const mu::ParserError& e) {
                ++m_report.formulaErrors;
                WriteLog(L"ERROR ({}) - DefineVars(\"F_\") : {}", rule.name, parserMessage(e));
            }
        }
        return **father.parser;
    }

    void applyToFather(const QuoteRule& rule, bool quantityOnly, Father& father)
    {
        std::vector<Candidate> candidates;
        FormulaParser& parser = fatherParser(rule, father);
        if (!rule.HasSons()) {
            Candidate c;
            c.row.Set(keys::kName, ValueOf(*father.vars, L"NAME"));
            c.row.Set(keys::kManufacturer, rule.manufacturer);
            candidates.push_back(std::move(c));
        } else {
            if (!findSons(rule, father, parser, candidates))
                return;
            if (rule.HasCodeSelection() && !candidates.empty())
                if (!selectCodes(rule, father, candidates))
                    return;
        }
        if (candidates.empty() || Trim(rule.quantity).empty())
            return;
        const std::wstring fatherName = ValueOf(*father.vars, L"NAME");
        const std::wstring noLength = missingPipeLength(rule, *father.vars, fatherName);
        for (Candidate& c : candidates)
            makeRow(rule, quantityOnly || father.drawn, parser, c, fatherName, noLength);
    }

    // A pipe is billed by its length: a rule whose quantity is one of its father's values
    // ("F_LENGHT", "F_SVILUPPO", "F_L_CANALE") reads a pipe of no length when that value is left
    // empty or 0. Such a design is not finished, and the offer would bill "0 m" of the pipe: the
    // quantity is one that could not be computed, naming the pipe, its key and its value. "" when
    // the rule reads no such value.
    static std::wstring missingPipeLength(const QuoteRule& rule, const Vars& father, const std::wstring& fatherName)
    {
        static const wchar_t* const kPipeGroups[] = {L"FLEX", L"PYRX_CONN_PIPE", L"TUBAZIONE"};
        const std::wstring quantity = Trim(rule.quantity);
        if (quantity.size() <= 2 || quantity.compare(0, 2, L"F_") != 0 ||
            quantity.find_first_not_of(L"0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
                std::wstring::npos)
            return std::wstring();
        const std::wstring group = ValueOf(father, L"GROUP");
        bool pipe = false;
        for (const wchar_t* g : kPipeGroups)
            pipe = pipe || group == g;
        const std::wstring key = quantity.substr(2);
        const int at = father.IndexOf(key);
        if (!pipe || at < 0)
            return std::wstring(); // a value the father lacks is the parser's to name
        const std::wstring value = Trim(father.values[static_cast<size_t>(at)]);
        double length = 0;
        if (ReadNumberText(value, length) && length > 0)
            return std::wstring();
        return FormatLanguageString(txt::HasNoLengthWhich, {fatherName, key, value, rule.name});
    }

    // The accepted sons of one father, one candidate per acceptance. False when the father is to
    // be skipped (son query failed, selection lists differ).
    bool findSons(const QuoteRule& rule, Father& father, FormulaParser& parser, std::vector<Candidate>& out)
    {
        m_db.currentTable = L"objects";
        StringArray names;
        const StringArray pairs{keys::kManufacturer, rule.manufacturer, keys::kGroup, rule.sonGroup};
        const bool queried =
            !rule.sonGroup.empty() && !rule.sonSolarType.empty()
                ? GetDistinctValuesInQuery(m_db, names, SonSolarTypeSelection(rule.sonSolarType), keys::kName, pairs)
                : GetDistinctValues(m_db, names, keys::kName, pairs);
        if (!queried) {
            ++m_report.queryErrors;
            return false;
        }
        if (rule.SelectionListsDiffer())
            return false;

        std::vector<float> passes{0.0f};
        const std::wstring panels = ValueOf(*father.vars, L"dispPanels");
        if (rule.condition.find(L"F_dispPanels") != std::wstring::npos && !panels.empty()) {
            std::vector<float> values;
            if (ParseFloatList(panels, values))
                passes = values;
        }
        // Each son's variables are loaded once per father, not once per pass.
        std::vector<Vars> sons;
        for (const std::wstring& name : names) {
            const int objid = FindObjid(m_db, rule.manufacturer, name);
            Vars vars;
            if (objid == 0 || !LoadObjectVars(m_db, vars, objid))
                continue;
            sons.push_back(std::move(vars));
        }
        for (size_t k = 0; k < passes.size(); ++k) {
            std::wstring condition = rule.condition;
            ReplaceAll(condition, L"F_dispPanels", fmt::format(L"{:.0f}", static_cast<double>(passes[k])));
            ReplaceAll(condition, L"F_indexDispPanels", fmt::format(L"{}", static_cast<int>(k + 1)));
            for (Vars& son : sons) {
                if (!acceptSon(rule, parser, condition, son))
                    continue;
                Candidate c;
                c.row.Set(keys::kName, ValueOf(son, L"NAME"));
                c.row.Set(keys::kManufacturer, rule.manufacturer);
                c.sonVars = son;
                out.push_back(std::move(c));
            }
        }
        return true;
    }

    bool acceptSon(const QuoteRule& rule, const FormulaParser& fatherParser, const std::wstring& condition,
                   const Vars& son)
    {
        if (Trim(condition).empty())
            return true;
        try {
            // The test runs on a copy of the father's parser: the son's "S_" variables go into
            // the copy only, so no later son is ever tested with this son's values.
            FormulaParser test(fatherParser);
            Vars copy(son);
            DefineParserConstants(copy, test, L"S_");
            test.SetFormula(ReplaceQuotedNames(condition));
            const double result = test.Eval();
            return !std::isnan(result) && std::trunc(result) != 0;
        } catch (const mu::ParserError& e) {
            ++m_report.formulaErrors;
            WriteLog(L"ERROR({}) - Parser - SolarDoc::GeneraPreventivo ({}) : {} (pos:{}, token:{})", rule.name,
                     condition, parserMessage(e), e.GetPos(), parserToken(e));
        } catch (...) {
            ++m_report.formulaErrors;
            WriteLog(L"ERROR({}) - Parser - SolarDoc::GeneraPreventivo - catch (...) - strCondition({}) ",
                     rule.name, condition);
        }
        return false;
    }

    // Code selection: the candidates replaced by the pieces that cover the father's requirement.
    // False when the father is to be skipped (no candidate has an amount).
    bool selectCodes(const QuoteRule& rule, Father& father, std::vector<Candidate>& candidates)
    {
        std::vector<double> amounts;
        for (const Candidate& c : candidates)
            amounts.push_back(std::atof(WideToUtf8(ValueOf(c.sonVars, rule.sonCodeSelect)).c_str()));
        double smallest = 0;
        const std::vector<size_t> ordered = OrderCodeCandidates(amounts, &smallest);
        if (ordered.empty())
            return false;
        std::vector<double> orderedAmounts;
        for (size_t index : ordered)
            orderedAmounts.push_back(amounts[index]);

        std::vector<float> passes{0.0f};
        const std::wstring panels = ValueOf(*father.vars, L"dispPanels");
        if (rule.fatherCodeSelect.find(L"dispPanels") != std::wstring::npos && !panels.empty()) {
            std::vector<float> values;
            if (ParseFloatList(panels, values))
                passes = values;
        }
        std::vector<Candidate> chosen;
        FormulaParser parser;
        bool defined = false;
        for (size_t k = 0; k < passes.size(); ++k) {
            std::wstring formula = rule.fatherCodeSelect;
            ReplaceAll(formula, L"indexDispPanels", fmt::format(L"{}", static_cast<int>(k + 1)));
            ReplaceAll(formula, L"dispPanels", fmt::format(L"{:.0f}", static_cast<double>(passes[k])));
            double requirement = 0;
            try {
                if (!defined) {
                    Vars copy(*father.vars);
                    defined = true;
                    DefineParserConstants(copy, parser);
                }
                parser.SetFormula(ReplaceQuotedNames(formula));
                requirement = parser.Eval();
            } catch (const mu::ParserError& e) {
                ++m_report.formulaErrors;
                WriteLog(L"ERROR({}) - Parser - SolarDoc::GeneraPreventivo-parserCodeSel ({}) : {} (pos:{}, token:{})",
                         rule.name, rule.fatherCodeSelect, parserMessage(e), e.GetPos(),
                         parserToken(e));
            } catch (...) {
                ++m_report.formulaErrors;
                WriteLog(L"ERROR({}) - Parser - SolarDoc::GeneraPreventivo - catch (...) - strCondition({}) ",
                         rule.name, rule.fatherCodeSelect);
            }
            if (!(requirement > 0))
                continue;
            for (size_t piece : ChooseCodePieces(requirement, orderedAmounts, smallest))
                chosen.push_back(candidates[ordered[piece]]);
        }
        candidates = std::move(chosen);
        return true;
    }

    // valueOnly: the rule's value counts the candidate, no row is made (a quantity-only rule, or a
    // father a design stands for).
    // Why a quantity formula failed, for the user: a name the father or the son does not have is
    // named with the part that lacks it; any other fault by the parser's message.
    static std::wstring quantityFault(const mu::ParserError& e, const QuoteRule& rule, const Candidate& c,
                                      const std::wstring& fatherName)
    {
        const std::wstring token = parserToken(e);
        if (e.GetCode() == mu::ecUNASSIGNABLE_TOKEN && token.size() > 2 && token[1] == L'_' &&
            (token[0] == L'F' || token[0] == L'S')) {
            const std::wstring part = token[0] == L'F' ? fatherName : ValueOf(c.sonVars, L"NAME");
            return FormatLanguageString(txt::HasNoValueWhich, {part, token.substr(2), rule.name});
        }
        return parserMessage(e);
    }

    void makeRow(const QuoteRule& rule, bool valueOnly, const FormulaParser& fatherParser, Candidate& c,
                 const std::wstring& fatherName, const std::wstring& noLength)
    {
        double quantity = 0;
        std::wstring error = noLength;
        // A pipe without a length has no quantity to evaluate.
        if (noLength.empty()) {
            try {
                FormulaParser parser(fatherParser); // the father's "F_" variables, defined once per run
                Vars copy(c.sonVars);
                DefineParserConstants(copy, parser, L"S_");
                parser.SetFormula(rule.quantity);
                quantity = parser.Eval();
            } catch (const mu::ParserError& e) {
                error = quantityFault(e, rule, c, fatherName);
                WriteLog(L"ERROR({}) - Parser - SolarDoc::GeneraPreventivo-qtyExpression({}) : {} (pos:{}, token:{})",
                         rule.name, rule.quantity, parserMessage(e), e.GetPos(), parserToken(e));
            } catch (const std::exception& e) {
                error = Utf8ToWide(e.what());
                WriteLog(L"ERROR({}) - Parser - SolarDoc::GeneraPreventivo - catch (...) - qtyExpression({}) ",
                         rule.name, rule.quantity);
            } catch (...) {
                error = L"unexpected error";
                WriteLog(L"ERROR({}) - Parser - SolarDoc::GeneraPreventivo - catch (...) - qtyExpression({}) ",
                         rule.name, rule.quantity);
            }
        }
        if (!error.empty()) {
            // The quantity is unknown: 0, never the quantity of the candidate before.
            if (noLength.empty())
                ++m_report.formulaErrors;
            quantity = 0;
        }
        // A rule's value goes into later rules' formulas as text ("@NAME@"): written in full, so
        // that a count of millions reaches them whole.
        const double value =
            rule.sum ? money::LeadingDecimal(ValueOf(m_ruleValues, rule.name)).ToDouble() + quantity : quantity;
        const std::wstring valueText = money::ShortText(money::DecimalOf(value, 15));
        m_ruleValues.Set(rule.name, valueText);
        WriteLog(L"\tSave Condition Value, {} : {}", rule.name, valueText);
        if (valueOnly || rule.disabled)
            return;
        c.row.Set(keys::kQty, QuantityText(quantity));
        c.row.Set(keys::kNameDbcatalog, ValueOf(c.sonVars, L"NAME_DBCATALOG"));
        c.row.Set(keys::kOriginPrev, kOriginAuto);
        if (!error.empty()) {
            c.row.Set(kQtyErrorField, error);
            ++m_report.failedRows;
        }
        m_generated.Add(c.row);
    }

    SolarDoc& m_sub;
    CommonDb& m_db;
    QuoteRunReport& m_report;
    std::set<int32_t> m_drawn;
    Vars m_ruleValues;
    VarsArray m_generated;
};

} // namespace

bool GeneraPreventivo(SolarDoc& sub, const RunContext& context, SolarDoc* designSubProject,
                      const std::wstring& ruleGroup, QuoteRunReport* report)
{
    QuoteRunReport local;
    QuoteRunReport& out = report ? *report : local;
    out = QuoteRunReport();
    CommonDb& db = context.db;
    if (!db.IsOpen()) {
        out.error = L"no catalogue is open";
        WriteLog(L"ERROR - SolarDoc::GeneraPreventivo : {}", out.error);
        return false;
    }
    const uint32_t start = platform::TickCount();
    const VarsArray previous = sub.quoteRows;
    try {
        sub.projectVars.Set(keys::kOffertotDiba, fmt::format(L"{:.2f}", SolarDoc::CalcDibaPrice(&sub, L"")));
        const VarsArray manual = TakeManualRows(sub.quoteRows);
        sub.quoteRows.clear();
        SolarDoc::CacheQuoteKeys(&sub);
        RuleRun run(sub, db, out, DrawnItems(sub, DesignSubProjects(designSubProject, context.document)));
        if (!run.ApplyRules(ruleGroup)) {
            sub.quoteRows = previous;
            SolarDoc::CacheQuoteKeys(&sub);
            db.currentTable = L"objects";
            WriteLog(L"ERROR - SolarDoc::GeneraPreventivo : {}", out.error);
            return false;
        }
        CompleteQuote(sub, context, std::move(run.generated()), manual, designSubProject, start);
        for (const Vars& row : sub.quoteRows) {
            if (IsManualRow(row))
                continue;
            const std::wstring failed = ValueOf(row, kQtyErrorField);
            if (!failed.empty())
                out.failedQuantities.push_back(PartLabel(row) + L": " + failed);
            else if (IsUnpriced(row))
                out.unpriced.push_back(PartLabel(row));
        }
    } catch (const std::exception& e) {
        // The rows were emptied at the start of the run: put the old quote back rather than leave
        // the sub-project without its rows (manual ones included).
        sub.quoteRows = previous;
        SolarDoc::CacheQuoteKeys(&sub);
        db.currentTable = L"objects";
        out.error = Utf8ToWide(e.what());
        WriteLog(L"ERROR - SolarDoc::GeneraPreventivo : {}", out.error);
        return false;
    } catch (...) {
        sub.quoteRows = previous;
        SolarDoc::CacheQuoteKeys(&sub);
        db.currentTable = L"objects";
        out.error = L"unexpected error";
        WriteLog(L"ERROR - SolarDoc::GeneraPreventivo : {}", out.error);
        return false;
    }
    out.completed = true;
    return out.formulaErrors == 0 && out.queryErrors == 0;
}

} // namespace quote
