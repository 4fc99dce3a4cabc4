#pragma once
// A point record with a height and a list of values: a weather station, a mesh vertex, a query
// place, or the end point of an iso-line piece.

#include <cstdint>
#include <vector>

struct InterpPoint {
    double x = 0;      // height above sea level where the point is a place; no part in plane geometry
    double y = 0;      // first plane coordinate (latitude in degrees for places)
    double z = 0;      // second plane coordinate (longitude in degrees for places)
    int32_t index = 0; // station id (0 for places that are not stations)
    std::vector<float> values;

    InterpPoint() = default;
    // y := f1, z := f2, x := f3 (latitude, longitude, height).
    InterpPoint(float f1, float f2, float f3) : x(f3), y(f1), z(f2) {}
    // x := value, y and z := 0.
    explicit InterpPoint(float value) : x(value) {}
};
