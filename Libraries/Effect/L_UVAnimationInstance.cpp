/*
 * Runs one UV animation and keeps the texture coordinates in corners up to date. Bind clears the
 * instance, takes the start frame, speeds and orientation from the definition and writes the first
 * corners. SetStartTime then sets the time from which Update measures; until then Update does
 * nothing. Update either steps the frame clock or moves the scroll offsets, and the play mode
 * decides which of the two Compute methods writes the corners.
 */
#include "L_UVAnimationInstance.h"

#include "L_PointerList.h"
#include "L_Random.h"
#include "L_UVAnimation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// These values index the slots arrays and the columns of both tables below, so their order must
// match the tables.
enum Corner
{
	BottomLeft,
	BottomRight,
	TopLeft,
	TopRight
};

// The slots of bottom-left, bottom-right, top-left and top-right for each quarter turn.
constexpr uint32_t RotatedSlots[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};

// The fixed coordinates of a tiled quad (bottom-left, bottom-right, top-left, top-right).
constexpr L_Vector2 TiledCorners[3][4] = {
	{{0.0f, 1.0f}, {2.0f, 1.0f}, {0.0f, 0.0f}, {2.0f, 0.0f}},
	{{0.0f, 2.0f}, {1.0f, 2.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}},
	{{0.0f, 2.0f}, {2.0f, 2.0f}, {0.0f, 0.0f}, {2.0f, 0.0f}},
};

// Brings a scroll offset back into its period once it has left it: below 0 by more than its
// extent, or above the period. The remainder stands for repeated steps of one period, which
// could take for ever on an offset far out of range.
float WrapScrollOffset(float offset, float period, float extent)
{
	// With period 1 and extent 0.25, an offset of -0.2 stays, because part of the frame still
	// reaches past 0, while -0.3 becomes 0.7.
	if (offset < 0.0f && offset + extent < 0.0f)
	{
		offset = std::fmod(offset, period);
		// fmod keeps the sign of the offset: -1.3 leaves -0.3, and one period more gives 0.7.
		if (offset < 0.0f)
			offset += period;
	}
	else if (offset > period)
	{
		offset = std::fmod(offset, period);
		// Repeated steps down would stop at the period itself, not at 0: with period 1, an offset
		// of 2.0 becomes 1.0.
		if (offset == 0.0f)
			offset = period;
	}
	return offset;
}

void WriteQuad(L_Vector2* corners, const uint32_t slots[4], float left, float top, float width, float height)
{
	corners[slots[BottomLeft]] = {left, top + height};
	corners[slots[BottomRight]] = {left + width, top + height};
	corners[slots[TopLeft]] = {left, top};
	corners[slots[TopRight]] = {left + width, top};
}
}

L_Random& L_UVAnimationInstance::Random()
{
	// One generator serves all instances, so each draw shifts the values the next instance gets.
	static L_Random generator;
	return generator;
}

void L_UVAnimationInstance::Init()
{
	m_node = nullptr;
	m_definition = nullptr;
	m_started = false;
	m_lastUpdate = 0xFFFFFFFFu;
	m_clock = L_AnimationClock();
	// Binding runs through here, so a frame chosen with SetFrame has to be set after Bind.
	m_presetFrame = 0;
	m_speedU = m_speedV = 0.0f;
	m_offsetU = m_offsetV = 0.0f;
	m_rotation = m_flip = 0;
}

bool L_UVAnimationInstance::Bind(const L_PointerListNode* node)
{
	return Bind(node, nullptr);
}

bool L_UVAnimationInstance::BindDefinition(const L_UVAnimation* definition)
{
	return Bind(nullptr, definition);
}

bool L_UVAnimationInstance::Bind(const L_PointerListNode* node, const L_UVAnimation* definition)
{
	Init();
	m_node = node;
	m_definition = definition;
	// Looked up only after both sources are stored. A node with a null value fails too, and the
	// second Init then drops the node again.
	const L_UVAnimation* bound = GetDefinition();
	if (bound == nullptr)
	{
		Init();
		return false;
	}
	Restart(*bound);
	return true;
}

void L_UVAnimationInstance::SetStartTime(uint32_t time)
{
	// Only Init clears this flag, so a new start time counts again after rebinding.
	if (m_started)
		return;
	m_lastUpdate = time;
	m_started = true;
}

const L_UVAnimation* L_UVAnimationInstance::GetDefinition() const
{
	if (m_definition != nullptr)
		return m_definition;
	// The node's value is read afresh on each call, so the instance follows whatever the node
	// holds at that moment.
	return m_node != nullptr ? static_cast<const L_UVAnimation*>(m_node->value) : nullptr;
}

HLTEXTURE L_UVAnimationInstance::GetTexture() const
{
	const L_UVAnimation* definition = GetDefinition();
	return definition != nullptr ? definition->texture : nullptr;
}

void L_UVAnimationInstance::Restart(const L_UVAnimation& definition)
{
	L_Random& random = Random();
	m_clock.reverse = false;
	// Drawn once per binding and kept for the whole run; the range only lengthens the frame time.
	m_clock.frameTime = definition.frameTime +
		(definition.frameTimeRange > 0 ? random.NextBelow(definition.frameTimeRange) : 0);
	switch (definition.startFrameMode)
	{
	case L_UVAnimation::StartFirst:
		m_clock.frame = 0;
		break;
	case L_UVAnimation::StartRandom:
		m_clock.frame = random.NextBelow(definition.frameCount);
		break;
	case L_UVAnimation::StartPreset:
		m_clock.frame = m_presetFrame;
		break;
	case L_UVAnimation::StartLast:
		m_clock.frame = definition.GetLastFrame();
		break;
	default:
		break;
	}
	// The clock's time has to agree with the chosen frame. An unknown start mode leaves the clock
	// as Init made it.
	if (definition.startFrameMode <= L_UVAnimation::StartLast)
		m_clock.time = L_AnimationClock::Span(m_clock.frame, m_clock.frameTime);

	switch (definition.randomOrientation)
	{
	case 0:
		m_rotation = definition.rotation;
		m_flip = definition.flip;
		break;
	case 1:
		m_rotation = random.NextBelow(4);
		m_flip = definition.flip;
		break;
	case 2:
		m_rotation = definition.rotation;
		m_flip = random.NextBelow(4);
		break;
	case 3:
		m_rotation = random.NextBelow(4);
		m_flip = random.NextBelow(4);
		break;
	// Any other value leaves the rotation and flip at the 0 set by Init.
	default:
		break;
	}

	// Has to follow the assignment of the clock's time above, which would overwrite the added
	// frame time.
	if (definition.playMode == L_UVAnimation::PlayOnceBackward || definition.playMode == L_UVAnimation::PlayLoopBackward)
	{
		m_clock.time += m_clock.frameTime;
		m_clock.reverse = true;
	}
	if (definition.playMode == L_UVAnimation::PlayScroll)
	{
		m_offsetU = definition.startU;
		m_offsetV = definition.startV;
		m_speedU = definition.scrollU;
		// The random part is centred on the stored speed: a speed of 1 with a range of 0.2 gives
		// 0.9 to 1.1.
		if (definition.scrollURange != 0.0f)
			m_speedU += random.RangeFloat(0.0f, definition.scrollURange) - definition.scrollURange * 0.5f;
		m_speedV = definition.scrollV;
		if (definition.scrollVRange != 0.0f)
			m_speedV += random.RangeFloat(0.0f, definition.scrollVRange) - definition.scrollVRange * 0.5f;
		// Scrolling does not use the frame clock, so whatever the start mode chose is undone and
		// GetFrame reports 0.
		m_clock.frame = 0;
		m_clock.time = 0;
		m_clock.frameTime = 0;
		m_clock.reverse = false;
		ComputeScrollUVs(definition);
	}
	else
		ComputeFrameUVs(definition);
}

void L_UVAnimationInstance::Update(uint32_t now)
{
	const L_UVAnimation* definition = GetDefinition();
	if (!m_started || definition == nullptr || now == m_lastUpdate)
		return;
	// Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
	// is 32 ms.
	const uint32_t elapsed = now - m_lastUpdate;
	m_lastUpdate = now;
	if (definition->playMode == L_UVAnimation::PlayScroll)
	{
		if (m_speedU == 0.0f && m_speedV == 0.0f)
			return;
		// Speeds are per second and elapsed is in ms: 0.5 over 200 ms moves the offset by 0.1.
		m_offsetU += m_speedU * float(elapsed) * 0.001f;
		m_offsetV += m_speedV * float(elapsed) * 0.001f;
		const uint32_t tiling = definition->HasTiling() ? definition->tiling : 0;
		const bool doubleU = tiling == 1 || tiling == 3;
		const bool doubleV = tiling == 2 || tiling == 3;
		// The extent is the width the quad covers: 2 on a doubled axis, 1 on the other axis of a
		// tiled quad, else the frame's own size. A doubled axis also wraps at 2 instead of 1.
		const float extentU = doubleU ? 2.0f : (tiling != 0 ? 1.0f : definition->frameWidth);
		const float extentV = doubleV ? 2.0f : (tiling != 0 ? 1.0f : definition->frameHeight);
		m_offsetU = WrapScrollOffset(m_offsetU, doubleU ? 2.0f : 1.0f, extentU);
		m_offsetV = WrapScrollOffset(m_offsetV, doubleV ? 2.0f : 1.0f, extentV);
		ComputeScrollUVs(*definition);
		return;
	}
	const uint32_t before = m_clock.frame;
	m_clock.Step(elapsed, definition->frameCount, definition->playMode);
	// The corners depend on the frame alone here, so they are rewritten only when it changes.
	if (m_clock.frame != before)
		ComputeFrameUVs(*definition);
}

void L_UVAnimationInstance::SetFrame(uint32_t frame)
{
	const L_UVAnimation* definition = GetDefinition();
	if (definition == nullptr)
		return;
	frame = std::min(frame, definition->GetLastFrame());
	m_clock.frame = m_presetFrame = frame;
	ComputeFrameUVs(*definition);
}

bool L_UVAnimationInstance::SetQuadOrder(const L_UVAnimation& definition, uint32_t slots[4])
{
	// slots[c] tells which entry of corners receives the coordinates of corner c. After one
	// quarter turn the bottom-left coordinates go to entry 2. The range test keeps the table read
	// in bounds.
	for (int corner = 0; corner < 4; ++corner)
		slots[corner] = m_rotation < 4 ? RotatedSlots[m_rotation][corner] : 0;
	// The flip swaps slots that are already rotated, so rotation comes first. Flip 3 swaps both
	// diagonals, which turns 0, 1, 2, 3 into 3, 2, 1, 0, the same as two quarter turns.
	switch (m_flip)
	{
	case 1:
		std::swap(slots[BottomLeft], slots[BottomRight]);
		std::swap(slots[TopLeft], slots[TopRight]);
		break;
	case 2:
		std::swap(slots[BottomLeft], slots[TopLeft]);
		std::swap(slots[BottomRight], slots[TopRight]);
		break;
	case 3:
		std::swap(slots[BottomLeft], slots[TopRight]);
		std::swap(slots[BottomRight], slots[TopLeft]);
		break;
	default:
		break;
	}
	// False leaves the corners for the caller to write through slots. True means the fixed tiled
	// coordinates are already in place, and the frame's position and size play no part.
	if (!definition.HasTiling())
		return false;
	for (int corner = 0; corner < 4; ++corner)
		corners[slots[corner]] = TiledCorners[definition.tiling - 1][corner];
	return true;
}

void L_UVAnimationInstance::ComputeFrameUVs(const L_UVAnimation& definition)
{
	if (definition.playMode == L_UVAnimation::PlayScroll)
		return;
	// A sheet of no columns would divide by zero; it is taken as one column.
	const uint64_t columns = definition.columns != 0 ? definition.columns : 1;
	const uint64_t frame = m_clock.frame;
	const float width = definition.frameWidth;
	const float height = definition.frameHeight;
	// The gutter widens the step between frames, not the frame: a width of 0.25 on a texture 256
	// texels wide steps by 0.25390625.
	const float stepU = width + (definition.gutter != 0 ? definition.texelWidth : 0.0f);
	const float stepV = height + (definition.gutter != 0 ? definition.texelHeight : 0.0f);
	const float left = float(frame % columns) * stepU + definition.startU;
	switch (definition.vertexLayout)
	{
	case L_UVAnimation::LayoutTrianglePair:
	{
		// Each row of cells holds two runs of frames, first the lower-left triangles of its cells,
		// then the upper-right ones. With 4 columns, frame 6 is the upper-right triangle of column
		// 2 in row 0.
		const float top = float(frame / (2 * columns)) * stepV + definition.startV;
		if (frame % (2 * columns) < columns)
		{
			corners[0] = {left, top + height};
			corners[1] = {left + width, top + height};
			corners[2] = {left, top};
		}
		else
		{
			// Entry 0 is the right-angled corner in both halves, so this triangle is the first one
			// given a half turn within the same cell.
			corners[0] = {left + width, top};
			corners[1] = {left, top};
			corners[2] = {left + width, top + height};
		}
		break;
	}
	case L_UVAnimation::LayoutApexTriangle:
	{
		const float top = float(frame / columns) * stepV + definition.startV;
		corners[0] = {left, top + height};
		corners[1] = {left + width, top + height};
		corners[2] = {left + width * 0.5f, top};
		break;
	}
	// An unknown layout is drawn as a quad; GetVertexCount makes the same choice.
	default:
	{
		uint32_t slots[4];
		if (SetQuadOrder(definition, slots))
			break;
		WriteQuad(corners, slots, left, float(frame / columns) * stepV + definition.startV, width, height);
		break;
	}
	}
}

void L_UVAnimationInstance::ComputeScrollUVs(const L_UVAnimation& definition)
{
	if (definition.playMode != L_UVAnimation::PlayScroll)
		return;
	const float u = m_offsetU, v = m_offsetV;
	const float width = definition.frameWidth, height = definition.frameHeight;
	switch (definition.vertexLayout)
	{
	case L_UVAnimation::LayoutTrianglePair:
		corners[0] = {u, v + height};
		corners[1] = {u + width, v + height};
		corners[2] = {u, v};
		break;
	case L_UVAnimation::LayoutApexTriangle:
		corners[0] = {u, v + height};
		corners[1] = {u + width, v + height};
		corners[2] = {u + width * 0.5f, v};
		break;
	default:
	{
		uint32_t slots[4];
		if (SetQuadOrder(definition, slots))
		{
			// SetQuadOrder wrote the tiled coordinates without the scroll offset, so they are
			// written again with it, through the same slots. Twice across at an offset of 0.25
			// runs U from 0.25 to 2.25.
			for (int corner = 0; corner < 4; ++corner)
			{
				const L_Vector2& tiled = TiledCorners[definition.tiling - 1][corner];
				corners[slots[corner]] = {tiled.x + u, tiled.y + v};
			}
			break;
		}
		WriteQuad(corners, slots, u, v, width, height);
		break;
	}
	}
}

uint32_t L_UVAnimationInstance::GetVertexLayout() const
{
	const L_UVAnimation* definition = GetDefinition();
	// Without a definition this is the quad layout, so the counts below come out as 4 vertices, 6
	// indices and 2 primitives.
	return definition != nullptr ? definition->vertexLayout : 0;
}

uint32_t L_UVAnimationInstance::GetVertexCount() const
{
	const uint32_t layout = GetVertexLayout();
	return layout == L_UVAnimation::LayoutTrianglePair || layout == L_UVAnimation::LayoutApexTriangle ? 3 : 4;
}

uint32_t L_UVAnimationInstance::GetIndexCount() const
{
	// A quad is two triangles over four shared vertices, hence six indices.
	return GetVertexCount() == 3 ? 3 : 6;
}

uint32_t L_UVAnimationInstance::GetPrimitiveCount() const
{
	return GetVertexCount() == 3 ? 1 : 2;
}
