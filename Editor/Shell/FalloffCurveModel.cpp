/*
 * Maps a column to the curve's row by truncating the scaled weight, and a column to a falloff that
 * stays above zero.
 */
#include "FalloffCurveModel.h"

#include "FalloffPower.h"

int FalloffCurveRow(float falloff, int x, int width, int height)
{
	if (width <= 0)
		return height;
	const float t = float(x) / float(width);
	return height - int((1.0f - FalloffPower(falloff, t)) * float(height));
}

float FalloffAtColumn(int x, int width)
{
	if (width <= 0)
		return 1.0f;
	// With width 200, x 250 is held at 199, giving 1/200.
	x = x < 0 ? 0 : x >= width ? width - 1
							   : x;
	return float(width - x) / float(width);
}
