#pragma once
// What the air duct's report shows of a calculated case, as its results window shows it: the duct,
// the room and the air-handling units, the calculation type, and one row per side with the figures
// of the window's summary beside the limits they were checked against.

class SolarDoc;
class Vars;

// For case c of a duct sub-project, into texts (plain text):
//  VELTAR_DUCT, VELTAR_ROOM, VELTAR_UNITS (the units' names, ", " between), VELTAR_TYPE (the
//  calculation type in words);
//  one numbered row k per side calculated (heating first): VELTAR_SIDE_k (the side in words),
//  VELTAR_PRESSURE_k (static pressure, Pa, 1 decimal), VELTAR_FAN_k (the fan's pressure it is
//  checked against, "-" without one), VELTAR_INLET_k (inlet velocity, m/s, 1 decimal),
//  VELTAR_DUCT_LIMITS_k (the duct's lowest and highest velocity, "-" for none), VELTAR_REFERENCE_k
//  (reference velocity, m/s, 2 decimals), VELTAR_COMFORT_k (the comfort velocity, "-" without
//  one), VELTAR_HOLES_k (the holes' lowest " - " highest exit velocity, 1 decimal),
//  VELTAR_VERDICT_k ("Verificato" or "Non verificato": whether every check of the side passed);
//  VELTAR_CAPTION_RISC and VELTAR_CAPTION_RAFF, the side in words over its own charts and maps
//  (only for a side calculated).
// The errors and warnings as the window's Note tab lists them are the case's judgement, which the
// calculation report gives every set (CALC_ERROR_TABLE, CALC_WARNING_TABLE). Nothing for a case
// without results.
void AddDuctReportVars(SolarDoc& sub, int c, Vars& texts);
