// The undo actions of markers and camera points. Markers and points are found by id, so an
// action still finds its item after others deleted and restored it; the deleting actions keep
// a whole copy to restore. Each action marks the document modified both ways and tells the
// views through the hints it was given (none: no views to tell).
#pragma once

#include "CCameraWaypointItem.h"
#include "CMarkerItem.h"
#include "CToolAction.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>

class CMarkerTypeList;
class UpdateHints;

// The update hints of the marker panel and the camera panel's points.
enum MarkerHint : int32_t
{
	HintMarkerMoveUndone = 11,
	HintMarkerPlaced = 17, // the last added marker gets its node
	HintMarkerSelection = 18,
	HintMarkerDeleted = 19, // the tree is built again
	HintMarkerChanged = 20,
	HintCameraPointsChanged = 30,
	HintCameraPointDeleted = 31,
	HintCameraPointsDeselected = 32,
};
inline constexpr uint32_t MarkerHintFamily = 5;
inline constexpr int32_t MarkerHistoryCategory = 12;
inline constexpr int32_t CameraHistoryCategory = 17;

class CMarkerAction : public CToolAction
{
protected:
	CMarkerAction(CWedDoc* document, UpdateHints* hints, const char* name, int32_t category = MarkerHistoryCategory)
		: CToolAction(document, hints, name, category)
	{
	}
	CMarkerTypeList& Markers() const;
	void Hint(int32_t code) const { CToolAction::Hint(MarkerHintFamily, code); }
};

class CPlaceMarkerAction final : public CMarkerAction
{
public:
	// Takes the list's current type and a new id.
	CPlaceMarkerAction(CWedDoc* document, UpdateHints* hints, const L_Vector& position);
	bool Do() override; // false, with nothing changed, when the marker's model does not load
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 52; }
	uint32_t GetMarkerId() const { return m_id; }

private:
	L_Vector m_position;
	uint32_t m_id;
	int32_t m_type;
};

class CMoveMarkerAction final : public CMarkerAction
{
public:
	// The new position is where the marker stands now.
	CMoveMarkerAction(CWedDoc* document, UpdateHints* hints, const CMarkerItem& marker, const L_Vector& oldPosition);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 44; }

private:
	bool MoveTo(const L_Vector& position) const;

	uint32_t m_id;
	L_Vector m_oldPosition;
	L_Vector m_newPosition;
};

class CDeleteMarkerAction final : public CMarkerAction
{
public:
	CDeleteMarkerAction(CWedDoc* document, UpdateHints* hints, const CMarkerItem& marker);
	bool Do() override; // false without a world or without the marker
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 168; }

private:
	std::unique_ptr<CMarkerItem> m_copy;
};

class CChangeMarkerAction final : public CMarkerAction
{
public:
	CChangeMarkerAction(CWedDoc* document, UpdateHints* hints, const CMarkerItem& before, const CMarkerItem& after);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 328; }

private:
	bool Apply(const CMarkerItem& from, const CMarkerItem& to);

	CMarkerItem m_before;
	CMarkerItem m_after;
};

class CDeleteCameraPointsAction final : public CMarkerAction
{
public:
	CDeleteCameraPointsAction(CWedDoc* document, UpdateHints* hints, const CCameraWaypointItem& point);
	bool Do() override; // false when no camera point has the copy's id
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 216; }

private:
	CCameraWaypointItem m_copy;
};

class CChangeCameraPointScriptNameAction final : public CMarkerAction
{
public:
	CChangeCameraPointScriptNameAction(CWedDoc* document, UpdateHints* hints, const CCameraWaypointItem& point,
		const L_String& oldName, const L_String& newName);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 52; }

private:
	bool Rename(const L_String& from, const L_String& to) const;

	uint32_t m_id;
	L_String m_oldName;
	L_String m_newName;
};
