#include "ui/filter/model/CatalogFilterModel.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "reports/quote/QuoteKeys.h"

namespace filterui
{

namespace
{

// Restores the catalogue's current table when a search ends.
class TableScope
{
  public:
    TableScope(CommonDb& db, const wchar_t* table) : m_db(db) { m_db.currentTable = table; }
    ~TableScope() { m_db.currentTable = L"objects"; }
    TableScope(const TableScope&) = delete;
    TableScope& operator=(const TableScope&) = delete;

  private:
    CommonDb& m_db;
};

} // namespace

FilterColumns ReadFilterColumns()
{
    Vars& config = ConfigVars();
    FilterColumns out;
    SplitList(config.Get(L"prevShowColName", L"(CODE,DESC,UM,PRICE)"), out.names);
    SplitList(config.Get(L"prevShowColType", L"(editbox,editbox,editbox,editbox)"), out.types);
    ParseIntList(config.Get(L"prevShowColWidth", L"(10,40,2,6)"), out.widths);
    SplitList(config.Get(L"prevShowColReplace", L"()"), out.replace);
    for (StringArray* list : {&out.names, &out.types, &out.replace}) {
        StringArray kept;
        for (const std::wstring& item : *list)
            if (!Trim(item, L" \t\r\n(").empty())
                kept.push_back(Trim(item, L" \t\r\n("));
        *list = kept;
    }
    long sum = 0;
    for (int w : out.widths)
        sum += w;
    out.valid =
        !out.names.empty() && out.names.size() == out.types.size() && out.names.size() == out.widths.size() && sum > 0;
    return out;
}

std::vector<int> ColumnPixelWidths(const std::vector<int>& widths, int gridWidth)
{
    long sum = 0;
    for (int w : widths)
        sum += w;
    std::vector<int> out;
    for (int w : widths)
        out.push_back(sum > 0 ? static_cast<int>(static_cast<double>(w) / sum * (gridWidth - 16 - 20)) : 0);
    return out;
}

int CatalogFilterModel::RunFilter(CommonDb& db, const std::vector<std::wstring>& texts)
{
    results.clear();
    StringArray names;
    StringArray values;
    for (size_t i = 0; i < columns.names.size() && i < texts.size(); ++i) {
        const std::wstring text = Trim(texts[i]);
        if (text.empty())
            continue;
        names.push_back(columns.names[i]);
        values.push_back(text);
    }
    TableScope scope(db, L"catalog");
    SearchObjects(db, results, &names, &values);
    return static_cast<int>(results.size());
}

StringArray CatalogFilterModel::Choices(CommonDb& db, const std::wstring& name)
{
    StringArray out;
    TableScope scope(db, L"catalog");
    GetDistinctValues(db, out, name, {L"SHOW_DLGPREV", L"1"});
    return out;
}

std::vector<std::wstring> CatalogFilterModel::ReplacePrefill(const VarsArray& selected) const
{
    std::vector<std::wstring> texts(columns.names.size());
    if (selected.empty() || columns.replace.empty())
        return texts;
    bool anyValue = false;
    std::vector<std::wstring> common;
    for (const std::wstring& name : columns.replace) {
        Vars first = selected[0];
        const std::wstring value = first.Get(name, L"");
        for (size_t r = 1; r < selected.size(); ++r) {
            Vars other = selected[r];
            if (other.Get(name, L"") != value)
                return texts;
        }
        anyValue = anyValue || !value.empty();
        common.push_back(value);
    }
    if (!anyValue)
        return texts;
    for (size_t c = 0; c < columns.names.size(); ++c)
        for (size_t k = 0; k < columns.replace.size(); ++k)
            if (columns.names[c] == columns.replace[k])
                texts[c] = common[k];
    return texts;
}

int CatalogFilterModel::AddChecked(const std::vector<bool>& checked, QuoteRowSink& sink) const
{
    int added = 0;
    for (size_t i = 0; i < results.size() && i < checked.size(); ++i) {
        if (!checked[i])
            continue;
        Vars row(results[i]);
        row.Set(keys::kQty, L"1");
        row.Set(keys::kOriginPrev, L"MANUAL");
        sink.InsertOfferRow(row);
        ++added;
    }
    return added;
}

std::wstring CatalogFilterModel::Value(size_t i, const std::wstring& name) const
{
    if (i >= results.size())
        return L"";
    for (size_t k = 0; k < results[i].names.size(); ++k)
        if (EqualsNoCase(results[i].names[k], name))
            return results[i].values[k];
    return L"";
}

} // namespace filterui
