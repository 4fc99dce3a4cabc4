#pragma once
// The bivalent equation plant of tests/fixtures/calc/HeatPumpBelowTheHeatingPeak.tovra worked out
// by hand: a block of nine flats whose 6 kW heat pump is short of the rooms' demand every hour of
// its heating days, so that its 24 kW boiler heats the rooms beside it, and heats all the hot
// water.
//
// The plant, as the project holds it:
// - the building: 500 m2 of floor, mean transmittance UG 1 W/(m2 K), rooms at 20 degC every hour of
//   the day (both heating loads "on" from hour 0 to 23); its climate typed by hand: January's days
//   between 0.9 and 1.1 degC (mean 1 degC), February's between 1.9 and 2.1 degC (mean 2 degC), the
//   air's humidity 40 % all day, no solar radiation in any month;
// - heating days: the whole of January (31 of 31), half of February (14 of 28), none after;
// - the heat pump: the catalogue's AEROS 6, 6 kW; its COP at 40 % humidity (the first row of its
//   curve) 2.5 at -5 degC, 2.9 at 0 degC, 3.5 at 7 degC, straight between;
// - hot water: nine flats of 200 l a day, heated from 20 to 45 degC; the store's 300 l give their
//   heat to the first morning draw, larger than the store, and the store then stays at the 20 degC
//   of the mains and of the room around it: no heat reaches the draws but the boiler's.
//
// The equation engine's building: envelope AP = 2 S + 2 x 4 x 3.3 x sqrt(S / 2) for the floor S
// (floor and roof, and the walls of a square plan 3.3 m high whose side is sqrt(S / 2)), and the
// envelope's transmittance LAMBDAP = 0.25 / (1 / UG - 0.1684): its loss per kelvin H = AP LAMBDAP.
// The rooms' demand of an hour is H (20 - T) over that hour's outdoor temperature T; over a day it
// is 24 H (20 - Tmean), the day's profile swinging about its mean as much above as below. The
// heat pump gives its 6000 W in every hour of January and February (their least hourly demand,
// H (20 - 2.1) = 7627 W in February's warmest hour, is above it), the boiler the rest; its
// electricity is its heat over the COP at the hour's outdoor temperature, within 0.1 K of the
// month's mean.
//
// A month's room energies count its heating days only: a day's energy times d / D (the heating
// days over the month's days), times the month's D days. Hot water counts every day. Figures in
// kWh; each is good to about 1e-5 of itself (the day's swing sampled every half hour).

#include <cmath>

namespace bivalent
{

// The building's loss per kelvin, W/K: AP = 1000 + 26.4 x sqrt(250) = 1417.42 m2,
// LAMBDAP = 0.25 / 0.8316 = 0.300625 W/(m2 K), H = 426.113 W/K.
inline double LossPerKelvin()
{
    const double S = 500.0, UG = 1.0;
    const double AP = 2 * S + 2 * 4 * 3.3 * std::sqrt(0.5 * S);
    return AP * 0.25 / (1.0 / UG - 0.1684);
}

constexpr double kHeatPumpDay = 24 * 6000.0;                  // Wh the heat pump gives in a heating day
constexpr double kHotWaterDay = 9 * 200 * 4186.0 * 25 / 3600; // 52325 Wh a day, all the boiler's

// The heat pump's COP at 40 % humidity and t degC, between 0 and 7 degC.
inline double Cop(double t)
{
    return 2.9 + (3.5 - 2.9) * t / 7.0;
}

// The month's figures in kWh.
struct Month {
    double rooms;       // room demand
    double heatPump;    // heat pump's heat
    double boilerRooms; // boiler's heat for the rooms
    double electricity; // heat pump's electricity
    double renewable;   // heat pump's heat less its electricity (no sun)
    double hotWater;    // hot-water demand, all the boiler's
    double boiler;      // the boiler's whole heat: rooms and hot water
    double demand;      // rooms and hot water
};

// A heating month of mean outdoor temperature t degC, heating days over its days share, days days.
inline Month HeatingMonth(double t, double share, int days)
{
    const double k = share * days / 1000.0; // a heating day's Wh to the month's kWh
    const double rooms = 24 * LossPerKelvin() * (20.0 - t);
    Month m;
    m.rooms = rooms * k;
    m.heatPump = kHeatPumpDay * k;
    m.boilerRooms = (rooms - kHeatPumpDay) * k;
    m.electricity = kHeatPumpDay / Cop(t) * k;
    m.renewable = m.heatPump - m.electricity;
    m.hotWater = kHotWaterDay * days / 1000.0;
    m.boiler = m.boilerRooms + m.hotWater;
    m.demand = m.rooms + m.hotWater;
    return m;
}

// January (mean 1 degC, COP 2.986): rooms 6023.53, heat pump 4464, boiler for the rooms 1559.53,
// electricity 1495.12, renewable 2968.88, hot water 1622.08, boiler 3181.60 kWh.
inline Month January()
{
    return HeatingMonth(1.0, 31.0 / 31.0, 31);
}

// February (mean 2 degC, COP 3.071): rooms 2577.13, heat pump 2016, boiler for the rooms 561.13,
// electricity 656.37, renewable 1359.63, hot water 1465.10, boiler 2026.23 kWh.
inline Month February()
{
    return HeatingMonth(2.0, 14.0 / 28.0, 28);
}

// A month without heating days of days days: its hot water, all the boiler's.
inline double HotWaterMonth(int days)
{
    return kHotWaterDay * days / 1000.0;
}

// The year: the two heating months and 365 days of hot water. Rooms 8600.66, heat pump 6480,
// boiler for the rooms 2120.66, electricity 2151.49, renewable 4328.51, hot water 19098.63, boiler
// 21219.28, demand 27699.28 kWh; renewable share 15.63 %; COP 6480 / 2151.49 = 3.01.
inline Month Year()
{
    const Month j = January(), f = February();
    Month y;
    y.rooms = j.rooms + f.rooms;
    y.heatPump = j.heatPump + f.heatPump;
    y.boilerRooms = j.boilerRooms + f.boilerRooms;
    y.electricity = j.electricity + f.electricity;
    y.renewable = j.renewable + f.renewable;
    y.hotWater = HotWaterMonth(365);
    y.boiler = y.boilerRooms + y.hotWater;
    y.demand = y.rooms + y.hotWater;
    return y;
}

// The renewable share, per cent.
inline double RenewableShare(const Month& m)
{
    return 100.0 * m.renewable / m.demand;
}

// The heat pump's COP over the month: its heat over its electricity.
inline double MeanCop(const Month& m)
{
    return m.heatPump / m.electricity;
}

// Whether a figure printed with decimals is the value worked out by hand: to half a unit of its
// last decimal, and the hand calculation's own 1e-5 of the figure.
inline bool PrintedAsByHand(double printed, double hand, int decimals)
{
    return std::fabs(printed - hand) <= 0.5 * std::pow(10.0, -decimals) + 1e-5 * std::fabs(hand) + 1e-9;
}

} // namespace bivalent
