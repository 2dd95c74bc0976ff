/*
 * Moves ripples over a lake's vertex grid. Attach binds the lake and allocates three height grids;
 * Update computes a step of the visible patches into next, then rotates the pointers so that
 * current is the newest state and previous the one before it. AddRandomRipples adds drops straight
 * into current, and the following step spreads them. A null current means there are no grids, and
 * stepping, drops and height access then do nothing. The setters clamp their values, while Read
 * stores the record's numbers as they come.
 */
#include "L_LakeRipples.h"

#include "L_File.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_LakePatch.h"
#include "L_Simd.h"
#include "PlatformTime.h"

#include <algorithm>
#include <utility>

namespace
{
// Shared by all instances; a new source takes effect at an instance's next Reset, which seeds from
// it.
L_LakeTickSource g_tickSource = nullptr;

uint32_t CurrentTick()
{
	return g_tickSource != nullptr ? g_tickSource() : GetTickCount();
}

uint32_t ClampInterval(uint32_t milliseconds)
{
	// 0 and 32 both become 33, 500 stays, and 5000 becomes 1000.
	return milliseconds <= 32 ? 33 : std::min<uint32_t>(milliseconds, 1000);
}
}

void L_LakeRipples::SetTickSource(L_LakeTickSource source)
{
	g_tickSource = source;
}

L_LakeRipples::L_LakeRipples()
{
	// Reset frees the grids first, which is harmless here because the member initialisers left the
	// pointers null.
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
	// Set after Reset, which clears the owner, and before AllocateGrids, which takes the grid size
	// from it.
	lake = owner;
	AllocateGrids();
	return true;
}

void L_LakeRipples::FreeGrids()
{
	delete[] previous;
	delete[] current;
	delete[] next;
	// The nulls make a second call delete nothing, and a null current is what the other methods
	// test for.
	previous = current = next = nullptr;
	columns = rows = 0;
}

// Overwrites the pointers without freeing them, so the grids must be freed first, as Attach and
// SetEnabled do. Allocates nothing until the lake is created.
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
	// Setting the same flag again must not flatten ripples that are under way.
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
	// With the maximum at 0.05, a value of 0.08 ends as 0.05, so to raise both limits set the
	// maximum first.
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
	// The column needs its own test: c = columns would otherwise read the first vertex of the next
	// row.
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

template <typename Visit>
void L_LakeRipples::ForEachWindowRow(Visit visit) const
{
	// Smaller grids have no vertex inside the border, and the test keeps columns - 1 from wrapping
	// at 0.
	if (columns < 3 || rows < 3)
		return;
	// Patches of 8 cells have 9 vertices a side: on a wide grid the patch at column 0 visits
	// columns 1 to 8 and its neighbour starts at 8 again, so they share a column.
	const uint32_t side = lake->GetPatchCells() + 1;
	const L_LakeVertex* grid = &lake->GetVertex(0);
	for (L_PointerListNode* node = lake->GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
	{
		const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
		const uint32_t c0 = patch.FirstColumn(), r0 = patch.FirstRow();
		// The window's vertices inside the border: 0 < c < columns - 1, 0 < r < rows - 1.
		const uint32_t cFirst = std::max(c0, 1u), cEnd = std::min(c0 + side, columns - 1);
		const uint32_t rFirst = std::max(r0, 1u), rEnd = std::min(r0 + side, rows - 1);
		for (uint32_t r = rFirst; r < rEnd; ++r)
			if (cFirst < cEnd)
				visit(r, cFirst, cEnd, grid + size_t(r) * columns);
	}
}

void L_LakeRipples::Update(uint32_t time)
{
	if (current == nullptr)
		return;
	// The unsigned difference survives a wrap of the tick: from 0xFFFFFFF0 to 0x40 is 80 ms. A
	// late call still makes one step, not several.
	if (time - lastStep >= updateInterval)
	{
		lastStep = time;
		// A viscous lake damps towards half of each step.
		const float k = (0.5f - dampening) * lake->GetViscosity() + dampening;
		// next holds heights from an older step, which would otherwise reappear at vertices the
		// step does not write.
		std::fill(next, next + size_t(columns) * rows, 0.0f);
		// A vertex of two windows gets the same value twice; one left out keeps the cleared 0.
		ForEachWindowRow([this, k](uint32_t r, uint32_t first, uint32_t end, const L_LakeVertex* vertex)
			{
			const size_t at = size_t(r) * columns;
			const float* here = current + at;
			const float* below = here - columns;
			const float* above = here + columns;
			const float* before = previous + at;
			float* after = next + at;
			uint32_t c = first;
#if L_HAVE_SSE
			// Four at a time: the same sums in the same order, so the same bits.
			if (c + 4 <= end)
			{
				const __m128 half = _mm_set1_ps(0.5f), damping = _mm_set1_ps(k);
				const __m128i wetFlags = _mm_set1_epi32(int32_t(LakeVertexDry | LakeVertexEdge));
				for (; c + 4 <= end; c += 4)
				{
					const __m128i flags = _mm_setr_epi32(int32_t(vertex[c].flags), int32_t(vertex[c + 1].flags), int32_t(vertex[c + 2].flags),
						int32_t(vertex[c + 3].flags));
					// A lane with either flag set gets a zero mask, so the store below writes 0
					// there, as the scalar loop leaves it.
					const __m128 simulated = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(flags, wetFlags), _mm_setzero_si128()));
					const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(here + c + 1), _mm_loadu_ps(here + c - 1)), _mm_loadu_ps(below + c)),
						_mm_loadu_ps(above + c));
					const __m128 u = _mm_sub_ps(_mm_mul_ps(sum, half), _mm_loadu_ps(before + c));
					_mm_storeu_ps(after + c, _mm_and_ps(simulated, _mm_sub_ps(u, _mm_mul_ps(u, damping))));
				}
			}
#endif
			for (; c < end; ++c)
				if ((vertex[c].flags & (LakeVertexDry | LakeVertexEdge)) == 0)
				{
					// With one neighbour at 0.04, the rest and before at 0, and k = 0.05, u is
					// 0.02 and the new height 0.019.
					const float u = (here[c + 1] + here[c - 1] + below[c] + above[c]) * 0.5f - before[c];
					after[c] = u - u * k;
				} });
		// Only pointers move; the oldest grid becomes the next step's output.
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
	// Written so that a NaN maximum, possible from a file, also returns.
	if (!(maxAmplitude > 0.0f))
		return;
	// The default amplitudes at wind strength 0.5 give 0.5 * 0.044 + 0.006 = 0.028.
	const float range = L_LakeManager::GetWindStrength() * (maxAmplitude - minAmplitude) + minAmplitude;
	const uint32_t side = lake->GetPatchCells() + 1;
	const uint32_t n = side * side;
	// A frequency read from a file is not clamped; the skip stays a count from 0 to n.
	const uint32_t skip = uint32_t(ClampLakeValue(float(n) - frequency * float(n), 0.0f, float(n)));
	// Runs on across rows and patches. With 9 vertices a side and frequency 0.95, skip is 4, so
	// every fifth simulated vertex gets a drop.
	uint32_t counter = 0;
	ForEachWindowRow([&](uint32_t r, uint32_t first, uint32_t end, const L_LakeVertex* vertex)
		{
		for (uint32_t c = first; c < end; ++c)
		{
			if ((vertex[c].flags & (LakeVertexDry | LakeVertexEdge)) != 0)
				continue;
			if (counter < skip)
			{
				++counter;
				continue;
			}
			counter = 0;
			current[c + size_t(r) * columns] += random.RangeFloat(-range, range);
		} });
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
	// Goes through the setter so that the grids are freed or allocated to match the loaded flag.
	SetEnabled(flag);
	// A version 100 record ends here, and the remaining settings keep their present values.
	if (version == 100)
		return true;
	return file.ReadU32(updateInterval) && file.Read(&randomRipples, 1, 1) && file.Read(&minAmplitude, 4, 1) &&
		file.Read(&maxAmplitude, 4, 1) && file.ReadU32(randomInterval) && file.Read(&frequency, 4, 1);
}
