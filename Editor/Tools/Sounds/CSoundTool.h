// The sound tool of the 3D view. In place mode a click places a sound of the panel's event;
// with Shift held (node mode) a click adds a node to the selected sound instead, making it a
// path. In select mode a press on a node picks it and starts a drag of the selected nodes
// (one history entry at the release), a press elsewhere starts a rubber band. Delete takes
// away the selected nodes, or whole sounds whose nodes are all selected.
#pragma once

#include "L_Vector.h"
#include "ViewTool.h"

#include <cstdint>

class CSoundItem;
class CWedDoc;
class UpdateHints;

class CSoundTool final : public ViewTool
{
public:
	CSoundTool(ViewToolContext& context, bool placeMode) : m_context(context), m_placeMode(placeMode) {}

	void Press(const ToolInput& input) override;
	void Release(const ToolInput& input) override;
	void Move(const ToolInput& input) override;
	void EndDrag() override;
	// Selecting picks along the ray and bands on the screen, over the sky too.
	bool StepsWithoutGround() const override { return !m_placeMode; }
	void DeleteSelection() override;

	void PlaceSoundAtCursor(const ToolInput& input);
	void PickSound(const ToolInput& input);
	void DragSoundNodes(const ToolInput& input);
	void EndSoundDrag();
	bool IsDragging() const { return m_dragging; }

private:
	ViewToolContext& m_context;
	bool m_placeMode;
	bool m_dragging = false;
	bool m_banding = false;
	L_Vector m_dragStart;
	int32_t m_bandX = 0, m_bandY = 0;
};

// The rubber-band flag the sound tool raises while it drags a rectangle.
inline constexpr uint32_t SoundRubberBandFlag = 3;

// Records "Place Sound" at the position; refused, with the message, when the map holds the
// most sounds it may. The new sound, or null.
CSoundItem* PlaceSound(CWedDoc& document, UpdateHints* hints, const L_Vector& position);
void RecordPlaceSoundNode(CWedDoc& document, UpdateHints* hints, CSoundItem& sound, const L_Vector& position);
// Deletes the selected nodes, and every sound whose nodes are all selected.
void DeleteSelectedSounds(CWedDoc& document, UpdateHints* hints);

// Registers the tool for both edit sub-modes of the sounds mode and its parts of the frame.
void RegisterSoundTool();
