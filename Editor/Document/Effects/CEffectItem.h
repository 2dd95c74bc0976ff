// An effect the designer placed (smoke, fire, spray): the item's transform, colour, opacity and
// scale, passed on to the effect instance of the document's effect system that shows it. The
// values are kept even while the item has no instance (its definition did not load), so that
// they are saved back as they were read.
#pragma once

#include "CWorldItem.h"
#include "L_Color.h"

#include <cstdint>

class L_EffectInstance;
struct L_PointerListNode;

class CEffectItem : public CWorldItem
{
public:
	static constexpr float VisibilityRadius = 1.0f;

	CEffectItem();

	// Overrides: each stores its value and passes it on when the item has an instance.
	void Reset() override;
	void UpdateVisibility() override; // a sphere of radius 1 at the position against the view
	// With Show Effect Handles on and the select sub-mode, in every tool mode: the axis cross
	// and a wire sphere, yellow when selected, green when highlighted, else light grey.
	void DrawHandle(ItemHost* owner, bool forced) override;
	// Adds the height offset unless the height is absolute, then restarts the instance there.
	void SetPosition(const L_Vector& position) override;
	// Adds the offset, then the height offset unless the height is absolute; no restart.
	void Translate(const L_Vector& offset) override;
	void SetHeightOffset(float offset) override;

	// The base fields, then scale, both type indices, the instance, opacity and colour.
	void CopyFrom(const CEffectItem& other);

	// The instance handle is a node of the document's effect system, which owns the instance.
	void SetInstance(L_PointerListNode* instance) { m_instance = instance; }
	L_PointerListNode* GetInstanceHandle() const { return m_instance; }
	L_EffectInstance* GetInstance() const; // null without one
	void SetEffectTypeIndex(int32_t typeIndex) { m_effectTypeIndex = typeIndex; }
	void SetSecondTypeIndex(int32_t typeIndex) { m_secondTypeIndex = typeIndex; }
	int32_t GetEffectTypeIndex() const { return m_effectTypeIndex; }
	int32_t GetSecondTypeIndex() const { return m_secondTypeIndex; }

	// The instance ignores scales that are not positive and clamps the blend to 0..1.
	using CWorldItem::SetScale;
	void SetScale(float scale); // time and size scale
	void SetOpacity(float opacity);
	void SetColor(L_Color color);
	float GetEffectScale() const { return m_scale; }
	float GetOpacity() const { return m_opacity; }
	L_Color GetColor() const { return m_color; }

private:
	void PassPosition(); // the item's position into the instance

	L_PointerListNode* m_instance = nullptr; // the effect system's
	int32_t m_effectTypeIndex = -1;
	int32_t m_secondTypeIndex = -1; // stored in the world file beside the type index
	L_Color m_color = L_Color::White;
	float m_opacity = 1.0f;
	float m_scale = 1.0f;
};
