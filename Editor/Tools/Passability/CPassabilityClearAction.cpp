/*
 * Fills a layer's allow mask with ones or its force-open mask with zeros, and puts the earlier
 * bits back on undo. Capture must supply the document and layer first; Do and Undo then look the
 * mask up afresh through FindMask, and each refreshes the layers and marks the document modified
 * once the bits are written.
 */
#include "CPassabilityClearAction.h"

#include "CWedDoc.h"
#include "L_Terrain.h"

CPassabilityClearAction::CPassabilityClearAction(const char* name, bool allowMask) : m_allowMask(allowMask)
{
	SetName(L_String(name));
	SetCategory(Category);
}

void CPassabilityClearAction::Capture(CWedDoc& document, int32_t layer)
{
	SetDocument(&document);
	m_layer = layer;
}

L_BitArray* CPassabilityClearAction::FindMask() const
{
	CWedDoc* document = GetDocument();
	const L_Terrain* terrain = document != nullptr ? document->GetWorld().GetTerrain() : nullptr;
	if (terrain == nullptr || !terrain->IsCreated() || m_layer < 0)
		return nullptr;
	World& world = document->GetWorld();
	return m_allowMask ? world.GetLayerAllowMask(uint32_t(m_layer)) : world.GetLayerForceOpenMask(uint32_t(m_layer));
}

void CPassabilityClearAction::Refresh() const
{
	CWedDoc& document = *GetDocument();
	document.RefreshPassabilityLayers();
	document.RefreshPassabilityLayer(document.GetShownPassabilityLayer());
	document.SetModifiedFlag(true);
}

bool CPassabilityClearAction::Do()
{
	L_BitArray* mask = FindMask();
	if (mask == nullptr)
		return false;
	// The copy has to come before the fill; a redo takes it again from the mask as it then stands.
	m_saved = *mask;
	if (m_allowMask)
		mask->SetAll();
	else
		mask->ClearAll();
	Refresh();
	DoChildren();
	return true;
}

bool CPassabilityClearAction::Undo()
{
	UndoChildren();
	L_BitArray* mask = FindMask();
	if (mask == nullptr)
		return false;
	*mask = m_saved;
	Refresh();
	return true;
}
