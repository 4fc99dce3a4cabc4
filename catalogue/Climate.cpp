/*
 * Interpolates monthly climate series at a place from weather stations of the same state, and
 * rebuilds a table holding nine such series per town. Station rows go from a query result through
 * a StationRowSource adaptor into a StationInterpolator, which gives back the values and the
 * station ids as texts. One quantity has its own nearest-stations query; several quantities share
 * one reading of the state and fall back on the single query where the shared reading could give
 * something else. The adaptors move the result's currentRow, so a result serves one reader at a
 * time.
 */
#include "catalogue/Climate.h"

#include "catalogue/ClimateKeys.h"
#include "catalogue/Items.h"
#include "catalogue/Towns.h"
#include "core/LanguageText.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "core/maths/StationInterpolator.h"
#include "core/texts/Attention.h"
#include "core/texts/EstimatedTimeToImport.h"

#include <chrono>
#include <fmt/xchar.h>
#include <memory>

// The import names no id, so SQLite assigns it. UNIQUE(state,town) makes the insert of a town
// listed twice in one state fail, and ImportTownsClimaticData then stops with false.
const wchar_t* const kCreateTownsClimaticDataTable =
    L"CREATE TABLE IF NOT EXISTS townsClimaticData( id\t\t\t\t\tINTEGER PRIMARY KEY NOT NULL,state\t\t\t\tTEXT NOT "
    L"NULL,region\t\t\t\tTEXT,country\t\t\tTEXT,town\t\t\t\tTEXT NOT NULL,latitude\t\t\tREAL NOT "
    L"NULL,longitude\t\t\tREAL NOT "
    L"NULL,air_temperature\tREAL,proj_temp\t\t\tREAL,sea_level\t\t\tREAL,ca\t\t\t\t\tTEXT,gradi_g\t\t\tREAL,Tn_med_"
    L"PRE\t\t\tTEXT,Tn_estr_PRE\t\tTEXT,Tx_med_PRE\t\t\tTEXT,Tx_estr_PRE\t\tTEXT,Tmed_PRE\t\t\tTEXT,Radiaz_"
    L"PRE\t\t\tTEXT,"
    L"V_med_PRE\t\t\tTEXT,UR_min_PRE\t\t\tTEXT,UR_max_PRE\t\t\tTEXT,UNIQUE(state,town))";
const wchar_t* const kCreateTownsClimaticDataIndex =
    L"CREATE INDEX IF NOT EXISTS index_townsClimaticData ON townsClimaticData (state,town)";

namespace
{

// Names that may be pasted into SQL text, since a column name cannot be bound as a parameter. A
// name added here must be a column of solar_climaticdata.
const wchar_t* const kSeriesColumns[] = {
    L"Tn_med", L"Tn_estr", L"Tx_med",     L"Tx_estr",    L"Tmed",       L"Profilo", L"Eliof",        L"Radiaz",
    L"Nuvol",  L"G_ser",   L"p_dir_wind", L"s_dir_wind", L"G_ven",      L"V_med",   L"V_max",        L"Precip",
    L"G_piov", L"UR_min",  L"UR_max",     L"Tmed_UNI",   L"DeltaT_UNI", L"Rad_UNI", L"Bin_Temp_UNI", L"Bin_UNI"};

// A query result read row after row by the interpolator.
class ResultRows : public StationRowSource
{
  public:
    explicit ResultRows(DbResult& result) : m_result(result) {}
    bool NextRow() override
    {
        // A fresh result has currentRow at -1, so the first call lands on row 0. Reading a value
        // before that call would move currentRow to 0, and row 0 would then be skipped.
        if (m_result.currentRow + 1 >= m_result.rowCount)
            return false;
        ++m_result.currentRow;
        return true;
    }
    std::wstring Value(unsigned c) override { return m_result.GetValue(c); }

  private:
    DbResult& m_result;
};

// The stations a place is interpolated over: the nearest that hold the series.
constexpr int kNearestStations = 50;

// The rows of one quantity in a result of the state's stations: columns 0-3 of the row, then the
// quantity's column as column 4.
class QuantityRows : public StationRowSource
{
  public:
    // Both the result and the row list are held by reference and must outlive this object.
    QuantityRows(DbResult& result, const std::vector<int>& rows, unsigned column)
        : m_result(result), m_rows(rows), m_column(column)
    {
    }
    bool NextRow() override
    {
        if (m_next >= m_rows.size())
            return false;
        // The row is set outright rather than stepped, so any number of these sources can go over
        // the same result one after another.
        m_result.currentRow = m_rows[m_next++];
        return true;
    }
    // With m_column 9, Value(1) reads the latitude in column 1 and Value(4) reads the series in
    // column 9, so the interpolator sees the layout of the single query.
    std::wstring Value(unsigned c) override { return m_result.GetValue(c < 4 ? c : m_column); }

  private:
    DbResult& m_result;
    const std::vector<int>& m_rows;
    unsigned m_column;
    size_t m_next = 0;
};

void logFailure(const std::wstring& quantity, const std::wstring& state, float latitude, float longitude,
                const StationInterpolator& interpolator)
{
    WriteLog(L"ERROR InterpolateClimaticValue {} ({}, {:f}, {:f}) : {}", quantity, state,
             static_cast<double>(latitude), static_cast<double>(longitude), interpolator.LastError());
}

} // namespace

bool IsClimaticSeriesColumn(const std::wstring& name)
{
    for (const wchar_t* c : kSeriesColumns)
        if (EqualsNoCase(name, c))
            return true;
    return false;
}

int InterpolateClimaticValue(CommonDb& db, float latitude, float longitude, float height, const std::wstring& state,
                             const std::wstring& quantity, std::wstring& values, std::wstring& ids)
{
    // The quantity names a column of the statement: only the series columns may pass.
    if (!IsClimaticSeriesColumn(quantity)) {
        WriteLog(L"ERROR InterpolateClimaticValue, unknown quantity : {}", quantity);
        return -1;
    }
    // Written with {:f} as a plain decimal number. The statement puts it in parentheses because a
    // negative value directly after the minus, as in latitude--12.5, would start an SQL comment.
    const std::wstring lat = fmt::format(L"{:f}", static_cast<double>(latitude));
    const std::wstring lon = fmt::format(L"{:f}", static_cast<double>(longitude));
    // mark is the squared distance in degrees, which sorts like the distance itself: from (45, 9)
    // to a station at (45.3, 9.4) it is 0.09 + 0.16 = 0.25. A NULL series has a NULL length and
    // fails the condition as a short one does.
    const std::wstring sql = L"SELECT id, latitude, longitude, sealevel, " + quantity + L", ((latitude-(" + lat +
                             L"))*(latitude-(" + lat + L"))+((longitude-(" + lon + L")))*((longitude-(" + lon +
                             L")))) AS mark\t\t\t\t\t\tFROM solar_climaticdata WHERE state=? AND length(" + quantity +
                             L")>2 ORDER BY mark LIMIT " + std::to_wstring(kNearestStations);
    DbResult result(&db);
    if (!result.QueryBound(sql, {state}) || result.rowCount < 2)
        return -1;

    ResultRows rows(result);
    StationInterpolator interpolator;
    interpolator.Attach(&rows);
    interpolator.LoadStations();
    // Interpolated into locals first, so that a failed interpolation leaves the caller's texts
    // alone.
    std::wstring v, i;
    if (!interpolator.Interpolate(latitude, longitude, height, v, i)) {
        logFailure(quantity, state, latitude, longitude, interpolator);
        return -1;
    }
    values = v;
    ids = i;
    // Texts of two characters or fewer hold no series and count as failure. The outputs are
    // assigned by then, so callers should go by the return value.
    return (values.size() > 2 && ids.size() > 2) ? 0 : -1;
}

void InterpolateClimaticValues(CommonDb& db, float latitude, float longitude, float height, const std::wstring& state,
                               std::vector<ClimaticSeries>& series)
{
    // The single query is the reference: each shortcut below must give the same result as this or
    // hand the quantity over to it.
    auto alone = [&](ClimaticSeries& s) {
        s.result = InterpolateClimaticValue(db, latitude, longitude, height, state, s.quantity, s.values, s.ids);
    };
    // Every station of the state with, per quantity, whether it holds the series (the nearest
    // stations' query's own condition) and the series. Up to kNearestStations stations, the
    // nearest that hold a series are all that hold it, whatever their order.
    std::wstring sql = L"SELECT id, latitude, longitude, sealevel";
    bool known = !series.empty();
    for (const ClimaticSeries& s : series) {
        // The quantity names a column of the statement: only the series columns may pass.
        known = known && IsClimaticSeriesColumn(s.quantity);
        // Adds two columns per quantity, the flag and then the series; the column arithmetic
        // further down relies on this order. An unknown name also gets into the text, but the
        // statement is then not run.
        sql += L", length(" + s.quantity + L")>2, " + s.quantity;
    }
    // One row more than the limit tells "exactly 50" from "more than 50": 50 rows can be used as
    // they are, while 51 mean that the nearest have to be chosen by distance.
    sql += L" FROM solar_climaticdata WHERE state=? LIMIT " + std::to_wstring(kNearestStations + 1);
    DbResult result(&db);
    // known is tested first, so an unchecked name never reaches SQLite. An empty series also ends
    // here, with nothing to loop over.
    if (!known || !result.QueryBound(sql, {state}) || result.rowCount > kNearestStations) {
        for (ClimaticSeries& s : series)
            alone(s);
        return;
    }

    std::unique_ptr<StationInterpolator> meshed; // the first quantity interpolated in a mesh
    for (size_t q = 0; q < series.size(); ++q) {
        ClimaticSeries& s = series[q];
        // Quantity 0 has its flag in column 4 and its series in 5; quantity 2 has them in 8 and 9.
        const unsigned holds = 4 + 2 * static_cast<unsigned>(q);
        std::vector<int> rows;
        for (int r = 0; r < result.rowCount; ++r) {
            result.currentRow = r;
            // The comparison yields 1, 0 or NULL, so only "1" marks a station that holds the
            // series.
            if (result.GetValue(holds) == L"1")
                rows.push_back(r);
        }
        // Same threshold as the single query, and likewise without a logFailure line.
        if (rows.size() < 2) {
            s.result = -1;
            continue;
        }
        QuantityRows source(result, rows, holds + 1);
        auto interpolator = std::make_unique<StationInterpolator>();
        interpolator->Attach(&source);
        interpolator->LoadStations();
        // The source and its row list end with this pass of the loop, while the interpolator may
        // live on as meshed, so it must not keep pointing at them.
        interpolator->Attach(nullptr);
        // Of two stations at one place the nearest-first order decides which is kept.
        if (interpolator->Points().size() != rows.size()) {
            alone(s);
            continue;
        }
        std::wstring v, i;
        const bool done = meshed ? interpolator->InterpolateAs(*meshed, latitude, longitude, height, v, i)
                                 : interpolator->Interpolate(latitude, longitude, height, v, i);
        if (!done) {
            logFailure(s.quantity, state, latitude, longitude, *interpolator);
            s.result = -1;
        } else {
            s.values = v;
            s.ids = i;
            s.result = (s.values.size() > 2 && s.ids.size() > 2) ? 0 : -1;
        }
        // Without triangles there is no mesh to share, and the next quantity is interpolated in
        // full. The move empties interpolator, so this has to stay its last use in the loop.
        if (!meshed && !interpolator->Triangles().empty())
            meshed = std::move(interpolator);
    }
}

bool ImportTownsClimaticData(CommonDb& db)
{
    WriteLog(L"Importazione ImportTownsClimaticData.");
    // Checked before the drop, so a missing source table leaves the existing townsClimaticData as
    // it was.
    if (!db.TableExists(L"towns") || !db.TableExists(L"solar_climaticdata")) {
        WriteLog(L"Importazione ImportTownsClimaticData - DB non trovati : towns,solar_climaticdata");
        return false;
    }
    // Without the drop, CREATE TABLE IF NOT EXISTS would keep the old table and its rows. The
    // index goes with its table and is made anew as well.
    db.ExecFormat(L"DROP TABLE IF EXISTS %s;", L"townsClimaticData");
    db.ExecText(kCreateTownsClimaticDataTable);
    db.ExecText(kCreateTownsClimaticDataIndex);

    std::wstring text;
    StringArray allTowns, states;
    GetTownsOfState(db, L"", text);
    SplitList(text, L"\r\n", false, allTowns);
    GetStates(db, text);
    SplitList(text, L"\r\n", false, states);
    // The full list is needed only for this count, which scales the time estimate.
    const size_t townCount = allTowns.size();
    if (townCount == 0 || states.empty())
        return false;

    // Series in the order they are interpolated, and the order of their columns in the insert.
    const wchar_t* const quantities[] = {L"Tn_med", L"Tn_estr", L"Tx_med", L"Tx_estr", L"Tmed",
                                         L"Radiaz", L"UR_min",  L"UR_max", L"V_med"};
    const wchar_t* const insertOrder[] = {L"Tn_med", L"Tn_estr", L"Tx_med", L"Tx_estr", L"Tmed",
                                          L"Radiaz", L"V_med",   L"UR_min", L"UR_max"};
    // Values are bound by position: eleven town fields, then the nine series in insertOrder. A
    // column added here needs its placeholder and its value at the same position in row.
    const std::wstring insert =
        L"INSERT INTO townsClimaticData (state, region, country, town, latitude, longitude, air_temperature, "
        L"proj_temp, sea_level, ca, gradi_g, Tn_med_PRE, Tn_estr_PRE, Tx_med_PRE, Tx_estr_PRE, Tmed_PRE, Radiaz_PRE, "
        L"V_med_PRE, UR_min_PRE, UR_max_PRE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ";

    const auto start = std::chrono::steady_clock::now();
    int written = 0;
    Vars vars;
    for (const std::wstring& state : states) {
        StringArray towns;
        GetTownsOfState(db, state, text);
        SplitList(text, L"\r\n", false, towns);
        if (towns.empty())
            return false;
        for (const std::wstring& town : towns) {
            // A town that cannot be loaded is logged and skipped, and does not count towards the
            // 15 that trigger the estimate.
            if (!LoadTown(db, vars, state, town)) {
                WriteLogText(L"Importazione ImportTownsClimaticData - Localit\u00e0 non trovata :" + town + L"(" +
                             state + L")");
                continue;
            }
            const float latitude = vars.GetFloat(keys::kLatitude, 0.0f);
            const float longitude = vars.GetFloat(keys::kLongitude, 0.0f);
            const float height = vars.GetFloat(keys::kSeaLevel, 0.0f);
            for (const wchar_t* q : quantities) {
                std::wstring values, ids;
                if (InterpolateClimaticValue(db, latitude, longitude, height, state, q, values, ids) == 0) {
                    vars.Set(q, values);
                } else {
                    WriteLogText(L"Importazione ImportTownsClimaticData - " + std::wstring(q) + L" ERROR :" + town +
                                 L"(" + state + L")");
                    // vars is shared by all towns, so a failed quantity is overwritten; otherwise
                    // an earlier town's series could end up in this row.
                    vars.Set(q, L"");
                }
            }
            vars.Set(L"air_temperature", L"1");

            // Texts are stored as they are; an empty number is stored as NULL.
            auto textValue = [&](const wchar_t* name) { return DbValue(vars.GetText(name)); };
            // An empty text bound to a REAL column would be stored as a text, not as a missing
            // number. Non-empty numbers are bound as text too, and SQLite converts them by the
            // column's affinity.
            auto numberValue = [&](const wchar_t* name) {
                const std::wstring v = vars.GetText(name);
                return v.empty() ? DbValue::Null() : DbValue(v);
            };
            std::vector<DbValue> row = {textValue(L"state"),
                                        textValue(L"region"),
                                        textValue(L"country"),
                                        textValue(L"town"),
                                        numberValue(L"latitude"),
                                        numberValue(L"longitude"),
                                        numberValue(L"air_temperature"),
                                        numberValue(L"proj_temp"),
                                        numberValue(L"sea_level"),
                                        textValue(L"ca"),
                                        numberValue(L"gradi_g")};
            for (const wchar_t* q : insertOrder)
                row.push_back(textValue(q));
            if (!db.ExecBound(insert, row))
                return false;

            // Equality makes this happen once per run, not once per state.
            if (++written == 15) {
                const double elapsedMs = static_cast<double>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count());
                // Mean time per town times all towns, in minutes: 15 towns in 30000 ms with 3000
                // towns give 30000 * 3000 / 15 / 1000 / 60 = 100.
                const double minutes = elapsedMs * static_cast<double>(townCount) / 15.0 / 1000.0 / 60.0;
                // An unattended run has nobody to ask: it goes on.
                if (!BatchMode) {
                    const std::wstring question = FormatLanguageString(txt::EstimatedTimeToImport, {state, minutes});
                    // The break leaves only the town loop. The next state goes on with written at
                    // 15, so its first row makes it 16 and the question does not come back.
                    if (Ui().MessageBox(question, GetLanguageString(txt::Attention), MB_YESNO | MB_ICONQUESTION) == IDNO)
                        break;
                }
            }
        }
    }
    // Also compacts the catalogue when it has free pages, such as those of the dropped table. Its
    // result does not affect the import's.
    db.DropTempTables();
    return true;
}
