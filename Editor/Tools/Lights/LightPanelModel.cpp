/*
 * Keeps the panel's sliders, texts and light list in step with the document. Edits go straight
 * into the global illumination or a midnight key, and most of them then pass through Changed,
 * which evaluates the lights again. Changes made elsewhere arrive as hint codes in OnUpdate, which
 * refills the list or follows the selection. The selected flags of the entries tie the two
 * together: they decide whose key is shown, written or deleted. The list therefore has to be
 * filled before a selection or a key slider has any effect.
 */
#include "LightPanelModel.h"

#include "CLightList.h"
#include "CLightTool.h"
#include "CWedDoc.h"
#include "L_Terrain.h"
#include "LightActions.h"
#include "ViewCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr const char* SunEntryName = "Sun/Moon";
const L_Color ResetAmbient(255, 255, 213, 255);

std::string Decimals(float value)
{
	char text[64];
	std::snprintf(text, sizeof(text), "%.5f", double(value));
	return text;
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2; a slider has whole steps only.
int32_t Truncated(float value)
{
	return int32_t(std::trunc(value));
}
}

void LightPanelModel::InitialUpdate()
{
	if (m_document == nullptr)
		return;
	FillControls();
	// The sun is applied on the first showing only; later ones just refill the controls and the
	// list.
	if (!m_initialised)
	{
		CGlobalIllumination& global = m_document->GetPointLights().GetGlobalIllumination();
		global.SetTimeOfDay(global.GetTimeOfDay(), true);
		m_initialised = true;
	}
	FillLightList();
	m_document->GetPointLights().RefreshPropertiesBar();
}

void LightPanelModel::FillControls()
{
	const CGlobalIllumination& global = m_document->GetPointLights().GetGlobalIllumination();
	m_diffuse = L_Color::White;
	// The slider runs against the length: 1.0 stands at 0 and 0.5 at 5. MoveSlider holds the
	// inverse, and the two must stay matched.
	m_shadow.position = Truncated((1.0f - global.GetShadowLength()) * 10.0f);
	// The time is a fraction of a day, shown in minutes: 0.5 stands at 720.
	m_time.position = Truncated(global.GetTimeOfDay() * float(MinutesPerDay));
	ShowShadow();
	ShowTime();
	ShowIntensity();
	m_ambient = global.GetColor();
	m_presetNames.clear();
	for (const L_String& name : m_document->GetLightPresetNames())
		m_presetNames.push_back(name.GetNarrow());
	// The key sliders go back to zero and stay disabled until a single light or the sun is shown.
	m_intensity = {-10, 10, 0, false};
	m_radius = {0, 64, 0, false};
	m_constant = {0, 10, 0, false};
	m_linear = {0, 50, 0, false};
	m_quadratic = {0, 10, 0, false};
	m_diffuseEnabled = false;
}

// Works from the stored time rather than from the slider, so seconds between two slider steps are
// not lost: 0.5 gives 43200 seconds.
void LightPanelModel::ShowTime()
{
	const float t = m_document->GetPointLights().GetGlobalIllumination().GetTimeOfDay();
	L_String text;
	FormatTimeOfDay(uint32_t(t * float(SecondsPerDay)), text);
	m_timeText = text.GetNarrow();
}

void LightPanelModel::ShowShadow()
{
	m_shadowText = std::to_string(m_shadow.position);
}

void LightPanelModel::ShowIntensity()
{
	m_intensityText = Decimals(m_document->GetPointLights().GetGlobalIllumination().GetIntensity());
}

// Entries are rebuilt unselected and then take their selection from the document, so a selection
// held only in the old list does not survive. The sun must stay at the front, as callers address
// entries by position.
void LightPanelModel::FillLightList()
{
	m_entries.clear();
	m_entries.push_back({L_String(SunEntryName), SunEntryData, false});
	for (const CLightItem* light : m_document->GetPointLights().CollectLights())
	{
		L_String name;
		light->GetName(name);
		m_entries.push_back({name, light->GetId(), false});
	}
	FollowSelection();
}

void LightPanelModel::FollowSelection()
{
	// The list shows what the Properties bar shows: the selected lights, or the chosen sun.
	const CLightList& lights = m_document->GetPointLights();
	for (Entry& entry : m_entries)
	{
		// The sun's entry depends on whether the sun is chosen, not on a selected flag. A light
		// that is gone counts as unselected.
		const CLightItem* light = entry.data == SunEntryData ? lights.GetChosenSun() : lights.FindLight(entry.data);
		entry.selected = light != nullptr && (light->IsGlobal() || light->IsSelected());
	}
}

// Gives the sun's key holder whether or not the sun is chosen. For a light it may be null, if the
// light has gone since the list was filled.
CLightItem* LightPanelModel::TargetOf(const Entry& entry) const
{
	CLightList& lights = m_document->GetPointLights();
	return entry.data == SunEntryData ? lights.GetGlobalIllumination().GetKeyHolder() : lights.FindLight(entry.data);
}

// Goes by list order, so the sun comes before any light. If the first selected entry no longer has
// a light, the result is null and the next entry is not tried.
CLightItem* LightPanelModel::GetFirstSelectedTarget() const
{
	if (m_document == nullptr)
		return nullptr;
	for (const Entry& entry : m_entries)
		if (entry.selected)
			return TargetOf(entry);
	return nullptr;
}

void LightPanelModel::EnableKeyControls(bool diffuse, bool intensity, bool others)
{
	m_diffuseEnabled = diffuse;
	m_intensity.enabled = intensity;
	for (Slider* slider : {&m_radius, &m_constant, &m_linear, &m_quadratic})
		slider->enabled = others;
}

void LightPanelModel::ShowKey(const CLightItem& light, bool sun)
{
	// The cast is only there to reach the key; nothing is written through it.
	const CLightKeyframe* key = const_cast<CLightItem&>(light).GetKeyframeAt(0.0f);
	if (key == nullptr)
		return;
	// The sun's slider works in tenths: an intensity of 0.5 stands at 5 for the sun, while a
	// light's intensity of 5 stands there unscaled. MoveSlider undoes the same scaling.
	m_intensity = {-10, 10, Truncated(sun ? key->intensity * 10.0f : key->intensity), true};
	// The sun has no range or attenuation to edit. Its colour is not taken over here;
	// SelectEntries does that itself.
	if (sun)
	{
		EnableKeyControls(true, true, false);
		return;
	}
	EnableKeyControls(true, true, true);
	m_diffuse = key->diffuseColor;
	m_radius.position = Truncated(key->range);
	m_constant.position = Truncated(key->constantAttenuation);
	// Linear and quadratic attenuation are in tenths as well, so 0.5 stands at 5 and the linear
	// slider's end of 50 means 5.0.
	m_linear.position = Truncated(key->linearAttenuation * 10.0f);
	m_quadratic.position = Truncated(key->quadraticAttenuation * 10.0f);
}

void LightPanelModel::UpdateSelectedLightControls()
{
	FollowSelection();
	const auto count = std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e)
		{ return e.selected; });
	const CLightItem* target = GetFirstSelectedTarget();
	// The sliders show one key, so with none or several selected they are only disabled and keep
	// their last positions.
	if (count != 1 || target == nullptr)
	{
		EnableKeyControls(false, false, false);
		return;
	}
	ShowKey(*target, target->IsGlobal());
}

void LightPanelModel::OnUpdate(int32_t code)
{
	if (m_document == nullptr)
		return;
	switch (code)
	{
	case HintLightDeleteSelected:
		// Reads the selected flags of the present entries, so it has to run before the refill.
		DeleteSelected();
		FillLightList();
		break;
	case HintLightDeleted:
		FillLightList();
		break;
	case HintLightPlaced:
	case HintLightChanged:
		FillLightList();
		UpdateSelectedLightControls();
		break;
	// A change of selection leaves the names and entries as they are, so the list is not rebuilt.
	case HintLightSelection:
		UpdateSelectedLightControls();
		break;
	default:
		break;
	}
	// Reached for every code, even one the switch does not handle, so the lights are evaluated
	// again after each hint.
	CLightList& lights = m_document->GetPointLights();
	lights.ApplyTimeOfDay(lights.GetGlobalIllumination().GetTimeOfDay());
}

// Passes the list's selection on to the document. Position 0 alone chooses the sun; positions 0
// and 2 select the light at 2 and leave the sun unchosen.
void LightPanelModel::SelectEntries(const std::vector<uint32_t>& positions)
{
	if (m_document == nullptr)
		return;
	for (Entry& entry : m_entries)
		entry.selected = false;
	// Positions past the end are ignored, and a repeated one counts once because it only sets a
	// flag.
	for (uint32_t position : positions)
		if (position < m_entries.size())
			m_entries[position].selected = true;
	CLightList& lights = m_document->GetPointLights();
	// The old selection has to go first, since the lights are added to it one by one below.
	lights.ClearSelection();
	const auto count = std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e)
		{ return e.selected; });
	CLightItem* first = GetFirstSelectedTarget();
	// "Sun/Moon" alone: the bar shows the sun, whose key its edits then write.
	lights.ChooseSun(count == 1 && first != nullptr && first->IsGlobal());
	if (count == 1 && first != nullptr)
	{
		ShowKey(*first, first->IsGlobal());
		if (first->IsGlobal())
		{
			// ShowKey leaves the colour alone for the sun, so it is fetched here.
			if (const CLightKeyframe* key = first->GetKeyframeAt(0.0f))
				m_diffuse = key->diffuseColor;
		}
		else
			lights.SelectItem(first);
	}
	else
	{
		EnableKeyControls(false, false, false);
		for (const Entry& entry : m_entries)
			if (entry.selected && entry.data != SunEntryData)
				if (CLightItem* light = TargetOf(entry))
					lights.SelectItem(light);
	}
	lights.RefreshPropertiesBar();
}

// Collects the ids from the end of the list to its start and hands them over in one call. With
// only the sun selected, or nothing, it returns before any deletion is asked for.
void LightPanelModel::DeleteSelected()
{
	if (m_document == nullptr)
		return;
	std::vector<uint32_t> ids;
	for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
		if (entry->selected && entry->data != SunEntryData)
			ids.push_back(entry->data);
	if (ids.empty())
		return;
	DeleteLights(*m_document, m_hints, ids);
	FillLightList();
}

bool LightPanelModel::LookAtLight(uint32_t id, ViewCamera& camera) const
{
	const CLightItem* light = m_document != nullptr ? m_document->GetPointLights().FindLight(id) : nullptr;
	const L_Terrain* terrain = m_document != nullptr ? m_document->GetWorld().GetTerrain() : nullptr;
	if (light == nullptr || terrain == nullptr)
		return false;
	L_Vector position;
	light->GetPosition(position);
	// Aims at the terrain under the light, not at the light's own height, which is why a terrain
	// is required.
	camera.MoveTargetTo(L_Vector(position.x, position.y, terrain->GetHeightAt(position.x, position.y)));
	return true;
}

LightPanelModel::Slider& LightPanelModel::SliderOf(SliderId id)
{
	switch (id)
	{
	case TimeSlider:
		return m_time;
	case ShadowSlider:
		return m_shadow;
	case IntensitySlider:
		return m_intensity;
	case RadiusSlider:
		return m_radius;
	case ConstantSlider:
		return m_constant;
	case LinearSlider:
		return m_linear;
	case QuadraticSlider:
		break;
	}
	// Any id without a case of its own ends here too, so the result is always a valid reference.
	return m_quadratic;
}

const LightPanelModel::Slider& LightPanelModel::GetSlider(SliderId id) const
{
	// Shares the switch with the writable version; the caller still gets a const reference.
	return const_cast<LightPanelModel*>(this)->SliderOf(id);
}

// The time is set to its own value to have the sun evaluated again from a changed key or setting.
// Callers must have checked the document for null.
void LightPanelModel::Changed()
{
	CLightList& lights = m_document->GetPointLights();
	CGlobalIllumination& global = lights.GetGlobalIllumination();
	lights.ApplyTimeOfDay(global.GetTimeOfDay());
	global.SetTimeOfDay(global.GetTimeOfDay(), true);
	m_document->SetModifiedFlag(true);
}

void LightPanelModel::MoveSlider(SliderId id, int32_t position)
{
	if (m_document == nullptr)
		return;
	Slider& slider = SliderOf(id);
	// Clamped before anything uses it, so 1500 on the time slider counts as 1440.
	position = std::clamp(position, slider.low, slider.high);
	slider.position = position;
	CLightList& lights = m_document->GetPointLights();
	CGlobalIllumination& global = lights.GetGlobalIllumination();
	if (id == TimeSlider)
	{
		// 360 minutes give 0.25 of the day. The time is set before ShowTime, which reads it back.
		global.SetTimeOfDay(float(position) / float(MinutesPerDay), true);
		ShowTime();
		Changed();
		return;
	}
	if (id == ShadowSlider)
	{
		ShowShadow();
		// Position 3 gives a length of 0.7.
		global.SetShadowLength(1.0f - float(position) * 0.1f);
		Changed();
		return;
	}
	CLightItem* target = GetFirstSelectedTarget();
	CLightKeyframe* key = target != nullptr ? target->GetKeyframeAt(0.0f) : nullptr;
	// With no key to write, the slider still keeps its new position, but the document is not
	// marked modified.
	if (key == nullptr)
		return;
	const bool sun = target->IsGlobal();
	const float p = float(position);
	switch (id)
	{
	case IntensitySlider:
		// Position 5 writes 0.5 for the sun and 5 for a light, the reverse of what ShowKey does.
		key->intensity = sun ? p * 0.1f : p;
		break;
	case RadiusSlider:
		if (!sun)
			key->range = p;
		break;
	case ConstantSlider:
		if (!sun)
			key->constantAttenuation = p;
		break;
	case LinearSlider:
		if (!sun)
			key->linearAttenuation = p * 0.1f;
		break;
	case QuadraticSlider:
		if (!sun)
			key->quadraticAttenuation = p * 0.1f;
		break;
	default:
		break;
	}
	Changed();
	// The bar shows the key the slider wrote: a row left at the old value would write it back.
	m_document->GetPointLights().RefreshPropertiesBar();
}

void LightPanelModel::TypeShadowLength(const std::string& text)
{
	if (m_document == nullptr)
		return;
	// "25" ends up as 10 and text without a number as 0. The text is then written anew from the
	// slider, so the user sees the value that was taken.
	const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
	m_shadow.position = int32_t(std::min(value, 10ul));
	ShowShadow();
}

void LightPanelModel::TypeIntensity(const std::string& text)
{
	if (m_document == nullptr)
		return;
	m_document->GetPointLights().GetGlobalIllumination().SetIntensity(std::strtof(text.c_str(), nullptr));
	// Shows the value the document now holds, with five decimals, in place of what was typed.
	ShowIntensity();
	m_document->SetModifiedFlag(true);
	RefreshLitMinimap(*m_document);
}

void LightPanelModel::SetAmbientColor(L_Color color)
{
	if (m_document == nullptr)
		return;
	m_ambient = color;
	m_document->GetPointLights().GetGlobalIllumination().SetColor(color);
	m_document->SetModifiedFlag(true);
	RefreshLitMinimap(*m_document);
}

void LightPanelModel::SetDiffuseColor(L_Color color)
{
	if (m_document == nullptr || GetFirstSelectedTarget() == nullptr)
		return;
	m_diffuse = color;
	// Unlike a key slider, which writes the first selected key only, a colour goes to every
	// selected entry, the sun included.
	for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
		if (entry->selected)
			if (CLightItem* target = TargetOf(*entry))
				if (CLightKeyframe* key = target->GetKeyframeAt(0.0f))
					key->diffuseColor = color;
	Changed();
	m_document->GetPointLights().RefreshPropertiesBar();
	RefreshLitMinimap(*m_document);
}

void LightPanelModel::ResetSettings()
{
	if (m_document == nullptr)
		return;
	CGlobalIllumination& global = m_document->GetPointLights().GetGlobalIllumination();
	global.SetDayLength(3600.0f);
	global.SetTimeOfDay(0.5f, true);
	global.SetSunrise(0.25f);
	global.SetSunset(0.75f);
	global.SetShadowLength(1.0f);
	global.SetFlag(0);
	global.SetIntensity(0.3f);
	global.SetColor(ResetAmbient);
	m_ambient = ResetAmbient;
	// The sliders are set by hand to match the values above: half of 1440 is 720, and a shadow
	// length of 1.0 stands at 0. They come before the Show calls because ShowShadow reads the
	// slider.
	m_time.position = Truncated(0.5f * float(MinutesPerDay));
	m_shadow.position = 0;
	ShowTime();
	ShowShadow();
	ShowIntensity();
	// The keys are cleared before Changed, so the lights are evaluated without the old ones.
	global.ClearKeyframes();
	Changed();
	// The sun's key is a new one: a sun's page shows its intensity.
	m_document->GetPointLights().RefreshPropertiesBar();
	RefreshLitMinimap(*m_document);
}
