// A placed sound: an ambient emitter of a "SoundEvents" row heard around one point or along a
// path of nodes. It keeps its nodes in node-id order, the path's points as the sound system
// takes them, its emitter while it plays, its volume and ranges, and the icon model drawn at
// every node. Every change to its nodes stops it; the undo actions start it again.
#pragma once

#include "CWorldItem.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class L_ModelInstance;

struct SoundNode
{
	uint32_t id = 0; // unique across the document: from its one id counter
	L_Vector position{0.0f, 0.0f, 0.0f, 1.0f};
	uint8_t selected = 0;
	uint8_t hovered = 0; // set by the last hit test
	float heightAboveGround = 0.0f;
};

class CSoundItem : public CWorldItem
{
public:
	static constexpr int32_t IconModelId = 2011;
	static constexpr float NodeRadius = 1.0f; // the pick and selection sphere of a node
	static constexpr float DefaultMinimumRange = 20.0f;
	static constexpr float DefaultMaximumRange = 40.0f;
	static constexpr float FadeInTime = 1.0f; // a placed sound comes in softly

	// Life cycle. The destructor resets the sound, which stops its emitter.
	CSoundItem();
	~CSoundItem() override;
	void Reset() override;
	// Copies identity, nodes, counts, event, playing flag, volume and ranges; the emitter and
	// the icon model stay the destination's own (its emitter is stopped).
	void CopyFrom(const CSoundItem& source);

	// Drawing and picking.
	bool CreateModel(int32_t modelId, CModelList* source) override;
	void DrawHandle(ItemHost* owner, bool forced) override;
	void UpdateVisibility() override;
	bool HitTest(const L_Vector& origin, const L_Vector& direction) override; // marks hovered nodes
	// The handle of the hovered node, the one a click takes (GetHoveredNode).
	CItemHit GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const override;
	void SetModelInstance(L_ModelInstance* instance) override; // takes ownership
	void SetModelId(int32_t modelId) override;
	L_ModelInstance* GetModelInstance() const override { return m_icon.get(); }
	int32_t GetModelId() const override { return m_iconModelId; }

	// Nodes.
	void AddNode(const L_Vector& position, uint32_t nodeId);
	void RemoveNodeAt(const L_Vector& position); // the first node at exactly that x, y, z
	// z becomes position z + the node's height above ground; a one-node sound carries its node's
	// place and height into its own and moves its emitter.
	void SetNodePosition(uint32_t nodeId, const L_Vector& position);
	void MoveNodeBy(SoundNode& node, const L_Vector& offset); // a drag's step: the stored place only
	// The node goes up or down by the change of its height above ground; the emitter stays.
	void SetNodeHeight(SoundNode& node, float height);
	SoundNode* FindNodeById(uint32_t nodeId);
	SoundNode* FindNodeAt(const L_Vector& position);
	SoundNode* GetHoveredNode();
	const std::vector<SoundNode>& GetNodes() const { return m_nodes; }
	std::vector<SoundNode>& GetNodes() { return m_nodes; }
	uint32_t GetNodeCount() const { return uint32_t(m_nodes.size()); }
	const std::vector<L_Vector>& GetPoints() const { return m_points; }

	// Node selection; the sound is selected while any node is.
	void SelectNodeAt(const L_Vector& position);
	void DeselectNodeAt(const L_Vector& position);
	void SelectAllNodes();
	void DeselectAllNodes();
	void CollectSelectedNodes(std::vector<SoundNode*>& nodes); // by node id
	uint32_t GetSelectedNodeCount() const { return m_selectedNodes; }

	// Playing.
	void StopSound(); // fades out over a second
	// Starts the emitter unless one plays: at the node, or along the path of two or more.
	void RestartSound();
	void SetVolume(float volume);
	uint32_t GetEmitter() const { return m_emitter; }
	bool IsPlaying() const { return m_playing != 0; }

	// Values.
	int32_t GetEvent() const { return m_event; }
	void SetEvent(int32_t event) { m_event = event; }
	float GetVolume() const { return m_volume; }
	float GetMinimumRange() const { return m_minimumRange; }
	float GetMaximumRange() const { return m_maximumRange; }
	void SetMinimumRange(float range) { m_minimumRange = range; }
	void SetMaximumRange(float range) { m_maximumRange = range; }
	// The record's word the editor does not use, carried from Open to Save.
	uint32_t GetReserved() const { return m_reserved; }
	void SetReserved(uint32_t reserved) { m_reserved = reserved; }

private:
	void RebuildPoints();
	void StopEmitterNow();
	void DrawRanges(ItemHost& owner) const;

	std::vector<SoundNode> m_nodes; // ascending node id
	std::vector<L_Vector> m_points; // the path the emitter plays along; empty below two nodes
	uint32_t m_selectedNodes = 0;
	uint32_t m_emitter = 0; // 0: none
	int32_t m_event = -1;
	uint8_t m_playing = 0;
	float m_volume = 0.0f;
	float m_minimumRange = 0.0f;
	float m_maximumRange = 0.0f;
	std::unique_ptr<L_ModelInstance> m_icon;
	int32_t m_iconModelId = -1;
	uint32_t m_reserved = 0;
};
