// The placed effects of the catalogue (kind 3) with the effect types of the "Effects" table:
// creates and deletes effect items together with their instances in the document's effect
// system, keeps the effect about to be placed (the preview, which runs in the view's effect
// system), checks a proposed placement and selects with a rubber band. Loading the list also
// installs the ground queries through which every effect's particles meet the terrain and the
// lakes.
#pragma once

#include "CEffectItem.h"
#include "CEffectTypeTable.h"
#include "CPlaceableList.h"

#include <cstdint>

class CItemSelection;
class L_EffectSystem;
class L_ResourceDatabase;
struct L_ScreenRect;

class CEffectTypeList : public CPlaceableList
{
public:
	// Placed effects stand at least this far apart.
	static constexpr float MinimumSpacing = 2.0f;
	// The id of the effect about to be placed.
	static constexpr uint32_t PreviewId = 0xFFFFFFFEu;

	CEffectTypeList(); // the type table reads the process-wide database
	explicit CEffectTypeList(L_ResourceDatabase& database);
	~CEffectTypeList() override;

	// Life cycle. Load reads the type table and, when that succeeds, installs the particles'
	// ground queries; Shutdown is false when the list was not loaded.
	bool Load(ItemHost* document);
	bool Shutdown();
	// Destroys every instance and the preview with the items.
	void DeleteAllItems();

	// Items. The item list's plain CreateItem makes nothing: an effect needs its type.
	CWorldItem* CreateItem() override { return nullptr; }
	// A new effect of the type (null past the records), named "<type> n" with the lowest free
	// n, filed by id; its instance starts at the first SetPosition.
	CEffectItem* CreateItem(int32_t typeIndex, uint32_t id);
	void DeleteItem(CWorldItem* item) override;

	// The effect about to be placed; -1, an index without a record or a definition that does
	// not load leaves none and gives false.
	bool SetPreview(int32_t typeIndex);
	CEffectItem* GetPreview() const { return m_preview; }
	// The view's effect system, where the preview runs (the document's when none is set).
	void SetPreviewEffectSystem(L_EffectSystem* system) { m_previewSystem = system; }
	L_EffectSystem* GetPreviewEffectSystem() const;
	// Destroys the preview's instance and deletes it; nothing without one. The catalogue
	// calls it when it switches to another kind.
	void DeletePreview();

	// Placement: false for an effect nearer than MinimumSpacing to a visible effect of
	// another id; true for items of other kinds.
	bool CheckPlacement(const CWorldItem& item) const;
	// Selects the visible, unlocked effects whose sphere meets the rectangle's clip volume;
	// without add the others are deselected.
	void SelectInVolume(const L_ScreenRect& rectangle, bool add);
	// Where the rubber band files its selection (the catalogue's); null: this list's own.
	void SetSelection(CItemSelection* selection) { m_selection = selection; }

	// Types.
	uint32_t GetTypeCount() const { return m_types.GetCount(); }
	const CEffectType* GetType(uint32_t typeIndex) const { return m_types.GetRecord(typeIndex); }
	const CEffectTypeTable& GetTypeTable() const { return m_types; }

	// A new instance of the definition in the system, or null (nothing held). It holds a
	// definition reference, which goes back with the instance when the list deletes the item.
	static L_PointerListNode* CreateInstance(L_EffectSystem& system, int32_t typeIndex);

private:
	// The instance back to its system and the definition reference with it.
	static void DestroyInstance(L_EffectSystem& system, CEffectItem& item);

	CEffectItem* m_preview = nullptr; // owned
	L_EffectSystem* m_previewSystem = nullptr; // the view's
	L_EffectSystem* m_previewInstanceSystem = nullptr; // where the preview's instance runs
	bool m_boundQueries = false; // the particles' queries read this list's document
	CItemSelection* m_selection = nullptr;
	CEffectTypeTable m_types;
};
