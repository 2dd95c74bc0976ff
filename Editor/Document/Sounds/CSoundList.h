// The document's placed sounds: creates and deletes them, keeps their selection node by node,
// and carries them to and from the world's sound records. The selected list holds every sound
// with a selected node; the highlighted sound is the one whose node the cursor is over.
#pragma once

#include "CCarriedKind.h"
#include "CPlaceableList.h"
#include "CSoundItem.h"
#include "ItemListById.h"

#include <cstdint>
#include <vector>

class CPropertiesBarHook;
struct L_ScreenRect;

class CSoundList : public CPlaceableList, public CCarriedKind
{
public:
	static constexpr uint32_t MaximumSounds = 32;

	CWorldItem* CreateItem() override { return new CSoundItem(); }
	void DeleteItem(CWorldItem* item) override;

	// A new sound of the event with the id, named "<event's Name> n" and filed by id; null,
	// after the message "Sorry, the model did not load.", when its icon does not load.
	CSoundItem* CreateSound(int32_t event, uint32_t id);
	// Files a sound that an undo brings back (its name registered already).
	void RestoreSound(CSoundItem* sound) { InsertItemById(sound, GetAllItems(), true); }
	// Gives the name back, takes the sound out of the lists and deletes it.
	void DeleteSound(CSoundItem* sound);
	// Stops and deletes every sound; empties the visible and selected lists.
	void DeleteAllSounds();
	CSoundItem* FindSound(uint32_t id) const { return static_cast<CSoundItem*>(FindItem(id)); }
	CSoundItem* GetLastCreated() const { return m_lastCreated; }
	std::vector<CSoundItem*> CollectSounds() const; // every sound, by id
	uint32_t GetSoundCount() const { return GetAllItems().GetCount(); }

	// Selection by node.
	bool PickNode(SoundNode* node, bool shift, bool ctrl);
	void SelectNodesInRect(const L_ScreenRect& rectangle, bool shift, bool ctrl);
	void SelectSoundById(uint32_t id);
	void DeselectAll();
	void AddToSelection(CSoundItem* sound) { SelectItem(sound); }
	SoundNode* GetHoveredNode() const; // of the highlighted sound
	CSoundItem* GetHighlightedSound() const { return static_cast<CSoundItem*>(GetHighlightedItem()); }
	// The sound the cursor is over, as a hit test found it (the panel and tests; the view's
	// tool asks UpdateHighlight).
	void HighlightSound(CSoundItem* sound) { SetHighlightedItem(sound); }
	CSoundItem* GetSoundOfNode(const SoundNode* node) const;

	// The event the sound panel chose for placing; -1 none.
	int32_t GetCurrentEvent() const { return m_currentEvent; }
	void SetCurrentEvent(int32_t event) { m_currentEvent = event; }

	// Every node stands on the terrain again.
	void UpdateHeights(const L_Terrain& terrain);

	// The shell's Properties bar, told when the selection changes; null: none.
	void SetPropertiesBarHook(CPropertiesBarHook* hook) { m_propertiesBar = hook; }
	void RefreshPropertiesBar();

	// CCarriedKind. A sound whose icon does not load is kept without it; the count of such
	// sounds is warned about once.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { DeleteAllSounds(); }
	void DropToTerrain(const L_Terrain& terrain) override { UpdateHeights(terrain); }
	uint32_t GetIconlessCount() const { return m_iconless; } // of the last build

private:
	void EndPropertyEdit();

	CSoundItem* m_lastCreated = nullptr;
	CPropertiesBarHook* m_propertiesBar = nullptr;
	uint32_t m_iconless = 0;
	int32_t m_currentEvent = -1;
};
