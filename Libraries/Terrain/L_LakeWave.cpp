#include "L_LakeWave.h"

#include "L_File.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_LakePatch.h"
#include "L_SineTable.h"

#include <algorithm>
#include <cmath>

void L_LakeWave::Init(L_Lake* owner, const L_LakeWaveDesc& desc)
{
	lake = owner;
	direction = L_Vector(desc.directionX, desc.directionY, 0.0f);
	direction.Normalize();
	amplitude = ClampLakeValue(std::fabs(desc.amplitude), 0.0f, 10.0f);
	wavelength = std::fabs(desc.wavelength);
	affectedByWind = desc.affectedByWind;
	affectedByDepth = desc.affectedByDepth;
	speed = ClampLakeValue(desc.speed, 0.01f, 10.0f);
	phase = 0.0f;
}

void L_LakeWave::Advance(uint32_t milliseconds)
{
	constexpr double Turn = 6.283185307179586;
	phase = float(std::fmod(double(phase) + double(speed) * double(milliseconds) * 0.001, Turn));
}

float L_LakeWave::AmplitudeAt(float depth, float windFactor) const
{
	float a = amplitude;
	if (affectedByDepth != 0)
	{
		if (depth < 3.0f)
			a = depth * 0.33333334f * amplitude;
		if (affectedByWind != 0)
			a *= windFactor;
		// Never deeper than the water: over land (depth below 0) the wave adds nothing.
		a = std::max(0.0f, std::min(a, depth));
	}
	else if (affectedByWind != 0)
	{
		a = windFactor * amplitude;
	}
	return a;
}

void L_LakeWave::Apply(float wind)
{
	wavelength = ClampLakeValue(wavelength, 0.0f, 10.0f);
	if (wavelength == 0.0f)
		return;
	const float k = speed / wavelength;
	const float windFactor = wind * (1.0f - lake->GetViscosity());
	const uint32_t P = lake->GetPatchCells();
	const uint32_t columns = lake->GetVertexColumns(), rows = lake->GetVertexRows();
	for (L_PointerListNode* node = lake->GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
	{
		const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
		const uint32_t c0 = patch.FirstColumn(), r0 = patch.FirstRow();
		for (uint32_t r = r0; r < r0 + P; ++r)
			for (uint32_t c = c0; c < c0 + P; ++c)
			{
				if (c == 0 || c + 1 >= columns || r == 0 || r + 1 >= rows ||
					(lake->GetVertexFlags(c, r) & (LakeVertexDry | LakeVertexEdge)) != 0)
					continue;
				const L_Vector at = lake->GetVertexPosition(c, r);
				const float depth = affectedByDepth != 0 ? L_LakeManager::GetWaterDepth(at.x, at.y) : 0.0f;
				const float a = AmplitudeAt(depth, windFactor);
				lake->GetVertex(c + r * columns).heightOffset += FastSinNearest((at.y * direction.y + at.x * direction.x) * k - phase) * a;
			}
	}
}

bool L_LakeWave::Write(L_File& file) const
{
	return file.WriteU32(RecordVersion) && file.Write(&amplitude, 4, 1) && file.Write(&affectedByWind, 1, 1) &&
		file.Write(&affectedByDepth, 1, 1) && file.Write(&wavelength, 4, 1) && file.Write(&direction, 16, 1) &&
		file.Write(&speed, 4, 1);
}

bool L_LakeWave::Read(L_File& file)
{
	uint32_t version = 0;
	if (!file.ReadU32(version) || (version != 100 && version != 101))
		return false;
	if (!file.Read(&amplitude, 4, 1) || !file.Read(&affectedByWind, 1, 1) || !file.Read(&affectedByDepth, 1, 1) ||
		!file.Read(&wavelength, 4, 1) || !file.Read(&direction, 16, 1))
		return false;
	speed = 1.0f;
	phase = 0.0f;
	return version == 100 || file.Read(&speed, 4, 1);
}
