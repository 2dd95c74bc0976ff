/*
 * Carries out and reverses the placing, moving, deleting and changing of point lights. Do edits
 * the light first and then runs the child actions, while Undo takes the children back first, so
 * the steps unwind in reverse order. Place and Move keep only an id and positions; Delete and
 * Change keep copies of a light, because they have values to bring back. The hints and the
 * Properties bar refresh come after the list or the light has changed, so whoever reads them finds
 * the new state.
 */
#include "LightActions.h"

#include "CLightList.h"
#include "CModelList.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "DocumentStrings.h"
#include "L_Light.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "UpdateHints.h"

// The observer is optional: a document without one is left as it is.
void RefreshLitMinimap(CWedDoc& document)
{
	if (DocumentObserver* observer = document.GetObserver())
		observer->RefreshMinimap();
}

CLightList& CLightAction::Lights() const
{
	return GetDocument()->GetPointLights();
}

void CLightAction::ApplyMidnightKey(const CLightItem& light)
{
	L_Light* engine = L_LightManager::GetLight(light.GetEngineLight());
	if (engine == nullptr || light.GetKeyframes().empty())
		return;
	const CLightKeyframe& key = *light.GetKeyframes().front();
	const L_ColorFloat color(key.diffuseColor);
	engine->SetDiffuseColor(L_ColorFloat(
		color.r * key.intensity, color.g * key.intensity, color.b * key.intensity, color.a * key.intensity));
	engine->SetRange(key.range);
	engine->SetConstantAttenuation(key.constantAttenuation);
	engine->SetLinearAttenuation(key.linearAttenuation);
	engine->SetQuadraticAttenuation(key.quadraticAttenuation);
}

// Place Light.

CPlaceLightAction::CPlaceLightAction(CWedDoc* document, UpdateHints* hints, const L_Vector& position)
	: CLightAction(document, hints, "Place Light"), m_position(position.x, position.y, position.z, 1.0f),
	  m_lightId(document->NewItemId())
{
}

// The id was taken in the constructor, so a redo creates the light under the same id and later
// actions in the history still find it.
bool CPlaceLightAction::Do()
{
	CLightItem* light = Lights().CreateLight(m_lightId);
	if (light == nullptr)
		return false;
	light->SetHeightOffset(HeightAboveGround);
	light->SetAbsoluteHeight(0);
	const L_Terrain* terrain = GetDocument()->GetWorld().GetTerrain();
	L_Vector ground = m_position;
	// Without a terrain the z of the given position stands in for the ground. The position setter
	// adds the height offset, so the offset is set beforehand: ground at 10 puts the light at 12.
	ground.z = terrain != nullptr ? terrain->GetHeightAt(m_position.x, m_position.y) : m_position.z;
	light->SetPosition(ground);
	Lights().SelectItem(light);
	Hint(LightHintFamily, HintLightPlaced);
	Lights().RefreshPropertiesBar();
	Touch();
	return DoChildren();
}

bool CPlaceLightAction::Undo()
{
	UndoChildren();
	CLightItem* light = Lights().FindLight(m_lightId);
	if (light == nullptr)
		return false;
	Lights().DeleteLight(light);
	Hint(LightHintFamily, HintLightDeleted);
	Lights().RefreshPropertiesBar();
	Touch();
	return true;
}

// Move Light.

CMoveLightAction::CMoveLightAction(CWedDoc* document, UpdateHints* hints, const CLightItem& light)
	: CLightAction(document, hints, "Move Light"), m_lightId(light.GetId())
{
	// The light has already been moved when the action is built, so its present position is the
	// "after" and its start position the "before".
	light.GetPosition(m_after);
	light.GetStartPosition(m_before);
}

// Both positions are full positions with the height included. For a light at z 12 with an offset
// of 2, 10 is handed to the setter, which makes it 12 again; an absolute light gets its z
// unchanged.
bool CMoveLightAction::MoveTo(const L_Vector& position) const
{
	CLightItem* light = Lights().FindLight(m_lightId);
	if (light == nullptr)
		return false;
	// The position setter adds the height offset back.
	L_Vector ground = position;
	if (!light->IsAbsoluteHeight())
		ground.z -= light->GetHeightOffset();
	light->SetPosition(ground);
	Touch();
	return true;
}

bool CMoveLightAction::Do()
{
	if (!MoveTo(m_after))
		return false;
	return DoChildren();
}

bool CMoveLightAction::Undo()
{
	UndoChildren();
	if (!MoveTo(m_before))
		return false;
	Hint(LightHintFamily, HintLightSelection);
	return true;
}

// Delete Light.

CDeleteLightAction::CDeleteLightAction(CWedDoc* document, UpdateHints* hints, const CLightItem& light)
	: CLightAction(document, hints, "Delete Light"), m_copy(std::make_unique<CLightItem>())
{
	// Do destroys the light itself, so the values for Undo have to be copied now.
	m_copy->CopyFrom(light);
}

bool CDeleteLightAction::Do()
{
	CLightItem* light = Lights().FindLight(m_copy->GetId());
	if (light == nullptr)
		return false;
	Lights().DeleteLight(light);
	Lights().RefreshPropertiesBar();
	Hint(LightDeleteHintFamily, HintLightDeleted);
	Touch();
	return DoChildren();
}

// Builds a fresh light from the copy and leaves the copy alone, so delete and undo can be
// repeated.
bool CDeleteLightAction::Undo()
{
	UndoChildren();
	auto* light = new CLightItem();
	light->CopyFrom(*m_copy);
	// The name is registered and the light handed to the list only after the model has loaded.
	// Until then the new light belongs to this method, which must delete it on failure.
	if (!light->CreateModel(CLightItem::IconModelId, &GetDocument()->GetModelList()))
	{
		delete light;
		PresentMessage(GetDocumentString(StringModelDidNotLoad), EditorMessageCaption, MB_OK);
		return false;
	}
	L_String name;
	light->GetName(name);
	GetDocument()->GetScriptNames().Add(name);
	light->SetSelected(0);
	Lights().RestoreLight(light);
	Lights().RefreshPropertiesBar();
	Hint(LightDeleteHintFamily, HintLightDeleted);
	Touch();
	return true;
}

// Change Light.

CChangeLightAction::CChangeLightAction(CWedDoc* document, UpdateHints* hints, const CLightItem& before,
	const CLightItem& after)
	: CLightAction(document, hints, "Change Light")
{
	m_before.CopyFrom(before);
	m_after.CopyFrom(after);
}

// Serves both directions: "replaced" supplies the name to take out of the registry, "applied" the
// values to write. The target's id comes from m_before either way.
bool CChangeLightAction::Apply(const CLightItem& replaced, const CLightItem& applied)
{
	CLightItem* target = m_before.GetId() == CWorldItem::NoId
		? Lights().GetGlobalIllumination().GetKeyHolder()
		: Lights().FindLight(m_before.GetId());
	if (target == nullptr)
		return false;
	// The copy carries no selection of its own: the target keeps the one it has.
	const bool selected = target->IsSelected();
	const bool highlighted = target->IsHighlighted();
	target->CopyFrom(applied);
	target->SetSelected(selected ? 1 : 0);
	target->SetHighlighted(highlighted ? 1 : 0);
	L_String oldName, newName;
	replaced.GetName(oldName);
	applied.GetName(newName);
	// The registry is touched only on a real rename. From "Lamp" to "Torch", Do removes "Lamp" and
	// adds "Torch"; Undo arrives with the copies swapped and does the opposite.
	if (!(oldName == newName))
	{
		GetDocument()->GetScriptNames().Remove(oldName);
		GetDocument()->GetScriptNames().Add(newName);
		target->SetName(newName);
	}
	// The engine light follows the light's place too.
	L_Vector position;
	target->GetPosition(position);
	if (L_Light* engine = L_LightManager::GetLight(target->GetEngineLight()))
		engine->SetPosition(position);
	ApplyMidnightKey(*target);
	// The time of day stays what it was; setting it again makes the sun follow its changed key.
	if (target->IsGlobal())
		Lights().GetGlobalIllumination().SetTimeOfDay(Lights().GetGlobalIllumination().GetTimeOfDay(), true);
	Hint(LightHintFamily, HintLightChanged);
	Touch();
	return true;
}

bool CChangeLightAction::Do()
{
	if (!Apply(m_before, m_after))
		return false;
	return DoChildren();
}

bool CChangeLightAction::Undo()
{
	UndoChildren();
	return Apply(m_after, m_before);
}
