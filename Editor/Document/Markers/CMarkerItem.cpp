/*
 * Holds a marker's type, property values and model instance, and draws them. Values are first
 * filled from the list's property definitions, then carried along by copies. The draw uses the
 * visibility flag that UpdateVisibility sets and the angle that AdvanceSpin steps, so both should
 * run before it in a frame. The model is owned by the marker alone, which is why a copy builds an
 * instance of its own.
 */
#include "CMarkerItem.h"

#include "CEditorSettings.h"
#include "CMarkerList.h"
#include "CModelList.h"
#include "ItemHost.h"
#include "L_Matrix.h"
#include "L_ModelInstance.h"
#include "L_Rasterizer.h"
#include "PlatformTime.h"

namespace
{
// The properties whose float is drawn as the marker's radius, in the order they are looked for.
constexpr const char16_t* RadiusKeys[] = {
	u"SCRIPTWAYPOINTPROPERTY_RADIUS",
	u"CREATURESPAWNPROPERTY_RADIUS",
	u"DEFENSIVEOBJECTIVEPROPERTY_RADIUS",
	u"WATERRIPPLEPROPERTY_RADIUS",
};

bool IsRadiusKey(const L_String& label)
{
	for (const char16_t* key : RadiusKeys)
		if (label == L_String(key))
			return true;
	return false;
}
}

CMarkerItem::CMarkerItem() = default;

CMarkerItem::~CMarkerItem() = default;

// The old model goes first, so a failed set-up leaves no instance rather than one of the wrong
// type. The model id is kept even then. The spin is not copied.
void CMarkerItem::CopyFrom(const CMarkerItem& other, CModelList* models)
{
	CopyItemData(other, *this);
	m_markerType = other.m_markerType;
	m_values = other.m_values;
	m_model.reset();
	m_modelId = other.m_modelId;
	CreateModel(m_modelId, models);
}

// Without definitions the present values stay as they are; otherwise they are all replaced, in
// definition order. A long takes its default cut towards zero, so 3.7 becomes 3. For a creature
// spawn, a data type that is none of the three named ones gets 4, whatever default its row holds.
void CMarkerItem::InitPropertyValues(const CMarkerList& list, int32_t typeIndex)
{
	const std::vector<MarkerPropertyDef>& definitions = list.GetPropertyDefs();
	if (definitions.empty())
		return;
	m_values.clear();
	for (const MarkerPropertyDef& definition : definitions)
	{
		MarkerPropertyValue value;
		value.definitionIndex = definition.rowId;
		value.label = definition.rowName;
		// The data types compare exactly: "Float" is not a float.
		if (definition.dataType == L_String(u"radius") || definition.dataType == L_String(u"float"))
			value.floatValue = definition.defaultValue;
		else if (definition.dataType == L_String(u"long"))
			value.longValue = int32_t(definition.defaultValue);
		else if (typeIndex == CreatureSpawnType)
			value.longValue = CreatureSpawnDefault;
		else
			value.longValue = int32_t(definition.defaultValue);
		m_values.push_back(value);
	}
}

// The new instance replaces the old one only after its set-up succeeds, so a failure leaves the
// marker's present model untouched. The model id is not recorded here; SetModelId does that.
bool CMarkerItem::CreateModel(int32_t modelId, CModelList* source)
{
	auto model = std::make_unique<L_ModelInstance>();
	if (source == nullptr || modelId < 0 || !model->Setup(uint32_t(modelId), source, 0, nullptr, nullptr))
		return false;
	m_model = std::move(model);
	return true;
}

void CMarkerItem::Reset()
{
	CWorldItem::Reset();
	m_values.clear();
	m_model.reset();
}

void CMarkerItem::SetModelInstance(L_ModelInstance* instance)
{
	// Takes ownership of the instance. Resetting to the pointer already held would delete it and
	// leave the marker pointing at freed memory.
	if (m_model.get() != instance)
		m_model.reset(instance);
}

const MarkerPropertyValue* CMarkerItem::FindRadiusValue() const
{
	for (const MarkerPropertyValue& value : m_values)
		if (IsRadiusKey(value.label))
			return &value;
	return nullptr;
}

void CMarkerItem::AdvanceSpin()
{
	// Set back to 0, not reduced by 360: the turn restarts exactly.
	m_spin += SpinStep;
	// From 0, the 144th step of 2.5 degrees reaches 360 and starts the turn again.
	if (m_spin >= 360.0f)
		m_spin = 0.0f;
}

void CMarkerItem::UpdateVisibility()
{
	L_Vector position;
	GetPosition(position);
	bool inside = false;
	SetVisible(L_Rasterizer::TestSphereInFrustum(position, inside, HitRadius) ? 1 : 0);
}

void CMarkerItem::DrawHandle(ItemHost* owner, bool forced)
{
	if ((!IsVisible() && !forced) || owner == nullptr)
		return;
	L_Vector position;
	GetPosition(position);
	// The value returned here is handed back in the last call, so every path below must reach that
	// call.
	const bool lit = L_Rasterizer::EnableLighting(true);
	L_Matrix world;
	world.SetRotationZDegrees(m_spin);
	world.ScaleBy(ModelScale, ModelScale, ModelScale);
	world.SetTranslation(position);
	L_Rasterizer::SetWorldMatrix(world);
	L_Rasterizer::SetDefaultMaterial();
	if (m_model != nullptr)
	{
		m_model->SetWorldMatrix(GetTickCount(), world, false);
		m_model->Render(nullptr);
	}
	L_Rasterizer::EnableLighting(false);
	// Only the position remains in the matrix: the model's doubling scale would otherwise double
	// the drawn radii as well.
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(position));
	if (IsHighlighted() && owner->GetEditSubMode() == ItemHost::SubModeSelect)
		L_Rasterizer::DrawWireSphere(8, HitRadius, L_Color::Green, 6, 12);
	if (owner->GetSettings().showMarkerRadii != 0)
		if (const MarkerPropertyValue* radius = FindRadiusValue())
			L_Rasterizer::DrawWireSphere(10, radius->floatValue, L_Color::Red, 8, 20);
	L_Rasterizer::EnableLighting(lit);
}
