// A running UV animation: its own clock, frame, scroll offsets and orientation, and the texture
// coordinates of the four corners that drawing code copies into its vertices. It is bound to a
// definition either through a node of the UV animation cache (whose value is the L_UVAnimation)
// or directly; the direct one wins when both are set.
#pragma once

#include "L_AnimationClock.h"
#include "L_ResourcePool.h"
#include "L_Vector2.h"

#include <cstdint>

class L_Random;
class L_UVAnimation;
struct L_PointerListNode;

class L_UVAnimationInstance
{
public:
	L_UVAnimationInstance() { Init(); }
	~L_UVAnimationInstance() { Init(); }

	// Binding. Each clears the instance first; false without a definition. The animation starts
	// at the frame and orientation the definition asks for and runs from SetStartTime on.
	void Init(); // everything but the corners
	bool Bind(const L_PointerListNode* node);
	bool BindDefinition(const L_UVAnimation* definition);
	void SetStartTime(uint32_t time); // only the first call counts

	// Running.
	void Update(uint32_t now);
	void SetFrame(uint32_t frame); // clamped to the last frame; also the preset frame

	// Queries.
	const L_UVAnimation* GetDefinition() const;
	HLTEXTURE GetTexture() const;
	uint32_t GetFrame() const { return m_clock.frame; }
	float GetScrollOffsetU() const { return m_offsetU; }
	float GetScrollOffsetV() const { return m_offsetV; }
	uint32_t GetRotation() const { return m_rotation; }
	uint32_t GetFlip() const { return m_flip; }
	uint32_t GetVertexCount() const;
	uint32_t GetIndexCount() const;
	uint32_t GetPrimitiveCount() const;
	uint32_t GetVertexLayout() const;

	// The draws of every UV animation come from this generator, apart from the effects' own.
	static L_Random& Random();

	// Texture coordinates per corner slot; a quad with no rotation or flip holds bottom-left,
	// bottom-right, top-left, top-right (V grows downward). Triangles use slots 0 to 2.
	L_Vector2 corners[4];

private:
	bool Bind(const L_PointerListNode* node, const L_UVAnimation* definition);
	void Restart(const L_UVAnimation& definition);
	void ComputeFrameUVs(const L_UVAnimation& definition);
	void ComputeScrollUVs(const L_UVAnimation& definition);
	bool SetQuadOrder(const L_UVAnimation& definition, uint32_t slots[4]);

	const L_PointerListNode* m_node;
	const L_UVAnimation* m_definition;
	bool m_started;
	uint32_t m_lastUpdate;
	L_AnimationClock m_clock;
	uint32_t m_presetFrame;
	float m_speedU, m_speedV;
	float m_offsetU, m_offsetV;
	uint32_t m_rotation, m_flip;
};
