// How the texture coordinates of a textured quad or triangle move: the frames of a sprite sheet
// (a grid of equal frames in one texture) played in one of five modes, or a continuous scroll.
// Stand-alone "UVAD" files are entries of the UVAs archive; the same layout is embedded in the
// sprite and projectile keys of effect definitions. Running animations are
// L_UVAnimationInstances.
#pragma once

#include "L_ResourcePool.h"
#include "L_TextureManager.h"

#include <cstdint>

class L_ArchiveStreamSource;
class L_File;

class L_UVAnimation
{
public:
	enum StartFrameMode : uint32_t
	{
		StartFirst = 0,
		StartRandom = 1,
		StartPreset = 2,
		StartLast = 3
	};
	enum PlayMode : uint32_t
	{
		PlayOnce = 0,
		PlayLoop = 1,
		PlayPingPong = 2,
		PlayOnceBackward = 3,
		PlayLoopBackward = 4,
		PlayScroll = 5,
	};
	enum VertexLayout : uint32_t
	{
		LayoutQuad = 0,
		LayoutTrianglePair = 1,
		LayoutApexTriangle = 2
	};

	static constexpr uint32_t MinimumFileBytes = 12; // the header alone
	static constexpr float NewestVersion = 3.0f;

	// File form. Read binds the texture the file names (one use of the texture manager); the
	// texture goes back with ReleaseTexture, which Reset does not do.
	bool Read(L_File& file);
	bool Load(uint32_t archiveIndex, L_ArchiveStreamSource* archive);
	template <typename Io>
	bool Transfer(Io& io);
	void Reset();

	// The texture and the texel sizes taken from it (0 without a texture or a size).
	void SetTexture(HLTEXTURE texture);
	void ReleaseTexture();
	HLTEXTURE GetTexture() const { return texture; }

	// Same texture, frames, times, coordinates, speeds, modes, option byte and gutter; the
	// archive index and the texel sizes are not compared.
	bool Equals(const L_UVAnimation& other) const;

	uint32_t GetLastFrame() const { return frameCount != 0 ? frameCount - 1 : 0; }
	bool HasTiling() const { return tiling >= 1 && tiling <= 3; }

	int32_t archiveIndex = -1;
	float version = NewestVersion; // as read, or to be written
	uint32_t textureIndex = 0; // the texture table's row, as stored
	HLTEXTURE texture = nullptr;
	uint32_t frameCount = 1;
	uint32_t columns = 1; // frames per row of the sheet; 0 is taken as 1
	uint32_t frameTime = 0, frameTimeRange = 0; // ms
	float startU = 0.0f, startV = 0.0f; // frame 0's top-left corner, or the first scroll offset
	float frameWidth = 1.0f, frameHeight = 1.0f;
	float scrollU = 0.0f, scrollV = 0.0f; // texture coordinates per second
	float scrollURange = 0.0f, scrollVRange = 0.0f;
	uint32_t startFrameMode = StartFirst;
	uint32_t rotation = 0; // 0 to 3 quarter turns
	uint32_t playMode = PlayOnce;
	uint32_t flip = 0; // 1 across, 2 down, 3 both
	uint32_t tiling = 0; // 1 twice across, 2 twice down, 3 both
	uint32_t randomOrientation = 0; // 1 random rotation, 2 random flip, 3 both
	uint32_t vertexLayout = LayoutQuad;
	uint8_t option = 1; // kept for the drawing code
	uint8_t gutter = 0; // frames are one texel apart
	float texelWidth = 0.0f, texelHeight = 0.0f;
};

template <typename Io>
bool L_UVAnimation::Transfer(Io& io)
{
	if (!io.Header("UVAD", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("UV animation version");
	// Versions 1.0, 2.0 and 3.0 carry a body; any later one reads as an animation without texture.
	if (version != 1.0f && version != 2.0f && version != 3.0f)
		return true;
	const bool ok = io.Field("texture", textureIndex) && io.Field("frameCount", frameCount) &&
		io.Field("columns", columns) && io.Field("frameTime", frameTime) &&
		io.Field("frameTimeRange", frameTimeRange) && io.Field("startU", startU) &&
		io.Field("startV", startV) && io.Field("frameWidth", frameWidth) &&
		io.Field("frameHeight", frameHeight) && io.Field("scrollU", scrollU) &&
		io.Field("scrollV", scrollV) && io.Field("scrollURange", scrollURange) &&
		io.Field("scrollVRange", scrollVRange) && io.Field("startFrameMode", startFrameMode) &&
		io.Field("rotation", rotation) && io.Field("playMode", playMode) && io.Field("flip", flip) &&
		io.Field("tiling", tiling) && io.Field("randomOrientation", randomOrientation) &&
		io.Field("vertexLayout", vertexLayout) &&
		(version == 1.0f ||
			(io.Field("option", option) && (version == 3.0f ? io.Field("gutter", gutter) : io.Pad(1)) &&
				io.Pad(2)));
	if (!ok)
		return false;
	if constexpr (Io::Reading)
	{
		if (version == 1.0f)
			option = 1;
		if (version != 3.0f)
			gutter = 0;
	}
	if constexpr (Io::BindsResources)
		SetTexture(L_TextureManager::GetTexture(textureIndex));
	return true;
}
