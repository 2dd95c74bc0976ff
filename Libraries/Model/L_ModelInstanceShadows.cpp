// The model instance's shadow sets: one volume per shadow-casting part and bound shadow light,
// placed with the instance and shown with its parts.
#include "L_MeshAttachment.h"
#include "L_MeshData.h"
#include "L_ModelInstance.h"
#include "L_ShadowLight.h"
#include "L_ShadowSystem.h"
#include "L_ShadowVolume.h"

namespace
{
// The volume while it is still the owner's: a reset light takes its volumes back, and the
// records then serve other owners.
L_ShadowVolume* Owned(L_ShadowVolume* volume, const L_ModelInstance* owner)
{
	return volume != nullptr && volume->GetModelInstance() == owner ? volume : nullptr;
}
}

void L_ModelInstance::SetShadowSet(uint32_t slot, L_ShadowLight* set, bool recurse)
{
	if (slot >= ShadowSetSlots)
		return;
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetShadowSet(slot, set, true);
	if (set != m_shadowSets[slot])
	{
		// A move from one light to another keeps what the owner switched off.
		uint8_t enables[MaxParts];
		for (uint32_t p = 0; p < MaxParts; ++p)
		{
			const L_ShadowVolume* volume = Owned(m_shadowVolumes[slot][p], this);
			enables[p] = volume != nullptr && set != nullptr ? volume->enabled : 1;
		}
		DestroyShadowVolumes(slot);
		m_shadowSets[slot] = set;
		for (uint32_t p = 0; set != nullptr && p < m_partCount; ++p)
		{
			const L_MeshData* mesh = m_meshes[p] != nullptr ? m_meshes[p]->GetMesh() : nullptr;
			if (mesh == nullptr || (mesh->GetFlags() & L_MeshData::FlagShadows) == 0)
				continue;
			L_ShadowEdgeSlot* edges = L_ShadowSystem::AcquireEdgeData(*mesh);
			L_ShadowVolume* volume = set->AddVolume(edges, this, m_meshes[p].get());
			if (volume == nullptr)
			{
				L_ShadowSystem::ReleaseEdgeData(edges);
				continue;
			}
			volume->enabled = enables[p];
			m_shadowVolumes[slot][p] = volume;
			++m_shadowVolumeCount;
		}
		PlaceShadowVolumes();
	}
	for (uint32_t p = 0; p < MaxParts; ++p)
		if (L_ShadowVolume* volume = Owned(m_shadowVolumes[slot][p], this))
			volume->visible = IsPartShown(p) ? 1 : 0;
	if (recurse)
		for (uint32_t i = 0; i < m_children.size(); ++i)
			if (m_children[i] != nullptr && !IsAttachmentActive(i))
				m_children[i]->HideShadowVolumes();
}

void L_ModelInstance::EnableShadow(uint32_t slot, int32_t part, bool on, bool recurse)
{
	if (slot >= ShadowSetSlots)
		return;
	for (uint32_t p = 0; p < MaxParts; ++p)
		if (L_ShadowVolume* volume = Owned(m_shadowVolumes[slot][p], this); volume != nullptr && (part < 0 || uint32_t(part) == p))
			volume->enabled = on ? 1 : 0;
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->EnableShadow(slot, part, on, true);
}

L_ShadowVolume* L_ModelInstance::GetShadowVolume(uint32_t slot, uint32_t part) const
{
	return slot < ShadowSetSlots && part < MaxParts ? Owned(m_shadowVolumes[slot][part], this) : nullptr;
}

bool L_ModelInstance::IsShadowEnabled(uint32_t slot, uint32_t part) const
{
	const L_ShadowVolume* volume = GetShadowVolume(slot, part);
	return volume != nullptr && volume->enabled != 0;
}

void L_ModelInstance::ReleaseShadowVolumes()
{
	for (uint32_t slot = 0; slot < ShadowSetSlots; ++slot)
	{
		DestroyShadowVolumes(slot);
		m_shadowSets[slot] = nullptr;
	}
}

void L_ModelInstance::DestroyShadowVolumes(uint32_t slot)
{
	for (L_ShadowVolume*& volume : m_shadowVolumes[slot])
	{
		if (volume == nullptr)
			continue;
		if (Owned(volume, this) != nullptr)
			m_shadowSets[slot]->RemoveVolume(volume);
		volume = nullptr;
		--m_shadowVolumeCount;
	}
}

void L_ModelInstance::PlaceShadowVolumes()
{
	// Each volume compares the placement with its own and goes stale only when it moved, so a
	// tick that leaves the instance where it was rebuilds nothing, and a move made while no
	// animation plays still reaches the volumes.
	if (m_shadowVolumeCount == 0)
		return;
	const L_Vector position(m_world.m[12], m_world.m[13], m_world.m[14]);
	L_Quaternion rotation;
	m_world.ToQuaternion(rotation);
	for (auto& volumes : m_shadowVolumes)
		for (L_ShadowVolume* held : volumes)
			if (L_ShadowVolume* volume = Owned(held, this))
			{
				volume->SetPosition(position);
				volume->SetRotation(rotation);
				volume->SetScale(m_scale);
			}
}

void L_ModelInstance::RefreshShadowVisibility()
{
	if (!visible)
	{
		HideShadowVolumes();
		return;
	}
	for (auto& volumes : m_shadowVolumes)
		for (uint32_t p = 0; p < MaxParts; ++p)
			if (L_ShadowVolume* volume = Owned(volumes[p], this))
				volume->visible = IsPartShown(p) ? 1 : 0;
	// Active children refresh their own when they are drawn.
	for (uint32_t i = 0; i < m_children.size(); ++i)
		if (m_children[i] != nullptr && !IsAttachmentActive(i))
			m_children[i]->HideShadowVolumes();
}

void L_ModelInstance::HideShadowVolumes()
{
	for (auto& volumes : m_shadowVolumes)
		for (L_ShadowVolume* held : volumes)
			if (L_ShadowVolume* volume = Owned(held, this))
				volume->visible = 0;
	for (const auto& child : m_children)
		if (child != nullptr)
			child->HideShadowVolumes();
}
