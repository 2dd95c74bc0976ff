// The "Lake Properties" page and the water level dialog without a window. The page edits a
// lake in use directly while it is open (the lake panel takes the edits back and records them
// when the sheet ends); each handler looks the lake up by id again. A slider move applies only
// the slider that moved, so the lossy slider mappings never drift the other settings.
#pragma once

#include "L_Color.h"
#include "L_String.h"

#include <cstdint>

class CLake;
class CWedDoc;
class LakePanelModel;

inline constexpr char16_t LakeNameTakenMessage[] = u"A lake exists with this name.  Please choose again.";
inline constexpr char16_t LakeNameEmptyMessage[] = u"A lake MUST have a name.";

class LakePropertiesModel
{
public:
	enum Slider
	{
		Reflectivity, // 0..100
		Viscosity, // 0..100
		Dampening, // 0..1000
		UpdateInterval, // 33..1000 ms
		BottomStartRange,
		BottomEndRange,
		MinAmplitude, // 0..100
		MaxAmplitude, // 0..100
		Frequency, // 0..100
		RandomInterval, // 33..1000 ms
		FogStartRange,
		FogEndRange,
		FogStartAlpha, // 0..100 per cent
		FogEndAlpha,
		SliderCount
	};
	struct Range
	{
		int32_t low, high;
	};

	LakePropertiesModel(CWedDoc& document, uint32_t lakeId, LakePanelModel* panel) : m_document(document), m_lakeId(lakeId), m_panel(panel) {}

	// The page's values from the lake.
	void Fill();
	int32_t GetSlider(Slider slider) const { return m_positions[slider]; }
	Range GetRange(Slider slider) const;
	const L_String& GetName() const { return m_name; }
	uint32_t GetScaleFactor() const { return m_scaleFactor; }

	// The slider moved: its setting follows (an end range below the start takes the start
	// with it; a changed bottom range recolours the bottom).
	void MoveSlider(Slider slider, int32_t position);
	// The name edit lost the focus: false, with the message shown, for a name another lake
	// has or an empty one; the lake's own name is accepted.
	bool CommitName(const L_String& text);
	// The up-down: the factor less the step, kept within 1 to 10, for both directions.
	void SpinScaleFactor(int32_t step);
	void SetSurfaceColor(L_Color colour);
	void SetBottomStartColor(L_Color colour);
	void SetBottomEndColor(L_Color colour);
	// A fog colour from its swatch (its alpha ignored) with the alpha of its slider.
	void SetFogStartColor(L_Color colour);
	void SetFogEndColor(L_Color colour);
	void SetRipplesEnabled(bool enabled);
	void SetRandomRipples(bool random);
	// A chosen animation (-1 none), shown at once at the tick count.
	void ChooseTextureAnimation(int32_t index, uint32_t now);
	void ChooseBumpMapAnimation(int32_t index, uint32_t now);

private:
	CLake* Lake() const;
	void RecolourBottom(CLake& lake) const;
	void MoveFogSlider(CLake& lake, Slider slider);

	CWedDoc& m_document;
	uint32_t m_lakeId;
	LakePanelModel* m_panel;
	float m_maxDepth = 0.0f;
	L_String m_name;
	uint32_t m_scaleFactor = 1;
	int32_t m_positions[SliderCount] = {};
	Range m_bottomRanges[2] = {{0, 100}, {0, 100}};
	Range m_fogRanges[2] = {{0, 100}, {0, 100}};
};

// "Set Lake Water Level": the level shown with 5 decimals, stepped by 0.1.
class WaterLevelModel
{
public:
	explicit WaterLevelModel(float level) : m_level(level) {}
	float GetLevel() const { return m_level; }
	L_String GetText() const;
	// A negative step raises the level by 0.1, any other lowers it.
	void Spin(int32_t step);
	// The edit's text as a decimal number, 0 when empty.
	void SetText(const L_String& text);

private:
	float m_level;
};
