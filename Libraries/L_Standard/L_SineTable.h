// The process-wide sine table: sin of every tenth of a degree from 0 to 450 degrees, built once
// at engine start-up; the cosine reads the same table 90 degrees further on. FastSin and
// FastCos interpolate between neighbouring entries and replace the library's sine and cosine
// throughout the engine.
#pragma once

void BuildSineTable();
bool IsSineTableBuilt();

// The entry of an angle in tenths of a degree, reduced into 0 to 3599.
float SinTenths(int tenths);
float CosTenths(int tenths);

// The entry nearest below the angle, without interpolation.
float FastSinNearest(float radians);
float FastCosNearest(float radians);

// Linear interpolation between neighbouring entries.
float FastSin(float radians);
float FastCos(float radians);
