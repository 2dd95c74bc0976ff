/*
 * Creates, deletes, selects, loads and saves the document's placed sounds. The list owns the
 * items, while selection lives on two levels: nodes are marked inside each sound, and the sound is
 * in the selected list while it has marked nodes, so picking code updates both. BuildFromWorld and
 * Gather are counterparts that tie sounds to one flat node array through node counts and order
 * alone.
 */
#include "CSoundList.h"

#include "CModelList.h"
#include "CNameList.h"
#include "CPropertiesBarHook.h"
#include "CSoundDatabase.h"
#include "DocumentStrings.h"
#include "ItemHost.h"
#include "ItemListById.h"
#include "L_Frustum.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "World.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace
{
constexpr const char* SoundsWithoutIcon = " placed sounds whose icon did not load were kept without it.";
constexpr const char* SoundsWithoutName = " placed sounds without a name were left out.";

// Cast without a check: this list must hold nothing but CSoundItem objects.
CSoundItem* SoundOf(const L_PointerList::Node* node)
{
	return static_cast<CSoundItem*>(ItemOfNode(node));
}
}

void CSoundList::DeleteItem(CWorldItem* item)
{
	delete item;
}

// The new sound has no nodes and is silent; the caller adds nodes and then starts it. Null means
// that the icon did not load, which the user has been told.
CSoundItem* CSoundList::CreateSound(int32_t event, uint32_t id)
{
	const SoundEventRecord* record = CSoundDatabase::FindEvent(event);
	auto* sound = new CSoundItem();
	sound->SetId(id);
	sound->SetEvent(event);
	// The middle of the event's volumes: 0.4 and 0.8 give 0.6. An unknown event gives 0.
	sound->SetVolume(record != nullptr ? (record->MinVolume + record->MaxVolume) * 0.5f : 0.0f);
	sound->SetMinimumRange(CSoundItem::DefaultMinimumRange);
	sound->SetMaximumRange(CSoundItem::DefaultMaximumRange);
	// Without an owner there is no model list, so CreateModel fails and no sound is made.
	CModelList* models = GetOwner() != nullptr ? &GetOwner()->GetModelList() : nullptr;
	if (!sound->CreateModel(CSoundItem::IconModelId, models))
	{
		// Not yet filed in a list, so a plain delete is enough.
		delete sound;
		PresentMessage(GetDocumentString(StringModelDidNotLoad), EditorMessageCaption, MB_OK);
		return nullptr;
	}
	FileNewItem(sound, record != nullptr ? record->Name : L_String("Sound"));
	m_lastCreated = sound;
	return sound;
}

void CSoundList::DeleteSound(CSoundItem* sound)
{
	// A sound this list does not give back is not deleted.
	if (TakeBackItem(sound) == nullptr)
		return;
	// Cleared before the delete so that it does not point to a freed sound.
	if (m_lastCreated == sound)
		m_lastCreated = nullptr;
	delete sound;
}

std::vector<CSoundItem*> CSoundList::CollectSounds() const
{
	// A separate copy of the pointers, so a caller can delete sounds while going through it.
	std::vector<CSoundItem*> sounds;
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		sounds.push_back(SoundOf(node));
	return sounds;
}

void CSoundList::DeleteAllSounds()
{
	// Stopping first lets the sounds fade out; the destructor alone would cut them off.
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		SoundOf(node)->StopSound();
	DeleteAllItems();
	m_lastCreated = nullptr;
}

void CSoundList::EndPropertyEdit()
{
	if (m_propertiesBar != nullptr)
		m_propertiesBar->EndInPlaceEdit();
}

void CSoundList::RefreshPropertiesBar()
{
	if (m_propertiesBar != nullptr)
		m_propertiesBar->ShowSelection(GetSelectedItems(), SelectionOwner::Sounds);
}

CSoundItem* CSoundList::GetSoundOfNode(const SoundNode* node) const
{
	if (node == nullptr)
		return nullptr;
	for (L_PointerList::Node* item = GetAllItems().GetHead(); item != nullptr; item = item->next)
	{
		const std::vector<SoundNode>& nodes = SoundOf(item)->GetNodes();
		// Finds the owner by address: a node lies inside its sound's vector. The pointer is
		// compared and not read, so one that matches no vector gives null.
		if (!nodes.empty() && node >= nodes.data() && node < nodes.data() + nodes.size())
			return SoundOf(item);
	}
	return nullptr;
}

bool CSoundList::PickNode(SoundNode* node, bool shift, bool ctrl)
{
	EndPropertyEdit();
	CSoundItem* highlighted = GetHighlightedSound();
	// A plain click on a sound that is already selected keeps the whole selection; elsewhere,
	// empty ground included, it clears it.
	if (!shift && !ctrl && (highlighted == nullptr || !highlighted->IsSelected()))
		DeselectAll();
	CSoundItem* sound = GetSoundOfNode(node);
	if (node == nullptr || sound == nullptr)
		return false;
	// Shift toggles a node. Ctrl just adds: on a selected node SelectNodeAt changes nothing.
	if (shift && node->selected != 0)
	{
		sound->DeselectNodeAt(node->position);
		// With its last marked node gone the sound also leaves the selected list.
		if (sound->GetSelectedNodeCount() == 0)
			DeselectItem(sound);
	}
	else
	{
		sound->SelectNodeAt(node->position);
		SelectItem(sound);
	}
	return true;
}

void CSoundList::SelectNodesInRect(const L_ScreenRect& rectangle, bool shift, bool ctrl)
{
	EndPropertyEdit();
	if (!shift && !ctrl)
		DeselectAll();
	L_Frustum volume;
	L_Rasterizer::GetSelectionVolume(volume, rectangle);
	// Just the visible sounds are visited, so with shift or ctrl held a selected sound out of view
	// stays selected.
	for (L_PointerList::Node* item = GetVisibleItems().GetHead(); item != nullptr; item = item->next)
	{
		CSoundItem* sound = SoundOf(item);
		for (SoundNode& node : sound->GetNodes())
		{
			// Within a visited sound the rectangle decides alone: a node outside it is deselected
			// even with shift or ctrl held.
			if (L_Frustum::IsSphereVisible(node.position, volume.planes, CSoundItem::NodeRadius))
				sound->SelectNodeAt(node.position);
			else
				sound->DeselectNodeAt(node.position);
		}
		if (sound->GetSelectedNodeCount() > 0)
			SelectItem(sound);
		else
			DeselectItem(sound);
	}
	RefreshPropertiesBar();
}

void CSoundList::SelectSoundById(uint32_t id)
{
	CSoundItem* sound = FindSound(id);
	if (sound == nullptr)
		return;
	sound->SelectAllNodes();
	SelectItem(sound);
}

void CSoundList::DeselectAll()
{
	// Nodes are unmarked first, because the walk needs the list that ClearSelection empties.
	for (L_PointerList::Node* node = GetSelectedItems().GetHead(); node != nullptr; node = node->next)
		SoundOf(node)->DeselectAllNodes();
	ClearSelection();
}

SoundNode* CSoundList::GetHoveredNode() const
{
	CSoundItem* highlighted = GetHighlightedSound();
	return highlighted != nullptr ? highlighted->GetHoveredNode() : nullptr;
}

void CSoundList::UpdateHeights(const L_Terrain& terrain)
{
	for (L_PointerList::Node* item = GetAllItems().GetHead(); item != nullptr; item = item->next)
	{
		CSoundItem* sound = SoundOf(item);
		for (SoundNode& node : sound->GetNodes())
			node.position.z = terrain.GetHeightAt(node.position.x, node.position.y);
		// A one-node sound stands where its node does, so its own z has to follow.
		if (sound->GetNodeCount() == 1)
		{
			L_Vector position;
			sound->GetPosition(position);
			position.z = sound->GetNodes()[0].position.z;
			sound->SetPosition(position);
		}
	}
}

void CSoundList::BuildFromWorld(World& world, CItemBuildContext& context)
{
	m_iconless = 0;
	if (world.Sounds.GetCount() == 0)
	{
		// The world's sound arrays are released on both ways out, since the items hold everything
		// from here on.
		world.FreeSounds();
		return;
	}
	CModelList* models = GetOwner() != nullptr ? &GetOwner()->GetModelList() : nullptr;
	uint32_t nameless = 0;
	// The nodes of sound i follow those of the sounds before it; the reader checked that the
	// counts add up, and the walk stays within the node array all the same.
	uint32_t nextNode = 0;
	for (const SoundRecord& record : world.Sounds)
	{
		auto* sound = new CSoundItem();
		sound->SetEvent(record.SoundIndex);
		sound->SetReserved(record.Reserved);
		sound->SetMinimumRange(record.MinRange);
		sound->SetMaximumRange(record.MaxRange);
		sound->SetHeightOffset(record.HeightOffset);
		sound->SetVolume(record.Volume);
		sound->SetVisible(1);
		if (record.HeightOffset > 0.0f)
			sound->SetAbsoluteHeight(0);
		// The sound takes its id before its nodes take theirs from the same counter. Node ids
		// therefore rise in stored order, and AddNode, which sorts by id, keeps the path as saved.
		sound->SetId(context.NewItemId());
		for (uint32_t n = 0; n < record.NodeCount && nextNode < world.SoundNodes.GetCount(); ++n)
			sound->AddNode(world.SoundNodes[nextNode++].Position, context.NewItemId());
		// The stored position already includes the height, so just the field is set; SetNodeHeight
		// would raise the node a second time.
		if (sound->GetNodeCount() == 1)
			sound->GetNodes()[0].heightAboveGround = record.HeightOffset;
		// A sound without its icon is still a sound of the level: it is kept, so the save
		// does not lose it or the sounds after it.
		L_String name;
		// Tested after the nodes are taken: a sound that is left out has still moved nextNode past
		// its own, and the next sound starts at the right one.
		if (!CItemBuildContext::ResolveName(world, record.NameIndex, name))
		{
			++nameless;
			delete sound;
			continue;
		}
		// Set beforehand because CreateModel stores the id just on success, and a sound kept
		// without its icon needs it too.
		sound->SetModelId(CSoundItem::IconModelId);
		if (!sound->CreateModel(CSoundItem::IconModelId, models))
			++m_iconless;
		context.RegisterLoadedName(name);
		sound->SetName(name);
		InsertItemById(sound, GetAllItems(), true);
		sound->RestartSound();
	}
	world.FreeSounds();
	// One message for each kind of trouble with its total, not one for each sound.
	for (const auto& [count, text] : {std::pair{m_iconless, SoundsWithoutIcon}, std::pair{nameless, SoundsWithoutName}})
		if (count > 0)
		{
			const std::string message = std::to_string(count) + text;
			PresentMessage(L_String(message.c_str()).GetText(), EditorMessageCaption, MB_OK);
		}
}

void CSoundList::AddNames(CNameList& names) const
{
	for (L_PointerList::Node* item = GetAllItems().GetHead(); item != nullptr; item = item->next)
	{
		L_String name;
		SoundOf(item)->GetName(name);
		names.Add(name);
	}
}

void CSoundList::Gather(World& world, const L_SortedStringTable& table) const
{
	// The node array is allocated in one piece, so its size is added up in a first pass.
	uint32_t nodeCount = 0;
	for (L_PointerList::Node* item = GetAllItems().GetHead(); item != nullptr; item = item->next)
		nodeCount += SoundOf(item)->GetNodeCount();
	world.Sounds.Allocate(GetAllItems().GetCount());
	world.SoundNodes.Allocate(nodeCount);
	uint32_t index = 0;
	uint32_t nextNode = 0;
	for (L_PointerList::Node* item = GetAllItems().GetHead(); item != nullptr; item = item->next, ++index)
	{
		const CSoundItem& sound = *SoundOf(item);
		SoundRecord& record = world.Sounds[index];
		L_String name;
		sound.GetName(name);
		record.NameIndex = NameIndexIn(table, name);
		record.NodeCount = sound.GetNodeCount();
		record.SoundIndex = sound.GetEvent();
		record.Reserved = sound.GetReserved();
		record.Volume = sound.GetVolume();
		record.MinRange = sound.GetMinimumRange();
		record.MaxRange = sound.GetMaximumRange();
		record.HeightOffset = sound.GetHeightOffset();
		// Nodes are written in id order and without their ids, so their sequence is what keeps the
		// path. Sounds with 1, 3 and 2 nodes fill six entries, the third starting at index 4. This
		// walk must visit the sounds in the same order as the records.
		for (const SoundNode& node : sound.GetNodes())
			world.SoundNodes[nextNode++].Position = node.position;
	}
}
