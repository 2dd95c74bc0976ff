/*
 * Manages the point lights of a world and the sun's CGlobalIllumination, from loading through
 * editing to saving. BuildFromWorld turns world records into items and frees the point light
 * records; Gather writes the items and the sun back. Each item is paired with an engine light by
 * handle, made in AttachEngineLight and released before the item is deleted. Changes to the set of
 * lights are followed by a sort of the light manager. Init makes the global light, and many
 * methods check for it because they may run without one.
 */
#include "CLightList.h"

#include "CModelList.h"
#include "CNameList.h"
#include "CPropertiesBarHook.h"
#include "DocumentStrings.h"
#include "ItemHost.h"
#include "ItemListById.h"
#include "L_Light.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "World.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace
{
constexpr const char* LightsWithoutIcon = " point lights whose icon did not load were kept without it.";
constexpr const char* LightsWithoutName = " point lights without a name were left out.";
constexpr float DefaultSunBlue = 0.83529f;
// Given to each sun key on load, in place of the record's own KeyFlag.
constexpr uint8_t SunKeyPriority = 100;

// The cast is unchecked, so nothing but CLightItem objects may be put into this list.
CLightItem* LightOf(const L_PointerList::Node* node)
{
	return static_cast<CLightItem*>(ItemOfNode(node));
}

// Alpha is scaled along with the colour, and nothing is clamped here, so an intensity above 1 is
// passed on.
L_ColorFloat Scaled(L_Color color, float factor)
{
	const L_ColorFloat c(color);
	return L_ColorFloat(c.r * factor, c.g * factor, c.b * factor, c.a * factor);
}

// The counterpart of RecordOf: a field added to one must be added to the other, or it is lost
// between save and load. Radius holds the range and KeyFlag the priority. The second colour and
// the changed flag have no place in the record and take their defaults.
CLightKeyframe KeyOf(const LightKeyframeRecord& record)
{
	CLightKeyframe key;
	key.time = record.Time;
	key.diffuseColor = record.DiffuseColor;
	key.intensity = record.Intensity;
	key.range = record.Radius;
	key.enabled = record.Enabled;
	key.constantAttenuation = record.ConstantAttenuation;
	key.linearAttenuation = record.LinearAttenuation;
	key.quadraticAttenuation = record.QuadraticAttenuation;
	key.priority = record.KeyFlag;
	return key;
}

LightKeyframeRecord RecordOf(const CLightKeyframe& key)
{
	LightKeyframeRecord record;
	record.Time = key.time;
	record.DiffuseColor = key.diffuseColor;
	record.Intensity = key.intensity;
	record.Radius = key.range;
	record.Enabled = key.enabled;
	record.ConstantAttenuation = key.constantAttenuation;
	record.LinearAttenuation = key.linearAttenuation;
	record.QuadraticAttenuation = key.quadraticAttenuation;
	record.KeyFlag = key.priority;
	return record;
}

// The keys go back latest first, as the world file has always stored them.
void GatherKeys(const CLightItem& light, L_ValueList<LightKeyframeRecord>& records)
{
	// The record may already hold keys, and pushing onto them would mix old and new.
	records.Clear();
	for (const auto& key : light.GetKeyframes())
		records.PushFront(RecordOf(*key));
}
}

CLightList::CLightList() = default;

// The body runs before the members are destroyed, so m_global is still there for DeleteAllLights
// to use.
CLightList::~CLightList()
{
	DeleteAllLights();
}

bool CLightList::Init(ItemHost* owner)
{
	CPlaceableList::Init(owner);
	m_global = std::make_unique<CGlobalIllumination>();
	m_global->Setup(owner, true);
	// The comparator is set before the first sort, so that the sort already uses it.
	L_LightManager::SetLightComparator(&CLightList::CompareLights);
	L_LightManager::SortLights(true);
	return true;
}

void CLightList::DeleteItem(CWorldItem* item)
{
	auto* light = static_cast<CLightItem*>(item);
	// The item's destructor leaves the engine light alone, so it is released here, while its
	// handle can still be read.
	L_LightManager::ReleaseLight(light->GetEngineLight());
	light->SetEngineLight(nullptr);
	delete light;
}

// Keys are compared rather than subtracted because they reach up to the sun's 0xFFFFFFFF: that
// minus 0, taken as an int, would be -1 and put the sun first.
int CLightList::CompareLights(const L_Light* a, const L_Light* b)
{
	if (a->sortKey == b->sortKey)
		return 0;
	return a->sortKey > b->sortKey ? 1 : -1;
}

// Sets colour and falloff but not whether the light is on, which UpdateEnabledLights and
// UpdateVisibleLights decide. The colour is the blended key colour multiplied by the blended
// intensity.
void CLightList::ApplyLightAt(const CLightItem& light, float t)
{
	L_Light* engine = L_LightManager::GetLight(light.GetEngineLight());
	if (engine == nullptr)
		return;
	engine->SetDiffuseColor(Scaled(light.GetColorAt(t), light.GetIntensityAt(t)));
	engine->SetRange(light.GetRangeAt(t));
	engine->SetConstantAttenuation(light.GetConstantAttenuationAt(t));
	engine->SetLinearAttenuation(light.GetLinearAttenuationAt(t));
	engine->SetQuadraticAttenuation(light.GetQuadraticAttenuationAt(t));
}

// The light needs its id and keys before this call, since the sort key and the first values come
// from them. It must not hold an engine light yet, because the handle is overwritten without being
// released.
void CLightList::AttachEngineLight(CLightItem& light)
{
	HLLIGHT handle = L_LightManager::CreateLight(D3DLIGHT_POINT);
	light.SetEngineLight(handle);
	L_Light* engine = L_LightManager::GetLight(handle);
	if (engine == nullptr)
		return;
	// The device takes the first enabled lights in key order, so more lights than it has slots
	// must sort the same however often undo and redo gave a light a new engine light: by id,
	// which both keep.
	engine->sortKey = light.GetId();
	const float t = m_global != nullptr ? m_global->GetTimeOfDay() : 0.0f;
	// This is the nearest key's plain colour, neither blended nor scaled by intensity;
	// ApplyLightAt replaces it when a time is applied.
	if (const CLightKeyframe* key = light.GetKeyframeAt(t))
		engine->SetDiffuseColor(key->diffuseColor);
	engine->SetConstantAttenuation(light.GetConstantAttenuationAt(t));
	engine->SetLinearAttenuation(light.GetLinearAttenuationAt(t));
	engine->SetQuadraticAttenuation(light.GetQuadraticAttenuationAt(t));
	engine->SetRange(light.GetRangeAt(t));
	engine->SetAmbientColor(L_Color::Black);
	L_Vector position;
	light.GetPosition(position);
	engine->SetPosition(position);
}

CLightItem* CLightList::CreateLight(uint32_t id)
{
	auto* light = new CLightItem();
	light->SetId(id);
	CModelList* models = GetOwner() != nullptr ? &GetOwner()->GetModelList() : nullptr;
	// This also fails without an owner, as there is then no model list. No engine light exists
	// yet, so deleting the item is enough.
	if (!light->CreateModel(CLightItem::IconModelId, models))
	{
		delete light;
		PresentMessage(GetDocumentString(StringModelDidNotLoad), EditorMessageCaption, MB_OK);
		return nullptr;
	}
	AttachEngineLight(*light);
	FileNewItem(light, L_String("Point Light"));
	m_lastCreated = light;
	L_LightManager::SortLights(true);
	return light;
}

void CLightList::RestoreLight(CLightItem* light)
{
	// A light that kept its engine light is put back with it; making another would lose the first
	// handle.
	if (light->GetEngineLight() == nullptr)
		AttachEngineLight(*light);
	InsertItemById(light, GetAllItems(), true);
	L_LightManager::SortLights(true);
}

void CLightList::DeleteLight(CLightItem* light)
{
	// If the list does not give the light back, it is not deleted.
	if (TakeBackItem(light) == nullptr)
		return;
	// Cleared before the light is deleted, so that the pointer does not dangle.
	if (m_lastCreated == light)
		m_lastCreated = nullptr;
	DeleteItem(light);
	L_LightManager::SortLights(true);
}

void CLightList::DeleteAllLights()
{
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
	{
		L_LightManager::ReleaseLight(LightOf(node)->GetEngineLight());
		// With the handle cleared, an engine light released here cannot be released a second time
		// through its item.
		LightOf(node)->SetEngineLight(nullptr);
	}
	DeleteAllItems();
	m_lastCreated = nullptr;
	m_sunChosen = false;
	L_LightManager::SuspendLights();
	L_LightManager::RestoreLights();
	// The sun itself stays, along with its sunrise, sunset and ambient values; its keys go back to
	// a single white one.
	if (m_global != nullptr)
		m_global->ClearKeyframes();
	L_LightManager::SortLights(true);
}

std::vector<CLightItem*> CLightList::CollectLights() const
{
	std::vector<CLightItem*> lights;
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		lights.push_back(LightOf(node));
	return lights;
}

std::vector<CLightItem*> CLightList::CollectSelectedLights() const
{
	std::vector<CLightItem*> lights;
	for (L_PointerList::Node* node = GetSelectedItems().GetHead(); node != nullptr; node = node->next)
		lights.push_back(LightOf(node));
	return lights;
}

// Moves the sun's clock and leaves the point lights as they are; ApplyTimeOfDay sets those.
void CLightList::SetTimeOfDay(float t)
{
	if (m_global != nullptr)
		m_global->SetTimeOfDay(t, true);
}

void CLightList::LinkTerrain(const L_Terrain* terrain)
{
	if (m_global == nullptr)
		return;
	const bool created = terrain != nullptr && terrain->IsCreated();
	m_global->SetTerrainExtent(created ? terrain->GetWorldWidth() : 0.0f, created ? terrain->GetWorldHeight() : 0.0f);
	// The time does not change, but applying it again places the sun for the new extent.
	m_global->SetTimeOfDay(m_global->GetTimeOfDay(), true);
	ApplyTimeOfDay(m_global->GetTimeOfDay());
}

void CLightList::ApplyTimeOfDay(float t)
{
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		ApplyLightAt(*LightOf(node), t);
}

// Turns lights on by the keys' on flags at the current time. The order matters: the flags are set
// first, then the lights are sorted, and then the enabled ones are activated in that order.
void CLightList::UpdateEnabledLights()
{
	L_LightManager::DeactivateAllLights();
	const float t = m_global != nullptr ? m_global->GetTimeOfDay() : 0.0f;
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		if (L_Light* engine = L_LightManager::GetLight(LightOf(node)->GetEngineLight()))
			engine->enabled = LightOf(node)->GetEnabledAt(t);
	L_LightManager::SortLightsBy(&CLightList::CompareLights, true);
	L_LightManager::ActivateEnabledLights();
}

// The on flags of the keys play no part here: CLightItem::UpdateVisibility switches the engine
// light by the view alone.
void CLightList::UpdateVisibleLights()
{
	L_LightManager::DeactivateAllLights();
	UpdateVisibleItems();
}

void CLightList::EndPropertyEdit()
{
	if (m_propertiesBar != nullptr)
		m_propertiesBar->EndInPlaceEdit();
}

CLightItem* CLightList::GetChosenSun() const
{
	// Any selected light takes precedence: the sun counts as chosen while the selection is empty.
	return m_sunChosen && m_global != nullptr && GetSelectedItems().IsEmpty() ? m_global->GetKeyHolder() : nullptr;
}

void CLightList::RefreshPropertiesBar()
{
	if (m_propertiesBar == nullptr)
		return;
	// The sun is not in the item lists, so it is shown through a list of its own that lasts for
	// this call.
	L_PointerList sun;
	if (CLightItem* chosen = GetChosenSun())
		sun.PushBack(chosen);
	m_propertiesBar->ShowSelection(sun.IsEmpty() ? GetSelectedItems() : sun, SelectionOwner::Lights);
}

bool CLightList::PickLight(const L_Vector& origin, const L_Vector& direction, bool add, bool toggle)
{
	// The edit ends before the selection changes, while the bar still shows the item being edited.
	EndPropertyEdit();
	// The sun is dropped as the choice even when the ray hits no light.
	m_sunChosen = false;
	const bool hit = PickItem(origin, direction, add, toggle);
	RefreshPropertiesBar();
	return hit;
}

void CLightList::SelectInRect(const L_ScreenRect& rectangle)
{
	m_sunChosen = false;
	SelectInVolume(rectangle);
	RefreshPropertiesBar();
}

void CLightList::SelectNone()
{
	EndPropertyEdit();
	m_sunChosen = false;
	ClearSelection();
	RefreshPropertiesBar();
}

// Needs m_global, which the caller checks.
void CLightList::BuildGlobalLight(World& world)
{
	CGlobalIllumination& global = *m_global;
	global.SetSunrise(world.SunriseTime);
	global.SetSunset(world.SunsetTime);
	global.SetDayLength(world.DayLength);
	global.SetFlag(world.GlobalLightFlag);
	global.SetShadowLength(world.ShadowLength);
	global.SetColor(world.AmbientColor);
	global.SetIntensity(world.Intensity);
	CLightItem& sun = *global.GetKeyHolder();
	// Keys from the constructor or an earlier world would otherwise blend with the loaded ones.
	sun.DeleteKeyframes();
	for (auto* node = world.GlobalLightKeyframes.GetHead(); node != nullptr; node = node->next)
	{
		CLightKeyframe key;
		// Only time, colour and intensity are read for the sun; its range, falloff and on flag
		// keep the key defaults.
		key.time = node->element.Time;
		key.diffuseColor = node->element.DiffuseColor;
		key.intensity = node->element.Intensity;
		key.priority = SunKeyPriority;
		sun.AddKeyframeFront(key);
	}
	sun.SortKeyframes();
	// A world without sun keys gets one warm white key, which holds for the whole day.
	if (sun.GetKeyframeCount() == 0)
	{
		const L_Color warm(1.0f, 1.0f, DefaultSunBlue, 1.0f);
		sun.SetKeyframe(warm, warm, 0.0f);
	}
	// This comes last because applying the time takes the sun's colour from the keys and its place
	// from sunrise and sunset.
	global.SetTimeOfDay(world.InitialTime, true);
}

void CLightList::BuildFromWorld(World& world, CItemBuildContext& context)
{
	// Starts again for each world, so the message below counts this load alone.
	m_iconless = 0;
	if (m_global != nullptr)
		BuildGlobalLight(world);
	if (world.PointLights.GetCount() == 0)
	{
		world.FreePointLights();
		return;
	}
	CModelList* models = GetOwner() != nullptr ? &GetOwner()->GetModelList() : nullptr;
	uint32_t nameless = 0;
	for (const PointLightRecord& record : world.PointLights)
	{
		L_String name;
		if (!CItemBuildContext::ResolveName(world, record.NameIndex, name))
		{
			// The record is skipped before an item is made, so there is nothing to clean up, and
			// it will be absent from the next save.
			++nameless;
			continue;
		}
		auto* light = new CLightItem();
		// Removes the white midnight key of the constructor, which would otherwise blend into the
		// record's keys.
		light->DeleteKeyframes();
		for (auto* node = record.Keyframes.GetHead(); node != nullptr; node = node->next)
			light->AddKeyframeFront(KeyOf(node->element));
		// Records hold the latest key first, so adding at the front already gives ascending order;
		// the sort covers records stored in another order.
		light->SortKeyframes();
		// A light without its icon is still a light of the level: the save must not lose it.
		light->SetModelId(CLightItem::IconModelId);
		// On failure CreateModel leaves the model id alone, so the id set above remains.
		if (!light->CreateModel(CLightItem::IconModelId, models))
			++m_iconless;
		context.RegisterLoadedName(name);
		light->SetName(name);
		light->SetId(context.NewItemId());
		light->SetVisible(1);
		light->SetHeightOffset(record.HeightOffset);
		L_Vector position = record.Position;
		// The record's z includes the height offset, which the item keeps separately: z 12 with an
		// offset of 2 becomes 10.
		position.z -= record.HeightOffset;
		AttachEngineLight(*light);
		// Set after the engine light is attached, so that SetPosition moves it too.
		light->SetPosition(position);
		InsertItemById(light, GetAllItems(), true);
	}
	world.FreePointLights();
	L_LightManager::SortLights(true);
	// One message for each kind of problem, shown when its count is above zero.
	for (const auto& [count, text] : {std::pair{m_iconless, LightsWithoutIcon}, std::pair{nameless, LightsWithoutName}})
		if (count > 0)
		{
			const std::string message = std::to_string(count) + text;
			PresentMessage(L_String(message.c_str()).GetText(), EditorMessageCaption, MB_OK);
		}
}

void CLightList::AddNames(CNameList& names) const
{
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
	{
		L_String name;
		LightOf(node)->GetName(name);
		names.Add(name);
	}
}

void CLightList::Gather(World& world, const L_SortedStringTable& table) const
{
	// One record per light: the index below advances with the list and must not pass this count.
	world.PointLights.Allocate(GetAllItems().GetCount());
	uint32_t index = 0;
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next, ++index)
	{
		const CLightItem& light = *LightOf(node);
		PointLightRecord& record = world.PointLights[index];
		L_String name;
		light.GetName(name);
		// The table must already contain the light's name; AddNames supplies the names of this
		// list.
		record.NameIndex = NameIndexIn(table, name);
		light.GetPosition(record.Position);
		record.HeightOffset = light.GetHeightOffset();
		GatherKeys(light, record.Keyframes);
	}
	// Without a global light, the world's sun and ambient fields are left as they were.
	if (m_global == nullptr)
		return;
	const CGlobalIllumination& global = *m_global;
	world.SunriseTime = global.GetSunrise();
	world.SunsetTime = global.GetSunset();
	world.DayLength = global.GetDayLength();
	// The time the editor currently shows becomes the world's starting time, which
	// BuildGlobalLight reads back.
	world.InitialTime = global.GetTimeOfDay();
	world.GlobalLightFlag = global.GetFlag();
	world.ShadowLength = global.GetShadowLength();
	world.AmbientColor = global.GetColor();
	world.Intensity = global.GetIntensity();
	GatherKeys(*global.GetKeyHolder(), world.GlobalLightKeyframes);
}

// Applies to every light in the list, whether selected or not.
void CLightList::DropToTerrain(const L_Terrain& terrain)
{
	for (L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		SeatOnGround(*LightOf(node), terrain);
}
