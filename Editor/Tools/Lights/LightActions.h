// The undo actions of point lights. Lights are found by id, so an action still finds its light
// after others deleted and restored it; an action whose light is gone changes nothing and
// returns false. Each action marks the document modified both ways and tells the views through
// the hints it was given (none: no views to tell).
#pragma once

#include "CLightItem.h"
#include "CToolAction.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>

class CLightList;
class UpdateHints;

// The update hints of the light panel.
enum LightHint : int32_t
{
	HintLightDeleteSelected = 34, // the panel deletes the lights selected in its list
	HintLightPlaced = 35,
	HintLightSelection = 36,
	HintLightDeleted = 37,
	HintLightChanged = 38,
};
inline constexpr uint32_t LightHintFamily = 5;
inline constexpr uint32_t LightDeleteHintFamily = 9;
inline constexpr int32_t LightHistoryCategory = 16;

// The minimap shows the world lit at the time of day: an edit of the lighting or the terrain's
// shadows draws it again when it is shown.
void RefreshLitMinimap(CWedDoc& document);

class CLightAction : public CToolAction
{
protected:
	CLightAction(CWedDoc* document, UpdateHints* hints, const char* name)
		: CToolAction(document, hints, name, LightHistoryCategory)
	{
	}
	CLightList& Lights() const;
	// The engine light takes the values of the light's key at midnight.
	static void ApplyMidnightKey(const CLightItem& light);
};

class CPlaceLightAction final : public CLightAction
{
public:
	// Takes a new id from the document's counter.
	CPlaceLightAction(CWedDoc* document, UpdateHints* hints, const L_Vector& position);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 48; }
	uint32_t GetLightId() const { return m_lightId; }

	static constexpr float HeightAboveGround = 2.0f;

private:
	L_Vector m_position;
	uint32_t m_lightId;
};

class CMoveLightAction final : public CLightAction
{
public:
	// From the light's start position to where it stands now.
	CMoveLightAction(CWedDoc* document, UpdateHints* hints, const CLightItem& light);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 44; }

private:
	bool MoveTo(const L_Vector& position) const;

	uint32_t m_lightId;
	L_Vector m_before;
	L_Vector m_after;
};

class CDeleteLightAction final : public CLightAction
{
public:
	CDeleteLightAction(CWedDoc* document, UpdateHints* hints, const CLightItem& light);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 200; }

private:
	std::unique_ptr<CLightItem> m_copy;
};

class CChangeLightAction final : public CLightAction
{
public:
	// before is a copy the caller made before the change; after holds the values to give. A copy
	// whose id is none stands for the sun's key holder.
	CChangeLightAction(CWedDoc* document, UpdateHints* hints, const CLightItem& before, const CLightItem& after);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 392; }

private:
	bool Apply(const CLightItem& replaced, const CLightItem& applied);

	CLightItem m_before;
	CLightItem m_after;
};
