/*
 * Pairs the values of a placed effect with the engine instance that shows them. Setters write the
 * item's own field or the CWorldItem base first and then forward to the instance, which
 * GetInstance looks up from the stored node at each call. Position takes one extra step: the base
 * may adjust it, so PassPosition reads the result back rather than using the argument.
 */
#include "CEffectItem.h"

#include "CEditorSettings.h"
#include "ItemHost.h"
#include "L_EffectInstance.h"
#include "L_Frustum.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "PlatformTime.h"

CEffectItem::CEffectItem()
{
	Reset();
}

L_EffectInstance* CEffectItem::GetInstance() const
{
	return m_instance != nullptr ? static_cast<L_EffectInstance*>(m_instance->value) : nullptr;
}

void CEffectItem::Reset()
{
	CWorldItem::Reset();
	m_effectTypeIndex = -1;
	m_secondTypeIndex = -1;
	// Only forgets the handle. An attached instance has to go back through
	// CEffectTypeList::DestroyInstance first, which finds it by this handle.
	m_instance = nullptr;
	m_color = L_Color::White;
	m_opacity = 1.0f;
	m_scale = 1.0f;
}

void CEffectItem::UpdateVisibility()
{
	L_Vector position;
	GetPosition(position);
	bool inside = false;
	SetVisible(L_Frustum::ClassifySphere(position, L_Rasterizer::GetFrustum(), inside, VisibilityRadius) ? 1 : 0);
}

void CEffectItem::DrawHandle(ItemHost* owner, bool forced)
{
	constexpr float AxisLength = 2.0f;
	// forced overrides visibility alone; the owner, the setting and the sub-mode still decide.
	if ((!IsVisible() && !forced) || owner == nullptr || owner->GetSettings().showEffectHandles == 0 ||
		owner->GetEditSubMode() != ItemHost::SubModeSelect)
		return;
	L_Matrix world;
	GetHandleMatrix(world);
	L_Rasterizer::SetWorldMatrix(world);
	const bool lit = L_Rasterizer::EnableLighting(false);
	L_Rasterizer::SetDefaultMaterial();
	L_Rasterizer::DrawScreenLine(AxisLength);
	const L_Color color = IsSelected() ? L_Color::Yellow : IsHighlighted() ? L_Color::Green
																		   : L_Color::LightGrey;
	DrawHandleSphere(color);
	L_Rasterizer::EnableLighting(lit);
}

void CEffectItem::PassPosition()
{
	if (L_EffectInstance* instance = GetInstance())
		GetPosition(instance->position);
}

void CEffectItem::SetPosition(const L_Vector& position)
{
	CWorldItem::SetPosition(position);
	L_EffectInstance* instance = GetInstance();
	if (instance == nullptr)
		return;
	PassPosition();
	// A placed effect starts over where it now stands.
	instance->Stop();
	instance->Start(GetTickCount());
}

void CEffectItem::Translate(const L_Vector& offset)
{
	TranslateAboveGround(offset);
	// The running instance moves along without starting over, unlike in SetPosition.
	PassPosition();
}

void CEffectItem::SetHeightOffset(float offset)
{
	CWorldItem::SetHeightOffset(offset);
	PassPosition();
}

void CEffectItem::CopyFrom(const CEffectItem& other)
{
	CopyItemData(other, *this);
	m_scale = other.m_scale;
	m_effectTypeIndex = other.m_effectTypeIndex;
	m_secondTypeIndex = other.m_secondTypeIndex;
	// Copies the handle, not the instance: both items then share one instance holding one
	// definition reference, so only one of them may be passed to DestroyInstance.
	m_instance = other.m_instance;
	m_opacity = other.m_opacity;
	m_color = other.m_color;
}

void CEffectItem::SetScale(float scale)
{
	m_scale = scale;
	if (L_EffectInstance* instance = GetInstance())
	{
		instance->SetTimeScale(scale);
		instance->SetSizeScale(scale);
	}
}

void CEffectItem::SetOpacity(float opacity)
{
	m_opacity = opacity;
	if (L_EffectInstance* instance = GetInstance())
		instance->SetBlend(opacity);
}

void CEffectItem::SetColor(L_Color color)
{
	m_color = color;
	if (L_EffectInstance* instance = GetInstance())
		instance->tint = color;
}
