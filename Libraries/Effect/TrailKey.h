// One key of a trail: its width and colour from the key's time on.
#pragma once

#include <cstdint>

struct TrailKey
{
	static constexpr uint32_t FileBytes = 28;
	static constexpr uint32_t MinimumFileBytes = FileBytes;

	float version = 1.0f; // read and not judged
	uint8_t blend = 1; // toward the next key
	float time = 0.0f;
	float width = 0.5f, widthRange = 0.0f;
	uint32_t color = 0xFFFFFFFF; // 0xAARRGGBB; the alpha also goes with the instance colour
	uint8_t useInstanceColor = 0;
	uint8_t blendMode = 0; // handed to the renderer

	template <typename Io>
	bool Transfer(Io& io)
	{
		return io.Field("version", version) && io.Field("blend", blend) && io.Pad(3) && io.Field("time", time) &&
			io.Field("width", width) && io.Field("widthRange", widthRange) && io.Field("color", color) &&
			io.Field("useInstanceColor", useInstanceColor) && io.Field("blendMode", blendMode) && io.Pad(2);
	}
};
