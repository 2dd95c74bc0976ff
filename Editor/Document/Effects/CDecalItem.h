// A decal the designer placed: the item's transform, colour, opacity and priority, passed on at
// once to the engine decal of the document's pool that shows it. The list that creates the item
// takes the decal from the pool and gives it back when it deletes the item.
#pragma once

#include "CWorldItem.h"
#include "L_Color.h"
#include "L_DecalPool.h"

#include <cstdint>

class L_Decal;
class L_OrientedBox;

class CDecalItem : public CWorldItem
{
public:
	static constexpr uint8_t DefaultPriority = 50;

	CDecalItem();

	// Overrides: every one stores its value and passes it on when the item has a decal.
	void Reset() override;
	// Visible when the sphere around the decal's window passes the view's frustum; a visible
	// decal is marked to be drawn this frame. Without a decal nothing changes.
	void UpdateVisibility() override;
	// The ray against the item's box.
	bool HitTest(const L_Vector& origin, const L_Vector& direction) override;
	// Its box: a decal lies on the ground, under what stands on it.
	CItemHit GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const override;
	void SetPosition(const L_Vector& position) override; // no height offset: decals lie on the ground
	void Translate(const L_Vector& offset) override;
	void SetScale(const L_Vector& scale) override;
	void SetAngles(float x, float y, float z) override; // the decal turns by z

	// The base fields, then the decal, opacity, colour and priority; the decal flag stays.
	void CopyFrom(const CDecalItem& other);

	void SetDecal(L_DecalPool::Handle decal) { m_decal = decal; }
	L_DecalPool::Handle GetDecalHandle() const { return m_decal; }
	L_Decal* GetDecal() const; // null without one
	// The decal's half-size times the item's scale about the position, unturned; empty without
	// a decal. Hit tests, placement checks and the rubber band use it.
	void GetBox(L_OrientedBox& box) const;
	void SetColor(L_Color color);
	void SetPriority(uint8_t priority);
	void SetOpacity(float opacity); // the engine decal clamps its alpha to 0..1
	void SetDecalFlag(uint8_t flag);
	L_Color GetColor() const { return m_color; }
	float GetOpacity() const { return m_opacity; }
	uint8_t GetPriority() const { return m_priority; }
	uint8_t GetDecalFlag() const { return m_decalFlag; }

private:
	L_DecalPool::Handle m_decal = nullptr; // the pool's
	L_Color m_color = L_Color::White;
	float m_opacity = 0.0f;
	uint8_t m_priority = DefaultPriority;
	uint8_t m_decalFlag = 0;
};
