// The engine's two-dimensional vector: two floats, no w.
#pragma once

class L_Vector2
{
public:
	constexpr L_Vector2() = default;
	constexpr L_Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

	void Clear() { x = y = 0.0f; }

	float x = 0.0f, y = 0.0f;
};
