#include "L_LakeRipples.h"

#include "L_File.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_LakePatch.h"
#include "PlatformTime.h"

#include <algorithm>
#include <utility>

namespace
{
L_LakeTickSource g_tickSource = nullptr;

uint32_t CurrentTick()
{
	return g_tickSource != nullptr ? g_tickSource() : GetTickCount();
}

uint32_t ClampInterval(uint32_t milliseconds)
{
	return milliseconds <= 32 ? 33 : std::min<uint32_t>(milliseconds, 1000);
}
}

void L_LakeRipples::SetTickSource(L_LakeTickSource source)
{
	g_tickSource = source;
}

L_LakeRipples::L_LakeRipples()
{
	Reset();
}

L_LakeRipples::~L_LakeRipples()
{
	FreeGrids();
}

void L_LakeRipples::Reset()
{
	FreeGrids();
	enabled = 1;
	randomRipples = 0;
	lake = nullptr;
	lastStep = lastDrop = 0;
	dampening = DefaultDampening;
	updateInterval = DefaultUpdateInterval;
	minAmplitude = DefaultMinAmplitude;
	maxAmplitude = DefaultMaxAmplitude;
	randomInterval = DefaultRandomInterval;
	frequency = DefaultFrequency;
	random.Seed(CurrentTick());
}

bool L_LakeRipples::Attach(L_Lake* owner)
{
	Reset();
	lake = owner;
	AllocateGrids();
	return true;
}

void L_LakeRipples::FreeGrids()
{
	delete[] previous;
	delete[] current;
	delete[] next;
	previous = current = next = nullptr;
	columns = rows = 0;
}

void L_LakeRipples::AllocateGrids()
{
	if (lake == nullptr || !lake->IsCreated())
		return;
	columns = lake->GetVertexColumns();
	rows = lake->GetVertexRows();
	const size_t count = size_t(columns) * rows;
	previous = new float[count]();
	current = new float[count]();
	next = new float[count]();
}

// Settings

void L_LakeRipples::SetEnabled(uint8_t flag)
{
	if (flag == enabled)
		return;
	FreeGrids();
	enabled = flag;
	if (enabled != 0)
		AllocateGrids();
}

void L_LakeRipples::SetDampening(float value)
{
	dampening = ClampLakeValue(value, 0.001f, 0.5f);
}

void L_LakeRipples::SetUpdateInterval(uint32_t milliseconds)
{
	updateInterval = ClampInterval(milliseconds);
}

void L_LakeRipples::SetRandomRippleInterval(uint32_t milliseconds)
{
	randomInterval = ClampInterval(milliseconds);
}

void L_LakeRipples::SetMinAmplitude(float value)
{
	minAmplitude = std::min(ClampLakeValue(value, 0.0f, 0.1f), maxAmplitude);
}

void L_LakeRipples::SetMaxAmplitude(float value)
{
	maxAmplitude = ClampLakeValue(value, 0.0f, 0.1f);
	if (maxAmplitude < minAmplitude)
		maxAmplitude = minAmplitude;
}

void L_LakeRipples::SetFrequency(float value)
{
	frequency = ClampLakeValue(value, 0.0f, 1.0f);
}

// Heights

float L_LakeRipples::GetHeight(uint32_t c, uint32_t r) const
{
	return current != nullptr && c < columns && r < rows ? current[c + size_t(r) * columns] : 0.0f;
}

float L_LakeRipples::GetVelocity(uint32_t c, uint32_t r) const
{
	if (current == nullptr || c >= columns || r >= rows)
		return 0.0f;
	const size_t n = c + size_t(r) * columns;
	return current[n] - previous[n];
}

void L_LakeRipples::SetHeight(uint32_t c, uint32_t r, float height)
{
	if (current != nullptr && c < columns && r < rows)
		current[c + size_t(r) * columns] = height;
}

// Simulation

bool L_LakeRipples::IsSimulated(uint32_t c, uint32_t r) const
{
	return c > 0 && c + 1 < columns && r > 0 && r + 1 < rows &&
		(lake->GetVertexFlags(c, r) & (LakeVertexDry | LakeVertexEdge)) == 0;
}

template <typename Visit>
void L_LakeRipples::ForEachSimulatedVertex(Visit visit) const
{
	const uint32_t side = lake->GetPatchCells() + 1;
	for (L_PointerListNode* node = lake->GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
	{
		const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
		const uint32_t c0 = patch.FirstColumn(), r0 = patch.FirstRow();
		for (uint32_t r = r0; r < r0 + side; ++r)
			for (uint32_t c = c0; c < c0 + side; ++c)
				if (IsSimulated(c, r))
					visit(c + size_t(r) * columns);
	}
}

void L_LakeRipples::Update(uint32_t time)
{
	if (current == nullptr)
		return;
	if (time - lastStep >= updateInterval)
	{
		lastStep = time;
		// A viscous lake damps towards half of each step.
		const float k = (0.5f - dampening) * lake->GetViscosity() + dampening;
		std::fill(next, next + size_t(columns) * rows, 0.0f);
		ForEachSimulatedVertex([this, k](size_t n)
			{
			const float u = (current[n + 1] + current[n - 1] + current[n - columns] + current[n + columns]) * 0.5f - previous[n];
			next[n] = u - u * k; });
		float* oldPrevious = previous;
		previous = current;
		current = next;
		next = oldPrevious;
	}
	AddRandomRipples(time);
}

void L_LakeRipples::AddRandomRipples(uint32_t time)
{
	if (randomRipples == 0 || current == nullptr || time - lastDrop < randomInterval)
		return;
	lastDrop = time;
	if (!(maxAmplitude > 0.0f))
		return;
	const float range = L_LakeManager::GetWindStrength() * (maxAmplitude - minAmplitude) + minAmplitude;
	const uint32_t side = lake->GetPatchCells() + 1;
	const uint32_t n = side * side;
	// A frequency read from a file is not clamped; the skip stays a count from 0 to n.
	const uint32_t skip = uint32_t(ClampLakeValue(float(n) - frequency * float(n), 0.0f, float(n)));
	uint32_t counter = 0;
	ForEachSimulatedVertex([&](size_t at)
		{
		if (counter < skip)
		{
			++counter;
			return;
		}
		counter = 0;
		current[at] += random.RangeFloat(-range, range); });
}

// File form

bool L_LakeRipples::Write(L_File& file) const
{
	return file.WriteU32(RecordVersion) && file.Write(&enabled, 1, 1) && file.Write(&dampening, 4, 1) &&
		file.WriteU32(updateInterval) && file.Write(&randomRipples, 1, 1) && file.Write(&minAmplitude, 4, 1) &&
		file.Write(&maxAmplitude, 4, 1) && file.WriteU32(randomInterval) && file.Write(&frequency, 4, 1);
}

bool L_LakeRipples::Read(L_File& file)
{
	uint32_t version = 0;
	uint8_t flag = 0;
	if (!file.ReadU32(version) || (version != 100 && version != 101) || !file.Read(&flag, 1, 1) || !file.Read(&dampening, 4, 1))
		return false;
	SetEnabled(flag);
	if (version == 100)
		return true;
	return file.ReadU32(updateInterval) && file.Read(&randomRipples, 1, 1) && file.Read(&minAmplitude, 4, 1) &&
		file.Read(&maxAmplitude, 4, 1) && file.ReadU32(randomInterval) && file.Read(&frequency, 4, 1);
}
