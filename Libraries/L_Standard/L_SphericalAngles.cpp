/*
 * Turns a length and two angles into a vector, so BuildSineTable must run first.
 */
#include "L_SphericalAngles.h"

#include "L_SineTable.h"

L_Vector DirectionFromAngles(const L_SphericalAngles& angles)
{
	const float ring = angles.length * FastSin(angles.polar);
	return {ring * FastCos(angles.azimuth), ring * FastSin(angles.azimuth), angles.length * FastCos(angles.polar)};
}
