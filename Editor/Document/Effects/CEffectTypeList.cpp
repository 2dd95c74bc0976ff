/*
 * Ties each effect item to an engine instance and to the counted definition behind it.
 * CreateInstance and DestroyInstance are the matching pair that both placed items and the preview
 * go through, so a reference taken is given back once. Load has to come before items are made,
 * because CreateItem needs the owning document and the type records. Shutdown gives everything
 * back while the owner can still be asked for its effect system.
 */
#include "CEffectTypeList.h"

#include "CItemSelection.h"
#include "EffectCaches.h"
#include "ItemHost.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_Frustum.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "ParticleWorldQueries.h"
#include "PlatformTime.h"

CEffectTypeList::CEffectTypeList() : CEffectTypeList(GetResourceDatabase())
{
}

CEffectTypeList::CEffectTypeList(L_ResourceDatabase& database) : m_types(database)
{
}

CEffectTypeList::~CEffectTypeList()
{
	// The base destructor would delete the items without giving their instances back.
	if (!Shutdown())
		DeleteAllItems();
}

bool CEffectTypeList::Load(ItemHost* document)
{
	Init(document);
	DeletePreview();
	if (!m_types.ReadTypeTable())
		return false;
	// The lake manager answers with the depth function the document gave it.
	InstallParticleWorldQueries(document, L_LakeManager::GetWaterDepth);
	// Set only once the queries are bound, so that Shutdown leaves alone a binding this list did
	// not make.
	m_boundQueries = true;
	return true;
}

bool CEffectTypeList::Shutdown()
{
	if (!IsInitialised())
		return false;
	// The types can go before the items: DestroyInstance takes the definition from the instance,
	// not from the type table.
	m_types.Free();
	DeleteAllItems();
	// The queries stay installed; they must not read a document that is going away.
	if (m_boundQueries)
		UnbindParticleWorldDocument(GetOwner());
	m_boundQueries = false;
	// Last, because both the item deletion and the unbinding above ask for the owner.
	CPlaceableList::Shutdown();
	return true;
}

void CEffectTypeList::DeleteAllItems()
{
	// Only the instances go in this loop. The items and their nodes stay until the base call
	// below, so node->next remains valid.
	if (ItemHost* document = GetOwner())
		for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
			DestroyInstance(document->GetEffectSystem(), *static_cast<CEffectItem*>(ItemOfNode(node)));
	DeletePreview();
	CPlaceableList::DeleteAllItems();
}

L_PointerListNode* CEffectTypeList::CreateInstance(L_EffectSystem& system, int32_t typeIndex)
{
	// From here a definition reference is held; it is released again below if the system makes no
	// instance.
	L_PointerListNode* definition = AcquireEffectDefinition(uint32_t(typeIndex));
	if (definition == nullptr)
		return nullptr;
	L_PointerListNode* instance = system.CreateInstance(definition, false);
	if (instance == nullptr)
		ReleaseEffectDefinitionNode(definition);
	return instance;
}

void CEffectTypeList::DestroyInstance(L_EffectSystem& system, CEffectItem& item)
{
	L_EffectInstance* instance = item.GetInstance();
	if (instance == nullptr)
		return;
	// The instance forgets its definition when it goes back; the reference is the item's.
	L_PointerListNode* definition = instance->definitionNode;
	system.DestroyInstance(item.GetInstanceHandle());
	ReleaseEffectDefinitionNode(definition);
	// With the handle cleared, a second call for the same item returns early and cannot release
	// the definition twice.
	item.SetInstance(nullptr);
}

CEffectItem* CEffectTypeList::CreateItem(int32_t typeIndex, uint32_t id)
{
	ItemHost* document = GetOwner();
	// A negative index fails here too: -1 becomes 4294967295, which lies past the records.
	const CEffectType* type = GetType(uint32_t(typeIndex));
	if (document == nullptr || type == nullptr)
		return nullptr;
	CEffectItem* item = new CEffectItem;
	// The id must be set before FileNewItem, which files the item by it.
	item->SetId(id);
	item->SetEffectTypeIndex(typeIndex);
	item->SetSecondTypeIndex(typeIndex);
	item->SetTypeIndex(typeIndex);
	item->SetKind(PlaceableEffect);
	// Not started here: the first SetPosition starts it where the item stands. An effect whose
	// definition does not load is still placed and keeps its values.
	item->SetInstance(CreateInstance(document->GetEffectSystem(), typeIndex));
	FileNewItem(item, type->name);
	return item;
}

void CEffectTypeList::DeleteItem(CWorldItem* item)
{
	ItemHost* document = GetOwner();
	// An item that TakeBackItem does not hand over is left undeleted.
	if (document == nullptr || TakeBackItem(item) == nullptr)
		return;
	DestroyInstance(document->GetEffectSystem(), *static_cast<CEffectItem*>(item));
	delete item;
}

L_EffectSystem* CEffectTypeList::GetPreviewEffectSystem() const
{
	if (m_previewSystem != nullptr)
		return m_previewSystem;
	return GetOwner() != nullptr ? &GetOwner()->GetEffectSystem() : nullptr;
}

void CEffectTypeList::DeletePreview()
{
	if (m_preview == nullptr)
		return;
	// The instance goes back to the system that made it, which may no longer be the one
	// GetPreviewEffectSystem returns if SetPreviewEffectSystem was called since.
	if (m_previewInstanceSystem != nullptr)
		DestroyInstance(*m_previewInstanceSystem, *m_preview);
	delete m_preview;
	m_preview = nullptr;
	m_previewInstanceSystem = nullptr;
}

bool CEffectTypeList::SetPreview(int32_t typeIndex)
{
	// The old preview goes even when the new index turns out to be unusable, so a false result
	// means there is no preview.
	DeletePreview();
	L_EffectSystem* system = GetPreviewEffectSystem();
	if (typeIndex == -1 || system == nullptr || GetType(uint32_t(typeIndex)) == nullptr)
		return false;
	L_PointerListNode* handle = CreateInstance(*system, typeIndex);
	if (handle == nullptr)
		return false;
	L_EffectInstance* instance = static_cast<L_EffectInstance*>(handle->value);
	instance->position = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	// Started at once, unlike a placed item's instance, which waits for its first SetPosition.
	instance->Start(GetTickCount());

	m_preview = new CEffectItem;
	m_preview->SetInstance(handle);
	m_preview->SetId(PreviewId);
	m_preview->SetVisible(1);
	m_preview->SetHighlighted(1);
	m_preview->SetEffectTypeIndex(typeIndex);
	m_preview->SetSecondTypeIndex(typeIndex);
	m_preview->SetTypeIndex(typeIndex);
	m_preview->SetKind(PlaceableEffect);
	m_previewInstanceSystem = system;
	return true;
}

bool CEffectTypeList::CheckPlacement(const CWorldItem& item) const
{
	if (item.GetKind() != PlaceableEffect)
		return true;
	L_Vector position;
	item.GetPosition(position);
	// Compared squared, which saves a square root: the limit is 4. Effects 1.5 apart along x give
	// 2.25 and are refused; exactly 2 apart gives 4, which is not below the limit and passes.
	const float limit = MinimumSpacing * MinimumSpacing;
	for (L_PointerList::Node* node = GetVisibleItems().GetHead(); node != nullptr; node = node->next)
	{
		const CWorldItem* other = ItemOfNode(node);
		L_Vector otherPosition;
		other->GetPosition(otherPosition);
		// Skipping the item's own id lets an already placed effect be checked without colliding
		// with itself.
		if (other->GetId() != item.GetId() && position.DistanceSquared(otherPosition) < limit)
			return false;
	}
	return true;
}

void CEffectTypeList::SelectInVolume(const L_ScreenRect& rectangle, bool add)
{
	SelectListInVolume(*this, m_selection, rectangle, add,
		[](const CWorldItem& item, const L_Frustum& volume)
		{
			L_Vector position;
			item.GetPosition(position);
			// Tests against the rectangle's volume, not the view, but with the same radius that
			// UpdateVisibility uses.
			return L_Frustum::IsSphereVisible(position, volume.planes, CEffectItem::VisibilityRadius);
		});
}
