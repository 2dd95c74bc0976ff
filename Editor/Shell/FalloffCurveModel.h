// The "Softness Falloff" curve of Brush Options without its window: where each column's point
// lies, and the falloff a click or a drag at a column sets. The curve falls from the top-left
// towards the bottom-right along the weights of a full-softness brush.
#pragma once

// The row (from the top, 0 .. height) of the curve's point in column x of a curve area of
// width by height pixels.
int FalloffCurveRow(float falloff, int x, int width, int height);
// The falloff a click at column x sets: 1 at the left edge, 1 / width in the last column. A
// drag that leaves the area is held at its edges, since a falloff of 0 or less has no curve.
float FalloffAtColumn(int x, int width);
