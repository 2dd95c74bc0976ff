// A pair of vectors, min then max. Several callers use the same pair for other pairs of
// points: a segment's two ends (ClipSegmentX), or a half-extent and a centre (the oriented
// box's constructor); each operation says which.
#pragma once

#include "L_Vector.h"

class L_File;

class L_Box
{
public:
	L_Box() = default;

	void Reset();
	void ResetXYZ(); // w kept
	void SetMinMax(const L_Vector& a, const L_Vector& b)
	{
		max = a;
		min = b;
	} // max := a, min := b
	void CopyFrom(const L_Vector& v) { min = v; } // the first vector
	// size = max - min and sum = min + max (twice the centre), x, y, z only.
	static void GetCentreExtent(const L_Box& box, L_Vector& sum, L_Vector& size);

	// File form: 32 bytes, min then max as four floats each; reading stops at the first failure.
	bool Write(L_File& file) const;
	bool Read(L_File& file);

	L_Vector min, max;
};

// |(a - b) / 2| per component.
void BoxExtentFromMinMax(const L_Vector& a, const L_Vector& b, L_Vector& out);
void BoxExtentFromFloats(float x0, float x1, float y0, float y1, float z0, float z1, L_Vector& out);

// Clips the segment held in segment.min (A) and segment.max (B) to a <= x <= b (or y); false
// when it lies wholly outside. Only x, y, z of the points change.
bool ClipSegmentX(L_Box& segment, float a, float b);
bool ClipSegmentY(L_Box& segment, float a, float b);
