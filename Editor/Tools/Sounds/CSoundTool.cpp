/*
 * Turns mouse input on the map's sounds into undoable actions, with the sound list of the document
 * as the shared state. The place flag set at construction decides the path: placing does its work
 * in the press alone, while selecting runs press, move and release as one gesture. A press stores
 * the start of a node drag or a rubber band, moves act on that state, and the release records the
 * result and clears it. During a node drag the nodes move at once, but history learns of it only
 * at the end.
 */
#include "CSoundTool.h"

#include "CSoundList.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Camera.h"
#include "MessagePresenter.h"
#include "ShellCommands.h"
#include "SoundActions.h"
#include "UpdateHints.h"
#include "ViewCamera.h"
#include "ViewFrame.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr char16_t SoundLimitMessage[] = u"You have reached the maximum number of sounds allowed on a map.";

void UpdateSoundVisibility(CWedDoc& document)
{
	document.GetSounds().UpdateVisibleItems();
}

void DrawSoundHandles(CWedDoc& document)
{
	document.GetSounds().DrawItemHandles();
}
}

CSoundItem* PlaceSound(CWedDoc& document, UpdateHints* hints, const L_Vector& position)
{
	CSoundList& sounds = document.GetSounds();
	if (sounds.GetSoundCount() >= CSoundList::MaximumSounds)
	{
		PresentMessage(SoundLimitMessage, EditorMessageCaption, MB_OK);
		return nullptr;
	}
	// Without a chosen event there is nothing to hear: nothing is placed.
	if (sounds.GetCurrentEvent() < 0)
		return nullptr;
	// The id is read while the action is still owned here, because the pointer is given up to the
	// history below and the new sound is then looked up by id. If Do fails, the unique_ptr
	// destroys the action and no entry is added.
	auto action = std::make_unique<CPlaceSoundAction>(&document, hints, position);
	const uint32_t id = action->GetSoundId();
	if (!action->Do())
		return nullptr;
	document.GetHistory().AddHistoryEntry(action.release(), false);
	return sounds.FindSound(id);
}

void RecordPlaceSoundNode(CWedDoc& document, UpdateHints* hints, CSoundItem& sound, const L_Vector& position)
{
	RecordAction(document, std::make_unique<CPlaceSoundNodeAction>(&document, hints, sound, position), false);
}

void DeleteSelectedSounds(CWedDoc& document, UpdateHints* hints)
{
	CSoundList& sounds = document.GetSounds();
	// Ids are copied first because the loop below deselects and deletes sounds, which would
	// disturb a walk over the selection list itself. An id that no longer resolves is skipped.
	std::vector<uint32_t> selected;
	for (const L_PointerList::Node* node = sounds.GetSelectedItems().GetHead(); node != nullptr; node = node->next)
		selected.push_back(ItemOfNode(node)->GetId());
	bool merge = false;
	for (uint32_t id : selected)
	{
		CSoundItem* sound = sounds.FindSound(id);
		if (sound == nullptr)
			continue;
		sounds.DeselectItem(sound);
		if (sound->GetSelectedNodeCount() == sound->GetNodeCount())
			RecordAction(document, std::make_unique<CDeleteSoundAction>(&document, hints, *sound), merge);
		else
		{
			const uint32_t count = sound->GetSelectedNodeCount();
			for (uint32_t i = 0; i < count; ++i)
			{
				// Collected afresh on each pass, so no node pointer is kept across a deletion that
				// may change the sound's nodes. The count was taken before the loop, and an empty
				// result ends it early.
				std::vector<SoundNode*> nodes;
				sound->CollectSelectedNodes(nodes);
				if (nodes.empty())
					break;
				RecordAction(document, std::make_unique<CDeleteSoundNodeAction>(&document, hints, *sound, nodes.front()->position), merge);
			}
		}
		merge = true;
	}
}

void CSoundTool::Press(const ToolInput& input)
{
	if (m_placeMode)
		PlaceSoundAtCursor(input);
	else
		PickSound(input);
}

void CSoundTool::Release(const ToolInput&)
{
	if (!m_placeMode)
		EndSoundDrag();
}

void CSoundTool::Move(const ToolInput& input)
{
	if (!m_placeMode)
		DragSoundNodes(input);
}

void CSoundTool::EndDrag()
{
	if (!m_placeMode)
		EndSoundDrag();
}

void CSoundTool::DeleteSelection()
{
	DeleteSelectedSounds(m_context.document, &m_context.hints);
}

void CSoundTool::PlaceSoundAtCursor(const ToolInput& input)
{
	CWedDoc& document = m_context.document;
	CSoundList& sounds = document.GetSounds();
	CSoundItem* selected =
		sounds.GetSelectedItems().IsEmpty() ? nullptr : static_cast<CSoundItem*>(ItemOfNode(sounds.GetSelectedItems().GetHead()));
	// Shift with nothing selected falls through and places a new sound instead, which starts the
	// path.
	if (input.shift && selected != nullptr)
	{
		RecordPlaceSoundNode(document, &m_context.hints, *selected, input.hitPoint);
		selected->SelectNodeAt(input.hitPoint);
		m_context.hints.UpdateAllViews(nullptr, SoundHintFamily, HintSoundSelection);
		return;
	}
	if (!input.shift)
		sounds.DeselectAll();
	CSoundItem* sound = PlaceSound(document, &m_context.hints, input.hitPoint);
	// Shift gets here only when no sound was selected. Picking the first node of the new sound
	// gives the next Shift click something to extend.
	if (sound != nullptr && input.shift && !sound->GetNodes().empty())
		sounds.PickNode(&sound->GetNodes().front(), input.shift, input.ctrl);
}

void CSoundTool::PickSound(const ToolInput& input)
{
	CSoundList& sounds = m_context.document.GetSounds();
	SoundNode* hovered = sounds.GetHoveredNode();
	if (hovered != nullptr)
	{
		m_dragging = true;
		// The release subtracts this from the node's final position to get the offset of the whole
		// drag.
		m_dragStart = hovered->position;
	}
	else
	{
		m_banding = true;
		m_bandX = input.cursorX;
		m_bandY = input.cursorY;
		m_context.rubberBand.rectangle = L_ScreenRect{input.cursorX, input.cursorY, input.cursorX, input.cursorY};
		m_context.rubberBand.dragging[SoundRubberBandFlag] = true;
	}
	// Also called with null when the press missed every node, so the list handles that case along
	// with the Shift and Ctrl state.
	sounds.PickNode(hovered, input.shift, input.ctrl);
	sounds.RefreshPropertiesBar();
	m_context.hints.UpdateAllViews(nullptr, SoundHintFamily, HintSoundSelection);
}

void CSoundTool::DragSoundNodes(const ToolInput& input)
{
	CSoundList& sounds = m_context.document.GetSounds();
	if (m_dragging)
	{
		// These moves bypass the history; EndSoundDrag works out the old positions and records
		// them.
		for (CSoundItem* sound : sounds.CollectSounds())
		{
			if (!sound->IsSelected())
				continue;
			for (SoundNode& node : sound->GetNodes())
				if (node.selected != 0)
					sound->MoveNodeBy(node, input.hitChange);
		}
		sounds.RefreshPropertiesBar();
		return;
	}
	if (m_banding && m_context.rubberBand.dragging[SoundRubberBandFlag])
	{
		// Selection gets ordered corners, whichever way the band is pulled, while the shared band
		// keeps the raw ones. A press at (300, 200) with the cursor at (120, 260) selects in 120,
		// 200, 300, 260 but stores 300, 200, 120, 260.
		const L_ScreenRect rectangle{std::min(m_bandX, input.cursorX), std::min(m_bandY, input.cursorY),
			std::max(m_bandX, input.cursorX), std::max(m_bandY, input.cursorY)};
		m_context.rubberBand.rectangle = L_ScreenRect{m_bandX, m_bandY, input.cursorX, input.cursorY};
		sounds.SelectNodesInRect(rectangle, input.shift, input.ctrl);
		m_context.hints.UpdateAllViews(nullptr, SoundHintFamily, HintSoundSelection);
		return;
	}
	const L_Vector eye = m_context.camera.Get().position;
	sounds.UpdateHighlight(eye, input.pickDirection, eye);
}

void CSoundTool::EndSoundDrag()
{
	CWedDoc& document = m_context.document;
	CSoundList& sounds = document.GetSounds();
	if (m_dragging)
	{
		// DragSoundNodes returns before it updates the highlight during a drag, so the hovered
		// node is taken to be the one pressed.
		const SoundNode* picked = sounds.GetHoveredNode();
		if (picked != nullptr)
		{
			const L_Vector delta = picked->position - m_dragStart;
			bool merge = false;
			for (CSoundItem* sound : sounds.CollectSounds())
			{
				if (!sound->IsSelected())
					continue;
				std::vector<SoundNode*> nodes;
				sound->CollectSelectedNodes(nodes);
				for (SoundNode* node : nodes)
				{
					// All selected nodes share one offset, so each start is found by subtracting
					// it. If the pressed node went from x 100 to 164, the offset is 64, and
					// another node now at 264 began at 200. Only the first move is recorded with
					// merge off; the rest join it.
					const L_Vector before = node->position - delta;
					RecordAction(document, std::make_unique<CMoveSoundNodeAction>(&document, &m_context.hints, *sound, *node, before), merge);
					merge = true;
				}
			}
			// The moves seat the nodes on the ground again: the bar shows where they ended.
			sounds.RefreshPropertiesBar();
		}
	}
	// Release and EndDrag both end up here; with the flags cleared, a second call records nothing.
	m_dragging = false;
	m_banding = false;
}

void RegisterSoundTool()
{
	// The place flag has no setter, so each sub-mode registers its own variant of the tool.
	RegisterViewTool(ModeSounds, CWedDoc::SubModePlace, &MakeViewTool<CSoundTool, true>);
	RegisterViewTool(ModeSounds, CWedDoc::SubModeSelect, &MakeViewTool<CSoundTool, false>);
	RegisterViewFramePart(ViewFrameStep::SoundVisibility, &UpdateSoundVisibility);
	RegisterViewFramePart(ViewFrameStep::SoundHandles, &DrawSoundHandles);
}
