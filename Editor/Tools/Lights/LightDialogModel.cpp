/*
 * Carries a light's midnight key into text fields and back. Open fills the fields and remembers
 * the target, so it has to succeed before Ok can write anything. In between, the height and name
 * methods keep the typed text in range and consistent. Ok checks the target and the name again,
 * parses the text into the live light and hands the old and new state to one action. The sun takes
 * a shorter way: only its colour and intensity are read and written.
 */
#include "LightDialogModel.h"

#include "CLightList.h"
#include "CWedDoc.h"
#include "LightActions.h"
#include "MessagePresenter.h"
#include "UpdateHints.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr char16_t NameInUseMessage[] = u"The scriptname specified is already used by another light and not allowed.";

// The largest float has 39 digits before the point, so 64 characters are enough for any value.
std::string TwoDecimals(float value)
{
	char text[64];
	std::snprintf(text, sizeof(text), "%.2f", double(value));
	return text;
}

// Reads the leading number and ignores the rest: "12abc" gives 12, and text without a number gives
// 0.
float FloatOf(const std::string& text)
{
	return std::strtof(text.c_str(), nullptr);
}

std::string NameOf(const CLightItem& light)
{
	L_String name;
	light.GetName(name);
	return name.GetNarrow();
}
}

bool LightDialogModel::Open(CLightItem* target)
{
	m_target = target;
	if (m_document == nullptr || target == nullptr)
		return false;
	CLightKeyframe* key = target->GetKeyframeAt(0.0f);
	if (key == nullptr)
		return false;
	m_sun = target->IsGlobal();
	m_targetId = target->GetId();
	color = key->diffuseColor;
	intensity = TwoDecimals(key->intensity);
	// The sun has no place or range to show, so the remaining fields keep what they held.
	if (m_sun)
	{
		name = "Sun/Moon";
		m_useHeight = false;
		return true;
	}
	name = NameOf(*target);
	L_Vector position;
	target->GetPosition(position);
	x = TwoDecimals(position.x);
	y = TwoDecimals(position.y);
	m_useHeight = !target->IsAbsoluteHeight();
	// A light at z 12 with an offset of 2 shows height "2.00" over ground 10. An absolute light
	// shows "0.00", and its whole z counts as the ground.
	const float offset = m_useHeight ? target->GetHeightOffset() : 0.0f;
	// The edits show the ground under the light and the height above it.
	m_groundZ = position.z - (m_useHeight ? target->GetHeightOffset() : 0.0f);
	height = TwoDecimals(offset);
	ShowZ();
	radius = TwoDecimals(key->range);
	constant = TwoDecimals(key->constantAttenuation);
	linear = TwoDecimals(key->linearAttenuation);
	quadratic = TwoDecimals(key->quadraticAttenuation);
	return true;
}

void LightDialogModel::ShowZ()
{
	z = TwoDecimals(m_groundZ + (m_useHeight ? FloatOf(height) : 0.0f));
}

// The light's own name is in the registry too, so an unchanged name must be let through before the
// registry is asked.
bool LightDialogModel::NameTaken() const
{
	if (m_sun || m_target == nullptr)
		return false;
	return name != NameOf(*m_target) && m_document->GetScriptNames().IsInUse(L_String(name.c_str()));
}

bool LightDialogModel::NameLeft()
{
	if (!NameTaken())
		return true;
	PresentMessage(NameInUseMessage, u"", MB_OK);
	return false;
}

// "150" becomes "100.00"; "-3" and text without a number become "0.00".
void LightDialogModel::HeightLeft()
{
	height = TwoDecimals(std::clamp(FloatOf(height), 0.0f, MaximumHeight));
	ShowZ();
}

// The height text is kept while it is switched off. Over ground 10 with height "2.00", z goes to
// "10.00" and returns to "12.00" when switched on again.
void LightDialogModel::SetUseHeight(bool use)
{
	m_useHeight = use;
	ShowZ();
}

bool LightDialogModel::Ok()
{
	if (m_document == nullptr || m_target == nullptr)
		return false;
	CLightList& lights = m_document->GetPointLights();
	// The light may have gone while the dialog was open.
	CLightItem* target = m_sun ? lights.GetGlobalIllumination().GetKeyHolder() : lights.FindLight(m_targetId);
	// The pointer is compared as well, so finding some light under the id is not enough: it must
	// be the object that Open was given.
	if (target != m_target)
		return false;
	// A name typed and never left is checked here too.
	if (!NameLeft())
		return false;
	// Copied ahead of the first write, because the edits below go straight into the live light.
	// The sun records no action and needs no copy.
	std::unique_ptr<CLightItem> before;
	if (!m_sun)
	{
		before = std::make_unique<CLightItem>();
		before->CopyFrom(*target);
	}
	CLightKeyframe* key = target->GetKeyframeAt(0.0f);
	if (key == nullptr)
		return false;
	key->diffuseColor = L_Color(int(color.GetRed()), int(color.GetGreen()), int(color.GetBlue()), 255);
	key->intensity = FloatOf(intensity);
	if (!m_sun)
	{
		key->range = FloatOf(radius);
		key->constantAttenuation = FloatOf(constant);
		key->linearAttenuation = FloatOf(linear);
		key->quadraticAttenuation = FloatOf(quadratic);
	}
	CGlobalIllumination& global = lights.GetGlobalIllumination();
	if (m_sun)
	{
		global.SetTimeOfDay(global.GetTimeOfDay(), true);
		m_document->SetModifiedFlag(true);
		if (m_hints != nullptr)
			m_hints->UpdateAllViews(nullptr, LightHintFamily, HintLightChanged);
		RefreshLitMinimap(*m_document);
		return true;
	}
	// A height typed and never left is clamped here, before it is parsed below.
	HeightLeft();
	target->SetName(L_String(name.c_str()));
	target->SetHeightOffset(m_useHeight ? FloatOf(height) : 0.0f);
	target->SetAbsoluteHeight(m_useHeight ? 0 : 1);
	// The name as it was stays the "before"'s; the action moves the registry from it.
	RecordAction(*m_document, std::make_unique<CChangeLightAction>(m_document, m_hints, *before, *target), false);
	global.SetTimeOfDay(global.GetTimeOfDay(), true);
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(nullptr, LightHintFamily, HintLightChanged);
	RefreshLitMinimap(*m_document);
	return true;
}
