// The curve of the brushes' softness: t raised to ln(falloff) / ln(0.5), so that the curve
// passes through falloff at t = 0.5. Falloff 0.5 is a straight line.
#pragma once

float FalloffPower(float falloff, float t);
