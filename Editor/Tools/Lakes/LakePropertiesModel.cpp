/*
 * Translates between a lake's settings and whole-number slider positions. Fill reads the lake into
 * positions and ranges; after that each change is clamped, stored and written straight to the live
 * lake, which is looked up by id every time. Bottom changes also recolour the terrain. Nothing is
 * recorded for undo here: LakePanelModel saves the lake before the edits and restores or records
 * it afterwards. A small separate model at the end holds a water level as a number that can be
 * spun or typed.
 */
#include "LakePropertiesModel.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Terrain.h"
#include "LakePanelModel.h"
#include "MessagePresenter.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Drops the fraction, so 3.7 gives 3. The sliders use it both to show a depth and to tell whether
// a depth really moved.
constexpr int32_t Trunc(float value)
{
	return int32_t(value);
}

// Rounds down in whole numbers: an alpha of 128 gives 12800 / 255, which is 50.
constexpr int32_t AlphaPercent(L_Color colour)
{
	return int32_t((colour.value >> 24) * 100u / 255u);
}

L_Color WithAlphaPercent(L_Color colour, int32_t percent)
{
	// In whole numbers: a hundredth in floating point would truncate 20 per cent to 50.
	const uint32_t alpha = uint32_t(std::clamp(percent, 0, 100)) * 255u / 100u;
	// The colour's low 24 bits are kept. 100 per cent gives 255 and 50 gives 127, which
	// AlphaPercent reads back as 49, so the position in m_positions is the value to work from
	// while the sheet is open.
	return L_Color((colour.value & 0x00FFFFFFu) | (alpha << 24));
}
} // namespace

CLake* LakePropertiesModel::Lake() const
{
	return m_document.GetLakes().GetLake(m_lakeId);
}

void LakePropertiesModel::Fill()
{
	const CLake* lake = Lake();
	if (lake == nullptr)
		return;
	L_Terrain* terrain = m_document.IsWorldLoaded() ? m_document.GetWorld().GetTerrain() : nullptr;
	// Without a created terrain the depth counts as 0, and the ranges below then rest on the
	// lake's stored depths alone.
	m_maxDepth = terrain != nullptr && terrain->IsCreated() ? lake->GetMaxDepth(LakeGrid(*terrain)) : 0.0f;
	m_name = lake->GetName();
	m_scaleFactor = lake->GetTextureGridFactorU();
	const LakeRippleSettings& ripples = lake->GetRipples();
	m_positions[Reflectivity] = Trunc(lake->Look().Reflectivity * 100.0f);
	m_positions[Viscosity] = Trunc(ripples.viscosity * 100.0f);
	// Maps 0.001 to 0.5 onto 0 to 1000; 2.004008 is 1 / 0.499, the inverse of the scaling in
	// MoveSlider.
	m_positions[Dampening] = Trunc((ripples.dampening - 0.001f) * 2.004008f * 1000.0f);
	m_positions[UpdateInterval] = int32_t(ripples.updateInterval);
	// Amplitudes run from 0 to 0.1, so 0.05 stands at 50.
	m_positions[MinAmplitude] = Trunc(ripples.minAmplitude * 10.0f * 100.0f);
	m_positions[MaxAmplitude] = Trunc(ripples.maxAmplitude * 10.0f * 100.0f);
	m_positions[Frequency] = Trunc(ripples.frequency * 100.0f);
	m_positions[RandomInterval] = int32_t(ripples.randomInterval);
	m_positions[BottomStartRange] = Trunc(lake->GetBottomStartDepth());
	m_positions[BottomEndRange] = Trunc(lake->GetBottomEndDepth());
	// The range reaches the larger of the stored depth and the lake's deepest point. A stored 12
	// in a lake 7.5 deep gives 0 to 12, so the slider can still show it.
	m_bottomRanges[0] = {0, Trunc(std::max(lake->GetBottomStartDepth(), m_maxDepth))};
	m_bottomRanges[1] = {0, Trunc(std::max(m_maxDepth, lake->GetBottomEndDepth()))};
	// The depth fog's controls stay hidden; they are filled all the same.
	const CLake::DepthFog& fog = lake->GetFog();
	m_positions[FogStartRange] = Trunc(fog.startDepth);
	m_positions[FogEndRange] = Trunc(fog.endDepth);
	m_fogRanges[0] = {0, Trunc(std::max(fog.startDepth, m_maxDepth))};
	m_fogRanges[1] = {0, Trunc(std::max(m_maxDepth, fog.endDepth))};
	m_positions[FogStartAlpha] = AlphaPercent(fog.start);
	m_positions[FogEndAlpha] = AlphaPercent(fog.end);
}

// The bottom and fog ranges come from Fill, which has to run before these sliders are used; the
// rest are fixed.
LakePropertiesModel::Range LakePropertiesModel::GetRange(Slider slider) const
{
	switch (slider)
	{
	case Dampening:
		return {0, 1000};
	case UpdateInterval:
	case RandomInterval:
		return {33, 1000};
	case BottomStartRange:
		return m_bottomRanges[0];
	case BottomEndRange:
		return m_bottomRanges[1];
	case FogStartRange:
		return m_fogRanges[0];
	case FogEndRange:
		return m_fogRanges[1];
	default:
		return {0, 100};
	}
}

void LakePropertiesModel::MoveSlider(Slider slider, int32_t position)
{
	CLake* lake = Lake();
	if (lake == nullptr || slider < 0 || slider >= SliderCount)
		return;
	const Range range = GetRange(slider);
	position = std::clamp(position, range.low, range.high);
	// Stored before the switch because the bottom and fog cases read both of their positions from
	// the array, not from the argument.
	m_positions[slider] = position;
	const float p = float(position);
	switch (slider)
	{
	case Reflectivity:
		lake->SetReflectivity(p * 0.01f);
		break;
	case Viscosity:
		lake->SetViscosity(p * 0.01f);
		break;
	case Dampening:
		// Position 0 gives 0.001, 500 gives 0.2505 and 1000 gives 0.5, so dampening never reaches
		// zero from here.
		lake->SetDampening(p * 0.001f * 0.499f + 0.001f);
		break;
	case UpdateInterval:
		lake->SetUpdateInterval(uint32_t(position));
		break;
	case MinAmplitude:
		lake->SetMinAmplitude(p * 0.01f * 0.1f);
		break;
	case MaxAmplitude:
		lake->SetMaxAmplitude(p * 0.01f * 0.1f);
		break;
	case Frequency:
		lake->SetFrequency(p * 0.01f);
		break;
	case RandomInterval:
		lake->SetRandomRippleInterval(uint32_t(position));
		break;
	case BottomStartRange:
	// Both sliders share this code. With start 3 and end 8, moving the start to 10 leaves it at 8,
	// while moving the end to 2 brings the start to 2.
	case BottomEndRange:
	{
		// The end never stands below the start: the start comes down to it.
		if (m_positions[BottomEndRange] < m_positions[BottomStartRange])
			m_positions[BottomStartRange] = m_positions[BottomEndRange];
		const float start = float(m_positions[BottomStartRange]), end = float(m_positions[BottomEndRange]);
		// Compared as whole numbers so that an unmoved depth keeps its fraction: a start of 3.7
		// shown as 3 is not rewritten as 3.0 when only the end moves. If neither moved, the
		// terrain is not recoloured.
		if (Trunc(lake->GetBottomStartDepth()) != m_positions[BottomStartRange] || Trunc(lake->GetBottomEndDepth()) != m_positions[BottomEndRange])
		{
			const float newStart = Trunc(lake->GetBottomStartDepth()) != m_positions[BottomStartRange] ? start : lake->GetBottomStartDepth();
			const float newEnd = Trunc(lake->GetBottomEndDepth()) != m_positions[BottomEndRange] ? end : lake->GetBottomEndDepth();
			lake->SetBottomColors(lake->GetBottomStartColor(), lake->GetBottomEndColor(), newStart, newEnd);
			RecolourBottom(*lake);
		}
		break;
	}
	case FogStartRange:
	case FogEndRange:
	case FogStartAlpha:
	case FogEndAlpha:
		MoveFogSlider(*lake, slider);
		break;
	default:
		break;
	}
}

// Reads the positions MoveSlider has already clamped and stored. It edits a copy of the fog and
// sets it whole, so the fields not touched are carried over.
void LakePropertiesModel::MoveFogSlider(CLake& lake, Slider slider)
{
	CLake::DepthFog fog = lake.GetFog();
	if (slider == FogStartAlpha)
		fog.start = WithAlphaPercent(fog.start, m_positions[FogStartAlpha]);
	else if (slider == FogEndAlpha)
		fog.end = WithAlphaPercent(fog.end, m_positions[FogEndAlpha]);
	else
	{
		// As with the bottom: the end never stands below the start.
		if (m_positions[FogEndRange] < m_positions[FogStartRange])
			m_positions[FogStartRange] = m_positions[FogEndRange];
		// The same whole-number test as for the bottom, keeping the fraction of a depth that was
		// not moved.
		if (Trunc(fog.startDepth) != m_positions[FogStartRange])
			fog.startDepth = float(m_positions[FogStartRange]);
		if (Trunc(fog.endDepth) != m_positions[FogEndRange])
			fog.endDepth = float(m_positions[FogEndRange]);
	}
	lake.SetFog(fog);
}

// Writes into the terrain's vertices, which is why LakePanelModel keeps the members' colours while
// the sheet is open. Without a created terrain only the lake's settings change.
void LakePropertiesModel::RecolourBottom(CLake& lake) const
{
	L_Terrain* terrain = m_document.IsWorldLoaded() ? m_document.GetWorld().GetTerrain() : nullptr;
	if (terrain != nullptr && terrain->IsCreated())
		lake.ColorBottom(LakeGrid(*terrain));
}

bool LakePropertiesModel::CommitName(const L_String& text)
{
	CLake* lake = Lake();
	if (lake == nullptr)
		return false;
	// The lake itself is skipped, so committing its present name again succeeds. A refused text
	// changes neither the lake nor m_name.
	for (const CLake* other : m_document.GetLakes().GetLakesInUse())
		if (other != lake && other->GetName() == text)
		{
			PresentMessage(LakeNameTakenMessage, EditorMessageCaption, MB_OK);
			return false;
		}
	if (text.GetLength() == 0)
	{
		PresentMessage(LakeNameEmptyMessage, EditorMessageCaption, MB_OK);
		return false;
	}
	lake->SetName(text);
	m_name = text;
	// The panel is optional; when present, its list shows the new name at once.
	if (m_panel != nullptr)
		m_panel->RenameEntry(m_lakeId, text);
	return true;
}

void LakePropertiesModel::SpinScaleFactor(int32_t step)
{
	CLake* lake = Lake();
	if (lake == nullptr)
		return;
	// The step is subtracted, so a negative one raises the factor: 4 with step -1 becomes 5, and 1
	// with step 1 stays at 1.
	const int32_t factor = std::clamp(int32_t(lake->GetTextureGridFactorU()) - step, 1, 10);
	lake->Look().LakeValue116 = lake->Look().LakeValue120 = uint32_t(factor);
	m_scaleFactor = uint32_t(factor);
}

void LakePropertiesModel::SetSurfaceColor(L_Color colour)
{
	CLake* lake = Lake();
	if (lake != nullptr && lake->Look().SurfaceColor.value != colour.value)
		lake->SetSurfaceColor(colour);
}

void LakePropertiesModel::SetBottomStartColor(L_Color colour)
{
	CLake* lake = Lake();
	// Choosing the same colour again ends here and spares the terrain a recolouring.
	if (lake == nullptr || lake->GetBottomStartColor().value == colour.value)
		return;
	lake->SetBottomColors(colour, lake->GetBottomEndColor(), lake->GetBottomStartDepth(), lake->GetBottomEndDepth());
	RecolourBottom(*lake);
}

void LakePropertiesModel::SetBottomEndColor(L_Color colour)
{
	CLake* lake = Lake();
	if (lake == nullptr || lake->GetBottomEndColor().value == colour.value)
		return;
	lake->SetBottomColors(lake->GetBottomStartColor(), colour, lake->GetBottomStartDepth(), lake->GetBottomEndDepth());
	RecolourBottom(*lake);
}

void LakePropertiesModel::SetFogStartColor(L_Color colour)
{
	if (CLake* lake = Lake())
	{
		CLake::DepthFog fog = lake->GetFog();
		// The chosen colour's own alpha is ignored and the slider's is put in: with the slider at
		// 20 the alpha becomes 51.
		fog.start = WithAlphaPercent(colour, m_positions[FogStartAlpha]);
		lake->SetFog(fog);
	}
}

void LakePropertiesModel::SetFogEndColor(L_Color colour)
{
	if (CLake* lake = Lake())
	{
		CLake::DepthFog fog = lake->GetFog();
		fog.end = WithAlphaPercent(colour, m_positions[FogEndAlpha]);
		lake->SetFog(fog);
	}
}

void LakePropertiesModel::SetRipplesEnabled(bool enabled)
{
	if (CLake* lake = Lake())
		lake->SetRipplesEnabled(enabled ? 1 : 0);
}

void LakePropertiesModel::SetRandomRipples(bool random)
{
	if (CLake* lake = Lake())
		lake->SetRandomRipples(random ? 1 : 0);
}

void LakePropertiesModel::ChooseTextureAnimation(int32_t index, uint32_t now)
{
	if (CLake* lake = Lake())
	{
		// The index is set first so that the Animate call for the given time already runs with the
		// new choice.
		lake->SetSurfaceTextureAnimation(index);
		lake->Animate(now);
	}
}

void LakePropertiesModel::ChooseBumpMapAnimation(int32_t index, uint32_t now)
{
	if (CLake* lake = Lake())
	{
		lake->SetBumpMapAnimation(index);
		lake->Animate(now);
	}
}

L_String WaterLevelModel::GetText() const
{
	L_String text;
	text.Format("%.5f", double(m_level));
	return text;
}

void WaterLevelModel::Spin(int32_t step)
{
	// Only the sign of the step counts: from 2.0, a step of -3 gives about 2.1, and a step of 0 or
	// more lowers the level by 0.1. There is no limit, so the level can go below zero.
	m_level += step < 0 ? 0.1f : -0.1f;
}

void WaterLevelModel::SetText(const L_String& text)
{
	// strtod reads the leading number and ignores what follows, so "1.5m" gives 1.5. Text that
	// does not start with a number gives 0, as empty text does, and the previous level is not
	// kept.
	m_level = text.GetLength() == 0 ? 0.0f : float(std::strtod(text.GetNarrow(), nullptr));
}
