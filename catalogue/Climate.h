#pragma once
// Climatic data of places: the monthly series of a quantity at any place, interpolated over the
// nearest weather stations of `solar_climaticdata`, and the derived table `townsClimaticData`
// with the nine main series of every town.

#include "catalogue/CommonDb.h"

#include <string>
#include <vector>

extern const wchar_t* const kCreateTownsClimaticDataTable;
extern const wchar_t* const kCreateTownsClimaticDataIndex;

// True for a monthly-series column of `solar_climaticdata` (Tn_med, Tx_med, Radiaz, ...; case
// ignored).
bool IsClimaticSeriesColumn(const std::wstring& name);

// The twelve monthly values of quantity (a series column of solar_climaticdata) at the place
// (latitude, longitude in degrees; the height is carried but not used), interpolated with inverse
// distances over the Delaunay neighbours among the 50 stations of state nearest to the place that
// hold the series. values receives "(v1,...,v12)", ids the neighbour station ids "(id,...)"; a
// place on a station gets that station's series and its id. Returns 0 on success and -1 when the
// quantity is unknown, the query fails, fewer than three stations qualify or a station used holds
// fewer than twelve values (the reason is logged; the texts are then left untouched).
int InterpolateClimaticValue(CommonDb& db, float latitude, float longitude, float height, const std::wstring& state,
                             const std::wstring& quantity, std::wstring& values, std::wstring& ids);

// One quantity asked of InterpolateClimaticValues and what InterpolateClimaticValue gives for it.
struct ClimaticSeries {
    std::wstring quantity;
    int result = -1;
    std::wstring values; // left untouched on failure, as by InterpolateClimaticValue
    std::wstring ids;
};

// For every entry of series, in order, what InterpolateClimaticValue(db, latitude, longitude, height,
// state, quantity, values, ids) gives, with the same log lines: the stations of the state are read
// once and, where the quantities are held by the same stations, the mesh is built once.
void InterpolateClimaticValues(CommonDb& db, float latitude, float longitude, float height, const std::wstring& state,
                               std::vector<ClimaticSeries>& series);

// Rebuilds `townsClimaticData`: for every town of `towns`, state by state, the nine series
// Tn_med, Tn_estr, Tx_med, Tx_estr, Tmed, Radiaz, UR_min, UR_max and V_med interpolated at the
// town (an empty text where a series cannot be interpolated, with a log line). After 15 towns the
// estimated duration is shown with a Yes/No question; No skips the rest of that state (an
// unattended run does not ask and goes on). False when `towns` or `solar_climaticdata` is missing,
// there are no towns, or a row cannot be written.
bool ImportTownsClimaticData(CommonDb& db);
