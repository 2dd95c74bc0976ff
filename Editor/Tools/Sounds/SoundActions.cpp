/*
 * Applies and reverses the edits made to placed sounds, for a single sound or for one of its
 * nodes. Constructors capture ids, positions or whole copies, and Do and Undo look the sound up by
 * id on each call, so no pointer to a live sound is held between them. Do makes the action's own
 * change and then runs its sub-actions; Undo takes the sub-actions back first, so the two orders
 * mirror each other. When Do returns false, its sub-actions have not been run.
 */
#include "SoundActions.h"

#include "CModelList.h"
#include "CSoundList.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "UpdateHints.h"

CSoundList& CSoundAction::Sounds() const
{
	return GetDocument()->GetSounds();
}

float CSoundAction::GroundAt(float x, float y, float otherwise) const
{
	const L_Terrain* terrain = GetDocument()->GetWorld().GetTerrain();
	return terrain != nullptr ? terrain->GetHeightAt(x, y) : otherwise;
}

// Serves both placing a node and undoing its deletion. The caller passes the node id it recorded,
// so a node that comes back has its old id and the actions that look nodes up by id still find it.
bool CSoundAction::AddNodeTo(uint32_t soundId, const L_Vector& position, uint32_t nodeId) const
{
	CSoundItem* sound = Sounds().FindSound(soundId);
	if (sound == nullptr)
		return false;
	sound->AddNode(position, nodeId);
	if (!sound->IsPlaying())
		sound->RestartSound();
	Touch();
	return true;
}

// The node is picked by position, not by id. True means that the sound was found; it does not tell
// whether a node stood at that position.
bool CSoundAction::RemoveNodeFrom(uint32_t soundId, const L_Vector& position) const
{
	CSoundItem* sound = Sounds().FindSound(soundId);
	if (sound == nullptr)
		return false;
	sound->RemoveNodeAt(position);
	if (!sound->IsPlaying())
		sound->RestartSound();
	Touch();
	return true;
}

// Place Sound.

CPlaceSoundAction::CPlaceSoundAction(CWedDoc* document, UpdateHints* hints, const L_Vector& position) : CSoundAction(document, hints, "Place Sound"), m_position(position), m_event(document->GetSounds().GetCurrentEvent()),
																										m_soundId(document->NewItemId()), m_nodeId(document->NewItemId())
{
}

// The ids were drawn in the constructor, so a redo builds the sound again under the same two ids
// and later entries in the history still find it. A refused CreateSound ends the action before
// anything is selected or announced.
bool CPlaceSoundAction::Do()
{
	CSoundItem* sound = Sounds().CreateSound(m_event, m_soundId);
	if (sound == nullptr)
		return false;
	sound->AddNode(m_position, m_nodeId);
	sound->RestartSound();
	// The selection is set before the hint goes out, because the sound panel rereads the selected
	// sounds when it receives HintSoundPlaced.
	sound->SelectAllNodes();
	Sounds().AddToSelection(sound);
	Sounds().RefreshPropertiesBar();
	Hint(SoundHintFamily, HintSoundPlaced);
	Touch();
	return DoChildren();
}

bool CPlaceSoundAction::Undo()
{
	UndoChildren();
	if (CSoundItem* sound = Sounds().FindSound(m_soundId))
	{
		sound->StopSound();
		Sounds().DeleteSound(sound);
	}
	Sounds().RefreshPropertiesBar();
	Hint(SoundHintFamily, HintSoundDeleted);
	Touch();
	return true;
}

// Place Sound node.

CPlaceSoundNodeAction::CPlaceSoundNodeAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound,
	const L_Vector& position) : CSoundAction(document, hints, "Place Sound node"), m_position(position), m_soundId(sound.GetId()),
								m_nodeId(document->NewItemId())
{
}

bool CPlaceSoundNodeAction::Do()
{
	if (!AddNodeTo(m_soundId, m_position, m_nodeId))
		return false;
	return DoChildren();
}

bool CPlaceSoundNodeAction::Undo()
{
	UndoChildren();
	return RemoveNodeFrom(m_soundId, m_position);
}

// Move Sound node.

CMoveSoundNodeAction::CMoveSoundNodeAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound,
	const SoundNode& node, const L_Vector& before) : CSoundAction(document, hints, "Move Sound node"), m_before(before), m_after(node.position), m_soundId(sound.GetId()),
													 m_nodeId(node.id)
{
}

// Both lookups come before the first change, so a missing sound or node leaves everything as it
// was.
bool CMoveSoundNodeAction::MoveTo(const L_Vector& position)
{
	CSoundItem* sound = Sounds().FindSound(m_soundId);
	if (sound == nullptr || sound->FindNodeById(m_nodeId) == nullptr)
		return false;
	// The node stands on the ground at its place, lifted by its own height above it.
	L_Vector onGround = position;
	// With a terrain the incoming z is dropped: a node with a height above ground of 3 that is
	// moved to (15, 10) ends at the ground height there plus 3, whatever z the drag gave it.
	// Without a terrain the given z is used as the ground.
	onGround.z = GroundAt(position.x, position.y, position.z);
	sound->SetNodePosition(m_nodeId, onGround);
	if (!sound->IsPlaying())
		sound->RestartSound();
	Touch();
	return true;
}

bool CMoveSoundNodeAction::Do()
{
	if (!MoveTo(m_after))
		return false;
	return DoChildren();
}

bool CMoveSoundNodeAction::Undo()
{
	UndoChildren();
	return MoveTo(m_before);
}

// Delete Sound.

CDeleteSoundAction::CDeleteSoundAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound) : CSoundAction(document, hints, "Delete Sound"), m_copy(std::make_unique<CSoundItem>())
{
	// Copied now because Do deletes the live sound. The copy supplies the id that Do searches for
	// and the state that Undo rebuilds from.
	m_copy->CopyFrom(sound);
}

bool CDeleteSoundAction::Do()
{
	if (m_copy == nullptr || GetDocument()->GetWorld().GetTerrain() == nullptr)
		return false;
	CSoundItem* sound = Sounds().FindSound(m_copy->GetId());
	if (sound == nullptr)
		return false;
	sound->StopSound();
	Sounds().DeleteSound(sound);
	Sounds().RefreshPropertiesBar();
	Hint(9, HintSoundDeleted);
	Touch();
	return DoChildren();
}

bool CDeleteSoundAction::Undo()
{
	UndoChildren();
	// The new item belongs to this method until RestoreSound receives it, so the failure path
	// below has to delete it.
	auto* sound = new CSoundItem();
	sound->CopyFrom(*m_copy);
	L_String name;
	sound->GetName(name);
	GetDocument()->GetScriptNames().Add(name);
	sound->RestartSound();
	// The copy can carry the selection the sound had when it was deleted; the restored sound comes
	// back without it.
	sound->DeselectAllNodes();
	sound->SetModelId(CSoundItem::IconModelId);
	if (!sound->CreateModel(CSoundItem::IconModelId, &GetDocument()->GetModelList()))
	{
		// The name was registered above. Without this removal it would stay in use with no sound
		// bearing it.
		GetDocument()->GetScriptNames().Remove(name);
		delete sound;
		PresentMessage(GetDocumentString(StringModelDidNotLoad), EditorMessageCaption, MB_OK);
		return false;
	}
	Sounds().RestoreSound(sound);
	Hint(SoundHintFamily, HintSoundPlaced);
	Touch();
	return true;
}

// Delete Sound node.

CDeleteSoundNodeAction::CDeleteSoundNodeAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound,
	const L_Vector& position) : CSoundAction(document, hints, "Delete Sound node"), m_position(position), m_soundId(sound.GetId()), m_nodeId(0)
{
	// The id is kept so that Undo can add the node under it again; it stays 0 when no node stands
	// at the position.
	if (const SoundNode* node = const_cast<CSoundItem&>(sound).FindNodeAt(position))
		m_nodeId = node->id;
}

bool CDeleteSoundNodeAction::Do()
{
	if (!RemoveNodeFrom(m_soundId, m_position))
		return false;
	return DoChildren();
}

bool CDeleteSoundNodeAction::Undo()
{
	UndoChildren();
	return AddNodeTo(m_soundId, m_position, m_nodeId);
}

// Change Sound.

CChangeSoundAction::CChangeSoundAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& before,
	const CSoundItem& after) : CSoundAction(document, hints, "Change Sound")
{
	m_before.CopyFrom(before);
	m_after.CopyFrom(after);
}

// Do passes before and after, Undo passes them swapped. The sound is found by the id of the
// replaced state and then takes over the applied one, so both copies must be of the same sound.
bool CChangeSoundAction::Apply(const CSoundItem& replaced, const CSoundItem& applied, bool passVolume)
{
	CSoundItem* sound = Sounds().FindSound(replaced.GetId());
	if (sound == nullptr)
		return false;
	sound->StopSound();
	sound->CopyFrom(applied);
	if (passVolume)
		sound->SetVolume(applied.GetVolume());
	sound->RestartSound();
	L_String oldName, newName;
	replaced.GetName(oldName);
	applied.GetName(newName);
	// The name register is touched only on a rename. The old name is released and the new one
	// taken, which Undo reverses through its swapped arguments.
	if (!(oldName == newName))
	{
		GetDocument()->GetScriptNames().Remove(oldName);
		GetDocument()->GetScriptNames().Add(newName);
		sound->SetName(newName);
	}
	Hint(SoundHintFamily, HintSoundChanged);
	Touch();
	return true;
}

bool CChangeSoundAction::Do()
{
	if (!Apply(m_before, m_after, true))
		return false;
	return DoChildren();
}

bool CChangeSoundAction::Undo()
{
	UndoChildren();
	return Apply(m_after, m_before, false);
}

// Change Sound Node Height.

CChangeSoundNodeHeightAction::CChangeSoundNodeHeightAction(CWedDoc* document, UpdateHints* hints,
	const CSoundItem& sound, const SoundNode& node, float height) : CSoundAction(document, hints, "Change Sound Node Height"), m_soundId(sound.GetId()), m_nodeId(node.id),
																	m_before(node.heightAboveGround), m_after(height)
{
	// A world height of 13 over a nearest vertex at 10 is stored as 3. Without a terrain the
	// height is kept as given.
	if (const L_Terrain* terrain = document->GetWorld().GetTerrain())
		m_after = height - terrain->GetNearestVertexHeight(node.position.x, node.position.y);
}

bool CChangeSoundNodeHeightAction::SetHeight(float from, float to)
{
	CSoundItem* sound = Sounds().FindSound(m_soundId);
	SoundNode* node = sound != nullptr ? sound->FindNodeById(m_nodeId) : nullptr;
	if (node == nullptr)
		return false;
	// The recorded starting height is written back first, so SetNodeHeight works from that value
	// and not from whatever the field held.
	node->heightAboveGround = from;
	sound->SetNodeHeight(*node, to);
	Touch();
	return true;
}

bool CChangeSoundNodeHeightAction::Do()
{
	if (!SetHeight(m_before, m_after))
		return false;
	return DoChildren();
}

bool CChangeSoundNodeHeightAction::Undo()
{
	UndoChildren();
	return SetHeight(m_after, m_before);
}
