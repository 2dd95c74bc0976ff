// The lakes' undo actions. Each identifies its lake by id and looks it up when it runs; the
// water-changing ones record every vertex record they change and keep the lakes in use as they
// were, so that Undo puts back vertices, lakes, ids, names and levels together.
#pragma once

#include "CBrushFootprint.h"
#include "CEditBrush.h"
#include "CHistoryEntry.h"
#include "CLake.h"
#include "CTerrainEditContext.h"
#include "TerrainLakeRepair.h"

#include <cstdint>
#include <vector>

class CWedDoc;

inline constexpr int32_t LakeActionCategory = 7;

// "Paint Lakes": water under the brush, a new lake or the lakes under it joined and grown.
class CPaintLakesAction final : public CHistoryEntry
{
public:
	CPaintLakesAction();
	void Capture(CWedDoc& document);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

private:
	CBrushFootprint m_footprint;
	std::vector<uint32_t> m_lakesUnderBrush;
	CEditBrush m_brush;
	float m_maxDepth = 0.0f;
	std::vector<CLake> m_saved;
	LakeVertexRecord m_undo;
	CTerrainDirtySnapshot m_dirty;
};

// "Change Lake Properties": the lake set to a new state and back. Setting a lake takes its
// body away; the callers refresh the lakes afterwards (the history walk does).
class CChangeLakePropertiesAction final : public CHistoryEntry
{
public:
	CChangeLakePropertiesAction();
	void Init(CWedDoc& document, uint32_t lakeId, const CLake& state);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

private:
	bool SetLake(const CLake& state);

	uint32_t m_lakeId = 0;
	CLake m_before, m_after;
};

// "Set Water Level": the shore below the new level + 0.5 is raised to hold the water.
class CSetWaterLevelAction final : public CHistoryEntry
{
public:
	CSetWaterLevelAction();
	void Init(CWedDoc& document, uint32_t lakeId, float level);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

private:
	uint32_t m_lakeId = 0;
	float m_level = 0.0f, m_oldLevel = 0.0f;
	std::vector<float> m_heights;
	std::vector<uint32_t> m_indices;
	CTerrainDirtySnapshot m_dirty;
};

// "Color Lake Bottom": the members' diffuse colours from the lake's bottom settings.
class CColorLakeBottomAction final : public CHistoryEntry
{
public:
	CColorLakeBottomAction();
	void Init(CWedDoc& document, uint32_t lakeId);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;
	uint32_t GetRecordedCount() const { return uint32_t(m_indices.size()); }

private:
	uint32_t m_lakeId = 0;
	std::vector<L_Color> m_colours;
	std::vector<uint32_t> m_indices;
};

// The three surface-alpha tools: paint towards 1 (0 with Ctrl), roughen, smooth.
class CWaterTranslucencyAction : public CHistoryEntry
{
public:
	enum Kind
	{
		Paint,
		Roughen,
		Smooth
	};
	explicit CWaterTranslucencyAction(Kind kind);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

protected:
	void CaptureCommon(CWedDoc& document);
	Kind m_kind;
	CBrushFootprint m_footprint;
	CEditBrush m_brush;
	bool m_ctrl = false, m_useFixed = false;
	float m_fixed = 0.0f;
	float m_range = 0.0f; // already scaled
	uint32_t m_seed = 0;
	int32_t m_centreWeight = 0;
	std::vector<uint32_t> m_words, m_indices, m_lakes;
};

class CPaintWaterTranslucencyAction final : public CWaterTranslucencyAction
{
public:
	CPaintWaterTranslucencyAction();
	void Capture(CWedDoc& document, bool ctrl, bool useFixed = false, float fixed = 0.0f);
};

class CRoughenWaterTranslucencyAction final : public CWaterTranslucencyAction
{
public:
	CRoughenWaterTranslucencyAction();
	// range is the designer's; the action scales it by 0.2 once. seed makes redo repeat.
	void Capture(CWedDoc& document, float range, uint32_t seed);
};

class CSmoothWaterTranslucencyAction final : public CWaterTranslucencyAction
{
public:
	CSmoothWaterTranslucencyAction();
	void Capture(CWedDoc& document, int32_t centreWeight);
};

// The lake repair that every terrain height action owns: after the heights changed, the
// examined vertices join or leave their lakes.
class CSmoothLakeAction final : public CTerrainLakeRepair
{
public:
	void Capture(CWedDoc& document, bool useSelection, bool selectionInFootprint) override;
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

private:
	void Examined(std::vector<FootprintVertex>& out) const;

	CWedDoc* m_document = nullptr;
	bool m_useSelection = false, m_selectionInFootprint = false;
	CBrushFootprint m_footprint;
	std::vector<uint32_t> m_lakesUnderBrush;
	std::vector<CLake> m_saved;
	std::vector<FootprintVertex> m_selection;
	LakeVertexRecord m_undo;
};

// Puts the lake repair into every terrain height action made from now on.
void InstallLakeRepair();
// Gives every terrain-linked object placement made from now on a water fill over the vertices
// it moves.
void InstallPlacementLakeRepair();
// Once a fill found no free lake for a part it cut off: the designer is told once.
extern const char16_t* const SplitNoFreeLakeMessage;
