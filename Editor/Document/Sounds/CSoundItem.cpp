/*
 * Keeps a placed sound's nodes, selection, icon and emitter in step. The node vector is the
 * source: the point path is rebuilt from it, and the emitter is started from either the single
 * node or that path. Adding a further node, removing one or placing one on a path stops the sound,
 * and RestartSound must be called to hear it again. HitTest marks the hovered nodes that GetHit,
 * GetHoveredNode and the drawing read afterwards, so it has to run first.
 */
#include "CSoundItem.h"

#include "CEditorSettings.h"
#include "CModelList.h"
#include "ItemHost.h"
#include "L_Frustum.h"
#include "L_Matrix.h"
#include "L_ModelInstance.h"
#include "L_Rasterizer.h"
#include "L_Ray.h"
#include "L_SoundEmitterManager.h"
#include "PlatformTime.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Pi = 3.14159265f;

// Exact comparison without a tolerance, w left out: callers must pass a position copied from the
// node, not one computed again.
bool SamePlace(const L_Vector& a, const L_Vector& b)
{
	return a.x == b.x && a.y == b.y && a.z == b.z;
}

const L_Color MinimumRangeColor(1.0f, 0.5f, 0.0f);
const L_Color MaximumRangeColor(0.0f, 1.0f, 1.0f);
}

// Defined here with the destructor because the header just declares L_ModelInstance, and
// unique_ptr needs the full type to delete it.
CSoundItem::CSoundItem() = default;

CSoundItem::~CSoundItem()
{
	Reset();
}

void CSoundItem::Reset()
{
	CWorldItem::Reset();
	m_nodes.clear();
	StopEmitterNow();
	m_event = -1;
	m_volume = m_minimumRange = m_maximumRange = 0.0f;
	m_selectedNodes = 0;
	// The instance gives back what it holds before it is destroyed.
	if (m_icon != nullptr)
		m_icon->Release();
	m_icon.reset();
	m_iconModelId = -1;
	m_points.clear();
}

// Cuts the emitter without a fade, where StopSound lets it fade for a second.
void CSoundItem::StopEmitterNow()
{
	if (m_emitter != 0)
		L_SoundEmitterManager::StopEmitter(m_emitter, 0.0f);
	m_emitter = 0;
	m_playing = 0;
}

void CSoundItem::CopyFrom(const CSoundItem& source)
{
	CopyItemData(source, *this);
	m_nodes = source.m_nodes;
	m_selectedNodes = source.m_selectedNodes;
	m_event = source.m_event;
	m_volume = source.m_volume;
	m_minimumRange = source.m_minimumRange;
	m_maximumRange = source.m_maximumRange;
	m_reserved = source.m_reserved;
	StopEmitterNow();
	// Must follow StopEmitterNow, which clears the flag. The copy may thus be marked as playing
	// without an emitter; RestartSound looks at the emitter first and still starts one.
	m_playing = source.m_playing;
	m_points.clear();
	// The path is made from the copied nodes, and just when the source had one.
	if (!source.m_points.empty())
		RebuildPoints();
}

bool CSoundItem::CreateModel(int32_t modelId, CModelList* source)
{
	// Built aside and moved in on success, so a failure keeps the former icon and id.
	auto icon = std::make_unique<L_ModelInstance>();
	if (source == nullptr || modelId < 0 || !icon->Setup(uint32_t(modelId), source, 0, nullptr, nullptr))
		return false;
	m_icon = std::move(icon);
	m_iconModelId = modelId;
	return true;
}

void CSoundItem::SetModelInstance(L_ModelInstance* instance)
{
	// Resetting the pointer to the instance it already holds would delete that instance and keep a
	// dangling pointer.
	if (m_icon.get() == instance)
		return;
	m_icon.reset(instance);
}

void CSoundItem::SetModelId(int32_t modelId)
{
	m_iconModelId = modelId;
}

void CSoundItem::RebuildPoints()
{
	m_points.clear();
	// A path needs two points; a single node is played by its position instead.
	if (m_nodes.size() < 2)
		return;
	m_points.reserve(m_nodes.size());
	for (const SoundNode& node : m_nodes)
		m_points.push_back(node.position);
}

void CSoundItem::AddNode(const L_Vector& position, uint32_t nodeId)
{
	SoundNode node;
	node.id = nodeId;
	node.position = L_Vector(position.x, position.y, position.z, 1.0f);
	const bool hadNodes = !m_nodes.empty();
	// Finds the place that keeps ids ascending: 7 added to 4 and 9 goes between them. The order of
	// ids is also the order along the path.
	const auto at = std::lower_bound(m_nodes.begin(), m_nodes.end(), nodeId,
		[](const SoundNode& existing, uint32_t id)
		{ return existing.id < id; });
	// Inserting can move the nodes, so SoundNode pointers taken earlier must not be used
	// afterwards.
	m_nodes.insert(at, node);
	if (m_nodes.size() == 1)
	{
		// A one-node sound stands where its node does.
		StorePosition(node.position);
	}
	if (hadNodes)
	{
		// A second node turns a point into a path, and the running emitter still has the old
		// shape.
		StopSound();
		RebuildPoints();
	}
}

void CSoundItem::RemoveNodeAt(const L_Vector& position)
{
	for (auto node = m_nodes.begin(); node != m_nodes.end(); ++node)
	{
		if (!SamePlace(node->position, position))
			continue;
		// The count has to lose a selected node before the node is gone.
		if (node->selected != 0 && m_selectedNodes > 0)
			--m_selectedNodes;
		m_nodes.erase(node);
		// The erase invalidates the iterator, so the loop must end here.
		break;
	}
	if (m_selectedNodes == 0)
		SetSelected(0);
	StopSound();
	RebuildPoints();
}

void CSoundItem::SetNodePosition(uint32_t nodeId, const L_Vector& position)
{
	SoundNode* node = FindNodeById(nodeId);
	if (node == nullptr)
		return;
	// The given z is the ground: ground 12 with a height of 3 stores 15.
	node->position = L_Vector(position.x, position.y, position.z + node->heightAboveGround, 1.0f);
	if (m_nodes.size() == 1)
	{
		CWorldItem::SetHeightOffset(node->heightAboveGround);
		StorePosition(node->position);
		// A point emitter can be moved while it plays; a path is stopped below and needs a
		// restart.
		L_SoundEmitterManager::SetEmitterPosition(m_emitter, node->position);
		return;
	}
	StopSound();
	RebuildPoints();
}

// The item's own position, the path points and the emitter keep the old place, so a finished drag
// has to bring them up to date.
void CSoundItem::MoveNodeBy(SoundNode& node, const L_Vector& offset)
{
	node.position.x += offset.x;
	node.position.y += offset.y;
	node.position.z += offset.z;
}

void CSoundItem::SetNodeHeight(SoundNode& node, float height)
{
	// Uses the old height, so it must come before the assignment: z 15 at height 3 becomes 17 at
	// height 5.
	node.position.z += height - node.heightAboveGround;
	node.heightAboveGround = height;
	// A one-node sound saves its node's height as its own.
	if (m_nodes.size() == 1)
	{
		CWorldItem::SetHeightOffset(height);
		StorePosition(node.position);
	}
}

SoundNode* CSoundItem::FindNodeById(uint32_t nodeId)
{
	for (SoundNode& node : m_nodes)
		if (node.id == nodeId)
			return &node;
	return nullptr;
}

SoundNode* CSoundItem::FindNodeAt(const L_Vector& position)
{
	for (SoundNode& node : m_nodes)
		if (SamePlace(node.position, position))
			return &node;
	return nullptr;
}

SoundNode* CSoundItem::GetHoveredNode()
{
	for (SoundNode& node : m_nodes)
		if (node.hovered != 0)
			return &node;
	return nullptr;
}

void CSoundItem::SelectNodeAt(const L_Vector& position)
{
	SoundNode* node = FindNodeAt(position);
	// Skipping a node that is already selected keeps m_selectedNodes from counting it twice.
	if (node == nullptr || node->selected != 0)
		return;
	node->selected = 1;
	++m_selectedNodes;
	SetSelected(1);
}

void CSoundItem::DeselectNodeAt(const L_Vector& position)
{
	SoundNode* node = FindNodeAt(position);
	if (node == nullptr || node->selected == 0)
		return;
	node->selected = 0;
	if (m_selectedNodes > 0)
		--m_selectedNodes;
	if (m_selectedNodes == 0)
		SetSelected(0);
}

void CSoundItem::SelectAllNodes()
{
	for (SoundNode& node : m_nodes)
		node.selected = 1;
	m_selectedNodes = uint32_t(m_nodes.size());
	SetSelected(1);
}

void CSoundItem::DeselectAllNodes()
{
	for (SoundNode& node : m_nodes)
		node.selected = 0;
	m_selectedNodes = 0;
	SetSelected(0);
}

// The pointers refer into m_nodes and hold until a node is added or removed.
void CSoundItem::CollectSelectedNodes(std::vector<SoundNode*>& nodes)
{
	nodes.clear();
	for (SoundNode& node : m_nodes) // already in node-id order
		if (node.selected != 0)
			nodes.push_back(&node);
}

void CSoundItem::StopSound()
{
	if (m_emitter != 0)
		L_SoundEmitterManager::StopEmitter(m_emitter, 1.0f);
	// The handle is forgotten at once while the fade runs on, so RestartSound can start a new
	// emitter straight away.
	m_emitter = 0;
	m_playing = 0;
}

void CSoundItem::RestartSound()
{
	// An emitter whose playing flag is clear is stopped and replaced; one that is marked as
	// playing is left alone by the next test.
	if (m_emitter != 0 && m_playing == 0)
		StopSound();
	if (m_emitter != 0)
		return;
	if (m_event == -1)
	{
		m_playing = 0;
		return;
	}
	if (m_nodes.empty())
		return;
	if (m_nodes.size() == 1)
		m_emitter = L_SoundEmitterManager::PlayEmitterAt(m_event, m_volume, FadeInTime, m_nodes[0].position, m_minimumRange, m_maximumRange);
	else
	{
		// MoveNodeBy may have left the points behind the nodes, so they are made again before the
		// emitter takes them.
		RebuildPoints();
		m_emitter = L_SoundEmitterManager::PlayEmitterAtPosition(
			m_event, m_volume, FadeInTime, uint32_t(m_points.size()), m_points.data(), m_minimumRange, m_maximumRange);
	}
	m_playing = 1;
}

void CSoundItem::SetVolume(float volume)
{
	m_volume = volume;
	L_SoundEmitterManager::SetEmitterVolume(m_emitter, volume, 0.5f);
}

bool CSoundItem::HitTest(const L_Vector& origin, const L_Vector& direction)
{
	bool any = false;
	// No early exit: every node is tested so that marks of the previous test are cleared. Several
	// nodes can be marked at once, and the lowest id then counts as the hovered one.
	for (SoundNode& node : m_nodes)
	{
		L_Vector hit;
		node.hovered = RayIntersectSphere(origin, direction, node.position, NodeRadius, hit) ? 1 : 0;
		any = any || node.hovered != 0;
	}
	return any;
}

CItemHit CSoundItem::GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const
{
	for (const SoundNode& node : m_nodes)
		if (node.hovered != 0)
			return HandleHit(node.position, NodeRadius, origin, direction, eye);
	return CItemHit();
}

void CSoundItem::UpdateVisibility()
{
	// The larger range decides, so ranges 20 and 40 test a sphere of 40 around each node; the
	// floor of 1 keeps a sound without ranges from shrinking to a point.
	const float radius = std::max(std::max(m_minimumRange, m_maximumRange), 1.0f);
	bool visible = false;
	for (const SoundNode& node : m_nodes)
	{
		bool inside = false;
		if (L_Rasterizer::TestSphereInFrustum(node.position, inside, radius))
		{
			visible = true;
			break;
		}
	}
	SetVisible(visible ? 1 : 0);
}

void CSoundItem::DrawHandle(ItemHost* owner, bool forced)
{
	if ((!IsVisible() && !forced) || owner == nullptr)
		return;
	// The former state is kept and put back at the end, since the ranges below are drawn unlit.
	const bool lit = L_Rasterizer::EnableLighting(true);
	L_Rasterizer::SetDefaultMaterial();
	if (m_icon != nullptr)
	{
		// Read once, so the icon has the same time at every node.
		const uint32_t tick = GetTickCount();
		for (const SoundNode& node : m_nodes)
		{
			const L_Matrix world = L_Matrix::FromTranslation(node.position);
			L_Rasterizer::SetWorldMatrix(world);
			// One instance serves all nodes: it is moved and rendered for each in turn.
			m_icon->SetWorldMatrix(tick, world, false);
			m_icon->Render(nullptr);
		}
	}
	if (owner->GetSettings().showSoundRanges != 0)
	{
		L_Rasterizer::EnableLighting(false);
		L_Rasterizer::SetDefaultMaterial();
		DrawRanges(*owner);
	}
	L_Rasterizer::EnableLighting(lit);
}

void CSoundItem::DrawRanges(ItemHost& owner) const
{
	if (owner.GetEditSubMode() == ItemHost::SubModeSelect)
		for (const SoundNode& node : m_nodes)
			if (node.hovered != 0)
			{
				L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(node.position));
				L_Rasterizer::DrawWireSphere(8, NodeRadius, L_Color::Green, 6, 12);
			}
	if (m_nodes.size() == 1)
	{
		L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(m_nodes[0].position));
		L_Rasterizer::DrawWireSphere(8, m_minimumRange, MinimumRangeColor, 6, 12);
		L_Rasterizer::DrawWireSphere(8, m_maximumRange, MaximumRangeColor, 6, 12);
		return;
	}
	// Around every segment a capsule of each range, laid along it.
	for (size_t i = 1; i < m_nodes.size(); ++i)
	{
		const L_Vector& from = m_nodes[i - 1].position;
		const L_Vector& to = m_nodes[i].position;
		const L_Vector along = to - from;
		const float length = along.Length();
		float heading = 0.0f, pitch = 0.0f;
		along.GetHeadingPitch(heading, pitch, false);
		// Brings the pitch to the side that the sign of z asks for. A falling segment reported as
		// 0.5 becomes about 5.78, the same angle as -0.5.
		if ((pitch > Pi * 0.5f) != (along.z < 0.0f))
			pitch = 2.0f * Pi - pitch;
		L_Matrix turnIn, tilt, turn, toMiddle, step, orientation, world;
		// The turns are combined in the order quarter turn, pitch, heading; the move to the
		// segment's middle comes last so that the capsule turns about its own centre.
		turnIn.SetRotationZ(-Pi * 0.5f);
		tilt.SetRotationX(pitch);
		turn.SetRotationZ(heading);
		L_Matrix::Multiply(step, turnIn, tilt);
		L_Matrix::Multiply(orientation, step, turn);
		const L_Vector middle(from.x + along.x * 0.5f, from.y + along.y * 0.5f, from.z + along.z * 0.5f);
		toMiddle = L_Matrix::FromTranslation(middle);
		L_Matrix::Multiply(world, orientation, toMiddle);
		L_Rasterizer::SetWorldMatrix(world);
		// The total length includes both round ends: a segment of 30 with range 20 gives 70,
		// reaching one range past each node.
		L_Rasterizer::DrawWireCapsule(m_minimumRange, length + 2.0f * m_minimumRange, 12, MinimumRangeColor);
		L_Rasterizer::DrawWireCapsule(m_maximumRange, length + 2.0f * m_maximumRange, 12, MaximumRangeColor);
	}
	// Keeps the last capsule's placement from carrying over into later drawing.
	L_Rasterizer::SetWorldMatrix(L_Matrix());
}
