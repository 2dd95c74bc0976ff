/*
 * Holds a decal's material, textures and settings, and works out its alpha, size and ground cells
 * over time. The setters draw their random variation once, when called, so the values stay fixed
 * while the decal plays. Each update measures the time since the time base, moves the fades and
 * the resize on, compares the result with the previous values, and recomputes the cell window only
 * when something that shapes it has changed. The two water callbacks are shared by all decals.
 */
#include "L_Decal.h"

#include "EffectRandom.h"
#include "L_MaterialLibrary.h"
#include "L_TextureManager.h"

#include <cstdint>

namespace
{
L_Decal::LakeTest g_lakeTest = nullptr;
L_Decal::DepthFunction g_depth = nullptr;

// A size from a setting: never negative (a NaN counts as 0).
float AtLeastZero(float value)
{
	return value > 0.0f ? value : 0.0f;
}

// A time from a setting: never negative, and at most the largest tick.
uint32_t TimeSetting(uint32_t variation, int32_t value)
{
	// Summed in 64 bits so that neither end can wrap. A value of 10 with a variation of 100 gives
	// -15 to 85, and the negative results become 0.
	const int64_t time = int64_t(value) + RandomEffectIntSpread(variation);
	if (time <= 0)
		return 0;
	return time >= int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(time);
}

// The share of a phase that has passed: elapsed is at least start and below start + length.
float Progress(uint32_t elapsed, uint32_t start, uint32_t length)
{
	return float(elapsed - start) / float(length);
}
}

L_Decal::~L_Decal()
{
	ReleaseResources();
}

// Gives back only what the decal holds a use of: the library material and the stage textures
// marked as owned. Handles set by the caller are not released. Everything released is also nulled,
// so a second call does nothing.
void L_Decal::ReleaseResources()
{
	if (libraryMaterial != nullptr)
		L_MaterialLibrary::ReleaseMaterial(libraryMaterial);
	libraryMaterial = nullptr;
	for (uint32_t stage = 0; stage < StageCount; ++stage)
	{
		if (stageOwned[stage] != 0)
			L_TextureManager::ReleaseTexture(stageTextures[stage]);
		stageOwned[stage] = 0;
		stageTextures[stage] = nullptr;
	}
}

void L_Decal::Reset()
{
	// The release comes first, while the held handles can still be read; the assignment then puts
	// just the L_DecalFields part back to its defaults.
	ReleaseResources();
	static_cast<L_DecalFields&>(*this) = L_DecalFields();
}

void L_Decal::SetScale(float x, float y)
{
	scale.x = x;
	scale.y = y;
}

void L_Decal::SetPosition(const L_Vector& value)
{
	position = value;
}

// The caller keeps ownership of this material; only a library material taken earlier is released.
void L_Decal::SetMaterial(HLMATERIAL material)
{
	if (libraryMaterial != nullptr)
		L_MaterialLibrary::ReleaseMaterial(libraryMaterial);
	libraryMaterial = nullptr;
	ownMaterial = material;
}

// Takes an index into the material library, not a texture, and replaces a material set by the
// caller.
void L_Decal::SetTexture(uint32_t materialIndex)
{
	if (libraryMaterial != nullptr)
		L_MaterialLibrary::ReleaseMaterial(libraryMaterial);
	ownMaterial = nullptr;
	libraryMaterial = L_MaterialLibrary::GetMaterial(materialIndex);
}

void L_Decal::SetStageTexture(HLTEXTURE texture, uint32_t stage)
{
	if (stage >= StageCount)
		return;
	if (stageOwned[stage] != 0)
		L_TextureManager::ReleaseTexture(stageTextures[stage]);
	stageTextures[stage] = texture;
	// Marks the texture as the caller's, so the decal never releases it.
	stageOwned[stage] = 0;
}

void L_Decal::SetStageTextureById(uint32_t textureIndex, uint32_t stage)
{
	if (stage >= StageCount)
		return;
	// The new texture is fetched before the old one is released, so setting the same texture again
	// does not give up its use in between.
	HLTEXTURE texture = L_TextureManager::GetTexture(textureIndex);
	if (stageOwned[stage] != 0 && stageTextures[stage] == texture)
	{
		// The stage holds a use of this texture already; one is enough.
		L_TextureManager::ReleaseTexture(texture);
		return;
	}
	if (stageOwned[stage] != 0)
		L_TextureManager::ReleaseTexture(stageTextures[stage]);
	stageTextures[stage] = texture;
	// A failed fetch leaves the stage empty and unowned, so no null handle is released later.
	stageOwned[stage] = texture != nullptr ? 1 : 0;
}

void L_Decal::SetTexCoordGenerator(L_DecalTexCoordGenerator generator, uint32_t stage, uintptr_t userValue)
{
	if (stage >= GeneratorCount)
		return;
	generators[stage] = generator;
	generatorUserValues[stage] = userValue;
}

void L_Decal::SetAlpha(float value, float variation)
{
	// The variation is the full width of the spread: 0.9 with 0.4 gives 0.7 to 1.1, and the part
	// above 1 is then cut off.
	const float alpha = AtLeastZero(value + RandomEffectFloatCentered(variation));
	targetAlpha = alpha < 1.0f ? alpha : 1.0f;
}

void L_Decal::SetStartWidth(float value, float variation)
{
	startWidth = AtLeastZero(value + RandomEffectFloatCentered(variation));
}

void L_Decal::SetStartHeight(float value, float variation)
{
	startHeight = AtLeastZero(value + RandomEffectFloatCentered(variation));
}

void L_Decal::SetEndWidth(float value, float variation)
{
	endWidth = AtLeastZero(value + RandomEffectFloatCentered(variation));
}

void L_Decal::SetEndHeight(float value, float variation)
{
	endHeight = AtLeastZero(value + RandomEffectFloatCentered(variation));
}

// Parameters A to D are the fade-in delay and time, then the resize delay and time, in
// milliseconds of the update's tick. The variation comes first here, unlike in the float setters.
void L_Decal::SetIntParameterA(uint32_t variation, int32_t value)
{
	fadeInDelay = TimeSetting(variation, value);
}

void L_Decal::SetIntParameterB(uint32_t variation, int32_t value)
{
	fadeInTime = TimeSetting(variation, value);
}

void L_Decal::SetIntParameterC(uint32_t variation, int32_t value)
{
	resizeDelay = TimeSetting(variation, value);
}

void L_Decal::SetIntParameterD(uint32_t variation, int32_t value)
{
	resizeTime = TimeSetting(variation, value);
}

void L_Decal::SetWaterCallbacks(LakeTest lakeTest, DepthFunction depth)
{
	g_lakeTest = lakeTest;
	g_depth = depth;
}

bool L_Decal::IsOverLake(float x, float y)
{
	// Without a callback no point counts as lake, so decals are never hidden for water.
	return g_lakeTest != nullptr && g_lakeTest(x, y);
}

float L_Decal::GetWaterDepth(float x, float y)
{
	return g_depth != nullptr ? g_depth(x, y) : 0.0f;
}

void L_Decal::Update(uint32_t now)
{
	if (active == 0)
		return;
	// Every phase is measured from the time base as a wrapping difference, so a decal keeps
	// its time line when the tick count passes 2^32.
	const uint32_t elapsed = now - timeBase;
	if (startPending != 0)
	{
		// The all-ones value means "not started"; a start that lands on it starts a tick early.
		fadeOutStart = elapsed != FadeOutNotStarted ? elapsed : elapsed - 1;
		startPending = 0;
	}
	// Added in 64 bits: a late start plus a long fade could pass 2^32, and a wrapped sum would
	// expire the decal at once.
	if (fadeOutStart != FadeOutNotStarted && uint64_t(elapsed) >= uint64_t(fadeOutStart) + fadeOutTime)
	{
		expired = 1;
		return;
	}
	// The time line goes first because it sets the current size that the change test compares.
	AdvanceTimeLine(elapsed);
	DetectChanges();
	if (dirty == 0)
		return;
	visible = 1;
	if (canBeOnWater == 0 && IsOverLake(position.x, position.y))
	{
		// Dirty stays set, so the test repeats until the decal is moved off the lake.
		visible = 0;
		return;
	}
	ComputeCellWindow();
}

// Derives alpha and size from the elapsed time alone, so skipped updates do not add up to an
// error. With a delay of 100, a fade-in of 200 and a target of 0.8, an elapsed time of 150 gives
// 0.8 * 0.25 = 0.2.
void L_Decal::AdvanceTimeLine(uint32_t elapsed)
{
	const uint64_t fadeInEnd = uint64_t(fadeInDelay) + fadeInTime;
	// A fade-out takes precedence over the fade-in. Update has already returned once the fade-out
	// is over, so a fade-out time of 0 never gets here to be divided by.
	if (fadeOutStart != FadeOutNotStarted && elapsed >= fadeOutStart)
		currentAlpha = targetAlpha * (1.0f - Progress(elapsed, fadeOutStart, fadeOutTime));
	else if (elapsed >= fadeInEnd)
		currentAlpha = targetAlpha;
	else if (elapsed >= fadeInDelay)
		currentAlpha = targetAlpha * Progress(elapsed, fadeInDelay, fadeInTime);
	else
		currentAlpha = 0.0f;

	const uint64_t resizeEnd = uint64_t(resizeDelay) + resizeTime;
	// Testing the end first makes a resize time of 0 jump straight to the end size and keeps
	// Progress from dividing by 0.
	if (elapsed >= resizeEnd)
	{
		currentWidth = endWidth;
		currentHeight = endHeight;
	}
	else if (elapsed >= resizeDelay)
	{
		const float t = Progress(elapsed, resizeDelay, resizeTime);
		currentWidth = startWidth + (endWidth - startWidth) * t;
		currentHeight = startHeight + (endHeight - startHeight) * t;
	}
	else
	{
		currentWidth = startWidth;
		currentHeight = startHeight;
	}
}

// Only sets dirty, never clears it, so a change still waiting from an earlier update is kept.
// Alpha is not compared, as a fade does not alter the ground the decal covers.
void L_Decal::DetectChanges()
{
	if (position != previousPosition)
	{
		previousPosition = position;
		dirty = 1;
	}
	if (angle != previousAngle)
	{
		// The rotation is rebuilt only here, so it follows the angle from the next update on, not
		// from the moment the angle is set.
		rotation.FromAngle(angle);
		previousAngle = angle;
		dirty = 1;
	}
	// While a resize runs the size differs at nearly each update, so the cell window is worked out
	// again each time.
	if (currentWidth != previousWidth || currentHeight != previousHeight)
	{
		previousWidth = currentWidth;
		previousHeight = currentHeight;
		dirty = 1;
	}
	if (scale != previousScale)
	{
		previousScale = scale;
		dirty = 1;
	}
}
