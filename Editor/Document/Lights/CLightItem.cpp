/*
 * Blends a light's keyframes into the values it has at a time of day, and draws and places the
 * light in the editor. The value getters go through one template, which asks
 * GetBracketingKeyframes for two keys and a fraction and hands them to a small function per value.
 * That lookup relies on ascending key times: SetKeyframe inserts in order, while AddKeyframeFront
 * leaves the order to a later SortKeyframes. Position, visibility and priority are passed on to
 * the engine light through its handle, when there is one.
 */
#include "CLightItem.h"

#include "CEditorSettings.h"
#include "CModelList.h"
#include "ItemHost.h"
#include "L_Light.h"
#include "L_Matrix.h"
#include "L_ModelInstance.h"
#include "L_Rasterizer.h"
#include "PlatformTime.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
float ClampToDay(float t)
{
	return std::clamp(t, 0.0f, 1.0f);
}
}

CLightItem::CLightItem()
{
	SetKeyframe(L_Color::White, L_Color::White, 0.0f);
}

// The engine light is not released here, so whoever deletes the item has to release it first, as
// CLightList::DeleteItem does.
CLightItem::~CLightItem()
{
	m_keys.clear();
	ReleaseIcon();
}

void CLightItem::ReleaseIcon()
{
	// The pointer is cleared at the end, so a second call, or one without an icon, does nothing.
	if (m_icon == nullptr)
		return;
	m_icon->Release();
	delete m_icon;
	m_icon = nullptr;
}

CLightKeyframe* CLightItem::FindKeyframe(float time)
{
	for (const auto& key : m_keys)
	{
		if (std::fabs(key->time - time) <= KeyTolerance)
			return key.get();
		// The day wraps: with a key at 0, a time of 0.9995 finds that key, so no second key is
		// made for the same midnight.
		if (key->time < KeyTolerance && time > 1.0f - KeyTolerance)
			return key.get();
	}
	return nullptr;
}

// A key that is found keeps its own time: setting 0.5005 with a key at 0.5 recolours that key and
// leaves it at 0.5. Its range, intensity and other values stay as they were too.
CLightKeyframe* CLightItem::SetKeyframe(L_Color diffuse, L_Color second, float time)
{
	CLightKeyframe* key = FindKeyframe(time);
	if (key == nullptr)
	{
		auto added = std::make_unique<CLightKeyframe>();
		added->time = time;
		// The list holds pointers, so this address stays good after the move below and when later
		// inserts shift the list.
		key = added.get();
		const auto later = std::find_if(m_keys.begin(), m_keys.end(), [time](const auto& k)
			{ return k->time > time; });
		// Going in before the first later key keeps the times ascending; with no later key it goes
		// to the end.
		m_keys.insert(later, std::move(added));
	}
	key->diffuseColor = diffuse;
	key->secondColor = second;
	key->changed = 0;
	return key;
}

CLightKeyframe* CLightItem::GetKeyframeAt(float time)
{
	// Casting const away is sound here, because this overload runs on a light that is not const.
	return const_cast<CLightKeyframe*>(std::as_const(*this).GetKeyframeAt(time));
}

const CLightKeyframe* CLightItem::GetKeyframeAt(float time) const
{
	if (m_keys.empty())
		return nullptr;
	const float t = ClampToDay(time);
	const size_t count = m_keys.size();
	// The front key is the starting choice in case no key is later than t. The last key then wins
	// the comparison below, being the nearer of the two.
	CLightKeyframe* lower = m_keys.front().get();
	for (size_t i = 1; i < count; ++i)
		if (m_keys[i]->time > t)
		{
			lower = m_keys[i - 1].get();
			break;
		}
	// Found the same way from the other end: the key after the last one earlier than t, or the
	// last key when none is earlier.
	CLightKeyframe* upper = m_keys.back().get();
	for (size_t i = count - 1; i-- > 0;)
		if (m_keys[i]->time < t)
		{
			upper = m_keys[i + 1].get();
			break;
		}
	// Distance does not wrap round midnight: with keys at 0 and 0.5, a time of 0.95 gives the key
	// at 0.5. Halfway between 0.25 and 0.75 the later key is returned.
	return std::fabs(lower->time - t) < std::fabs(upper->time - t) ? lower : upper;
}

void CLightItem::AddKeyframeFront(const CLightKeyframe& key)
{
	// This can break the ascending order the lookups need, so call SortKeyframes after the last
	// key is added.
	m_keys.insert(m_keys.begin(), std::make_unique<CLightKeyframe>(key));
}

void CLightItem::SortKeyframes()
{
	std::stable_sort(m_keys.begin(), m_keys.end(), [](const auto& a, const auto& b)
		{ return a->time < b->time; });
}

// With fewer than two keys the outputs are left untouched.
bool CLightItem::GetBracketingKeyframes(float t, CLightKeyframe& lower, CLightKeyframe& upper, float& fraction) const
{
	if (m_keys.size() < 2)
		return false;
	// The last key not later than t; with every key later, the previous day's last key.
	const CLightKeyframe* below = nullptr;
	for (const auto& key : m_keys)
	{
		if (key->time > t)
			break;
		below = key.get();
	}
	float lowerTime = 0.0f;
	if (below != nullptr)
		lowerTime = below->time;
	else
	{
		below = m_keys.back().get();
		// One day back: with keys at 0.25 and 0.75, t = 0.1 runs from -0.25 to 0.25, a fraction of
		// 0.7.
		lowerTime = below->time - 1.0f;
	}
	// The first key not earlier than t; with every key earlier, the next day's first key.
	const CLightKeyframe* above = nullptr;
	for (auto key = m_keys.rbegin(); key != m_keys.rend(); ++key)
	{
		if ((*key)->time < t)
			break;
		above = key->get();
	}
	float upperTime = 0.0f;
	if (above != nullptr)
		upperTime = above->time;
	else
	{
		above = m_keys.front().get();
		// One day on: with the same keys, t = 0.9 runs from 0.75 to 1.25, a fraction of 0.3.
		upperTime = above->time + 1.0f;
	}
	lower = *below;
	upper = *above;
	// When t falls on a key, both ends are that key and the division would be by zero. The
	// fraction is then left as the caller set it, so callers must initialise it.
	if (std::fabs(lowerTime - upperTime) > 0.0001f)
		fraction = (t - lowerTime) / (upperTime - lowerTime);
	return true;
}

template <typename Value, typename Get>
Value CLightItem::Blend(float t, Get get) const
{
	if (m_keys.size() == 1)
		return get(*m_keys.front(), *m_keys.front(), 0.0f);
	CLightKeyframe lower;
	CLightKeyframe upper;
	float fraction = 0.0f;
	// The result can be ignored: without keys, both stay default keys and the getter returns the
	// CLightKeyframe defaults, such as a range of 8.
	GetBracketingKeyframes(t, lower, upper, fraction);
	return get(lower, upper, fraction);
}

namespace
{
float Mix(float a, float b, float f)
{
	return a + (b - a) * f;
}

float Channel(uint32_t value)
{
	return float(value) / 255.0f;
}
}

L_Color CLightItem::GetColorAt(float t) const
{
	return Blend<L_Color>(t,
		[](const CLightKeyframe& a, const CLightKeyframe& b, float f)
		{
			// A t outside the day can push the fraction past 0..1. Colours then stop at a key's
			// colour, while the plain float values below carry on along the line.
			f = std::clamp(f, 0.0f, 1.0f);
			const L_Color& x = a.diffuseColor;
			const L_Color& y = b.diffuseColor;
			// Packing truncates, as every float colour of the engine does.
			L_Color color;
			color.SetFloats(Mix(Channel(x.GetRed()), Channel(y.GetRed()), f),
				Mix(Channel(x.GetGreen()), Channel(y.GetGreen()), f), Mix(Channel(x.GetBlue()), Channel(y.GetBlue()), f),
				Mix(Channel(x.GetAlpha()), Channel(y.GetAlpha()), f));
			return color;
		});
}

// Each use defines one getter that blends a single float field in a straight line between the two
// keys.
#define LIGHT_FLOAT_GETTER(Name, field)                                                                                             \
	float CLightItem::Name(float t) const                                                                                           \
	{                                                                                                                               \
		return Blend<float>(t, [](const CLightKeyframe& a, const CLightKeyframe& b, float f) { return Mix(a.field, b.field, f); }); \
	}

LIGHT_FLOAT_GETTER(GetRangeAt, range)
LIGHT_FLOAT_GETTER(GetConstantAttenuationAt, constantAttenuation)
LIGHT_FLOAT_GETTER(GetLinearAttenuationAt, linearAttenuation)
LIGHT_FLOAT_GETTER(GetQuadraticAttenuationAt, quadraticAttenuation)
LIGHT_FLOAT_GETTER(GetIntensityAt, intensity)
#undef LIGHT_FLOAT_GETTER

uint8_t CLightItem::GetEnabledAt(float t) const
{
	// A flag cannot be blended, so the earlier key's flag holds until the next key. Before the
	// day's first key, that is the flag of the previous day's last key.
	return Blend<uint8_t>(t, [](const CLightKeyframe& a, const CLightKeyframe&, float)
		{ return a.enabled; });
}

uint8_t CLightItem::GetPriorityAt(float t) const
{
	return Blend<uint8_t>(t,
		[](const CLightKeyframe& a, const CLightKeyframe& b, float f)
		{
			const float value = Mix(float(a.priority), float(b.priority), f);
			// The fraction is dropped: halfway between 10 and 15 gives 12. The clamp keeps the
			// value within what uint8_t can hold.
			return uint8_t(std::clamp(std::trunc(value), 0.0f, 255.0f));
		});
}

// The other light must not be this one, because the keys are cleared before they are read.
void CLightItem::CopyFrom(const CLightItem& other)
{
	CopyItemData(other, *this);
	m_keys.clear();
	for (const auto& key : other.m_keys)
		AddKeyframeFront(*key);
	// Adding each key at the front has reversed the order, so the sort is needed here.
	SortKeyframes();
	m_global = other.m_global;
	// The engine light's sort key follows, or an undone change leaves the lights in its order.
	SetPriority(other.m_priority);
}

void CLightItem::DrawHandle(ItemHost* owner, bool forced)
{
	// Forcing overrides a hidden light, but not a missing owner or another tool mode.
	if ((!IsVisible() && !forced) || owner == nullptr || owner->GetToolMode() != ItemHost::ToolModeLighting)
		return;
	L_Vector position;
	GetPosition(position);
	const L_Matrix world = L_Matrix::FromTranslation(position);
	L_Rasterizer::SetWorldMatrix(world);
	const bool lit = L_Rasterizer::EnableLighting(true);
	L_Rasterizer::SetDefaultMaterial();
	if (m_icon != nullptr)
	{
		m_icon->SetWorldMatrix(GetTickCount(), world, false);
		m_icon->Render(nullptr);
	}
	// Set again so that the spheres are centred on the light, whatever drawing the icon left
	// behind.
	L_Rasterizer::SetWorldMatrix(world);
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::SetDefaultMaterial();
	if (IsHighlighted() && owner->GetEditSubMode() == ItemHost::SubModeSelect)
		L_Rasterizer::DrawWireSphere(8, 1.0f, L_Color::Green, 6, 12);
	// This is the range of the day's first key, not the blended range at the current time.
	if (owner->GetSettings().showLightRanges != 0 && !m_keys.empty())
		L_Rasterizer::DrawWireSphere(10, m_keys.front()->range, L_Color(0.75f, 0.75f, 0.75f), 8, 20);
	L_Rasterizer::EnableLighting(lit);
}

void CLightItem::UpdateVisibility()
{
	L_Vector position;
	GetPosition(position);
	// A light without keys is tested with the default key's range of 8.
	const float range = m_keys.empty() ? CLightKeyframe().range : m_keys.front()->range;
	bool inside = false;
	const bool visible = L_Rasterizer::TestSphereInFrustum(position, inside, range);
	SetVisible(visible ? 1 : 0);
	// This overwrites the on state that CLightList::UpdateEnabledLights takes from the keys.
	if (L_Light* light = L_LightManager::GetLight(m_engineLight))
		light->enabled = visible ? 1 : 0;
}

void CLightItem::SetPosition(const L_Vector& position)
{
	CWorldItem::SetPosition(position);
	if (L_Light* light = L_LightManager::GetLight(m_engineLight))
	{
		// The position is read back rather than taken from the argument, so the engine light gets
		// what the item reports.
		L_Vector stored;
		GetPosition(stored);
		light->SetPosition(stored);
	}
}

bool CLightItem::CreateModel(int32_t modelId, CModelList* source)
{
	auto* icon = new L_ModelInstance();
	if (source == nullptr || modelId < 0 || !icon->Setup(uint32_t(modelId), source, 0, nullptr, nullptr))
	{
		// On failure the light keeps its former icon and model id.
		delete icon;
		return false;
	}
	SetModelInstance(icon);
	m_iconModelId = modelId;
	return true;
}

void CLightItem::SetModelInstance(L_ModelInstance* instance)
{
	// Without this check, setting the same icon again would delete it and keep a dangling pointer.
	if (m_icon == instance)
		return;
	ReleaseIcon();
	m_icon = instance;
}

void CLightItem::SetPriority(uint8_t priority)
{
	m_priority = priority;
	if (L_Light* light = L_LightManager::GetLight(m_engineLight))
	{
		light->sortKey = priority;
		L_LightManager::SortLights(true);
	}
}
