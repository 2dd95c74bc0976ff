/*
 * Keeps the numbered keys of a curve, derives their tangents and finds points between them. A
 * change of keys drops the arc-length tables, and ComputeTangents has to run before the curve is
 * evaluated again; it can rebuild the tables from the new tangents. EvaluateNormalized turns a
 * fraction into a curve parameter, through the tables when arc length is on and through
 * EvenParameter otherwise, and Evaluate blends the two keys around it. Save and Load carry keys,
 * tangents and tables, so a loaded curve needs no recomputing.
 */
#include "L_HermiteSpline.h"

#include "L_File.h"

#include <cmath>

namespace
{
// One key as Save writes it: 8 bytes for index and arc length, 64 for four vectors, 12 for
// tension, continuity and bias. It has to change together with the record.
constexpr uint32_t KeyRecordBytes = 84;

bool ReadFloat(L_File& file, float& value)
{
	return file.Read(&value, sizeof value, 1);
}

bool WriteFloat(L_File& file, float value)
{
	return file.Write(&value, sizeof value, 1);
}

}

// With 200 bytes left and records of 84, two are whole: a count of 5 becomes 2, a count of 1 stays
// 1. A failed size query gives 0.
uint32_t WholeRecordsLeft(L_File& file, uint32_t count, uint32_t recordBytes)
{
	uint64_t remaining = 0;
	if (recordBytes == 0 || !file.GetRemaining(remaining))
		return 0;
	const uint64_t whole = remaining / recordBytes;
	return whole < count ? uint32_t(whole) : count;
}

// With tension, continuity and bias at 0 the three tangents agree: for prev 0, p 2 and next 6 each
// is 3. Continuity 1 parts them into incoming 4 and outgoing 2, which makes a corner at the key.
// Tension 1 brings all of them to 0.
void ComputeKeyTangents(const float p[4], const float prev[4], const float next[4], float tension, float continuity,
	float bias, float plain[4], float incoming[4], float outgoing[4])
{
	const float t = 1.0f - tension;
	const float inA = (1.0f + bias) * (1.0f - continuity) * t * 0.5f;
	const float inB = (1.0f - bias) * (1.0f + continuity) * t * 0.5f;
	const float outA = (1.0f + bias) * (1.0f + continuity) * t * 0.5f;
	const float outB = (1.0f - bias) * (1.0f - continuity) * t * 0.5f;
	for (int i = 0; i < 4; ++i)
	{
		if (plain != nullptr)
			plain[i] = (next[i] - prev[i]) * t * 0.5f;
		if (incoming != nullptr)
			incoming[i] = (p[i] - prev[i]) * inA + (next[i] - p[i]) * inB;
		if (outgoing != nullptr)
			outgoing[i] = (p[i] - prev[i]) * outA + (next[i] - p[i]) * outB;
	}
}

// Needs at least two keys, which callers check first. With four keys, u = 3 gives segment 2 and e
// = 1, so the last key is reached as the end of the last segment and segment + 1 is a valid key.
void SplitCurveParameter(float u, int keyCount, int& segment, float& e)
{
	const float last = float(keyCount - 1);
	if (!(u >= 0.0f))
		u = 0.0f; // also a NaN
	if (u > last)
		u = last;
	segment = int(std::floor(u));
	if (segment + 1 >= keyCount)
		segment = keyCount - 2;
	e = u - float(segment);
	e = e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
}

// Needs two keys or more, as it divides by their number less one. With five keys and t = 0.6 the
// sum passes t at i = 2, and the result is 2 + (0.6 - 0.5) / 0.25 = 2.4. The cap on i covers a
// rounded sum that stays below t = 1.
float EvenParameter(float t, int keyCount)
{
	const int n = keyCount - 1;
	const float step = 1.0f / float(n);
	float sum = 0.0f;
	int i = 0;
	for (; i < n; ++i)
	{
		sum += step;
		if (sum >= t)
			break;
	}
	if (i > keyCount - 2)
		i = keyCount - 2;
	return float(i) + (t - float(i) / float(n)) / step;
}

L_HermiteSpline::L_HermiteSpline() = default;

L_HermiteSpline::L_HermiteSpline(const L_HermiteSpline& source)
{
	*this = source;
}

// m_keysByIndex is not copied, since its pointers lead into the source's own list. Tables are
// taken over when arc length is on and there are two keys to use them.
L_HermiteSpline& L_HermiteSpline::operator=(const L_HermiteSpline& source)
{
	if (&source == this)
		return *this;
	m_arcLength = source.m_arcLength;
	m_tangentMode = source.m_tangentMode;
	m_duration = source.m_duration;
	m_totalLength = source.m_totalLength;
	m_tables.clear();
	m_keys = source.m_keys;
	if (m_arcLength && m_keys.GetCount() >= 2 && !source.m_tables.empty())
		m_tables = source.m_tables;
	return *this;
}

void L_HermiteSpline::Reset()
{
	m_tables.clear();
	m_keys.Reset(16, 16);
	m_arcLength = false;
	m_tangentMode = 0;
	m_duration = 1000;
}

// The new key takes the count as its index, which continues a numbering without gaps. Its tangents
// stay zero until ComputeTangents runs.
int L_HermiteSpline::AddKey(const L_Vector& position)
{
	FreeArcLengthTables();
	L_SplineKey key;
	key.index = int32_t(m_keys.GetCount());
	key.position = position;
	m_keys.PushBack(key);
	return key.index;
}

// Inserting at 1 among keys 0, 1, 2 moves the old 1 and 2 to 2 and 3. The new key is appended and
// then sorted into place, because ParameterAtDistance takes neighbours in the list for neighbours
// on the curve.
int L_HermiteSpline::InsertKey(const L_Vector& position, int index)
{
	if (index < 0 || uint32_t(index) > m_keys.GetCount() || FindKey(index) == nullptr)
		return AddKey(position);
	FreeArcLengthTables();
	L_ValueList<L_SplineKey>::Node* node = nullptr;
	for (L_SplineKey* key = m_keys.GetFirst(node); key != nullptr; key = m_keys.GetNext(node))
		if (key->index >= index)
			++key->index;
	L_SplineKey key;
	key.index = index;
	key.position = position;
	m_keys.PushBack(key);
	m_keys.Sort(true);
	return index;
}

// Later keys move down by one to close the gap, so removing 1 from 0, 1, 2, 3 leaves 0, 1, 2. An
// unknown index changes nothing and keeps the tables.
bool L_HermiteSpline::RemoveKey(int index)
{
	L_ValueList<L_SplineKey>::Node* found = nullptr;
	L_ValueList<L_SplineKey>::Node* node = nullptr;
	for (L_SplineKey* key = m_keys.GetFirst(node); key != nullptr; key = m_keys.GetNext(node))
		if (key->index == index && found == nullptr)
			found = node;
	if (found == nullptr)
		return false;
	FreeArcLengthTables();
	for (L_SplineKey* key = m_keys.GetFirst(node); key != nullptr; key = m_keys.GetNext(node))
		if (key->index > index)
			--key->index;
	m_keys.RemoveNode(found);
	return true;
}

L_SplineKey* L_HermiteSpline::FindKey(int index)
{
	L_ValueList<L_SplineKey>::Node* node = nullptr;
	for (L_SplineKey* key = m_keys.GetFirst(node); key != nullptr; key = m_keys.GetNext(node))
		if (key->index == index)
			return key;
	return nullptr;
}

const L_SplineKey* L_HermiteSpline::FindKey(int index) const
{
	return const_cast<L_HermiteSpline*>(this)->FindKey(index);
}

// The plain tangent is computed in both modes, the incoming and outgoing ones in Kochanek-Bartels
// mode alone. A switch to that mode therefore needs another call before evaluation.
void L_HermiteSpline::ComputeTangents(bool rebuildTables)
{
	std::vector<L_SplineKey*>& byIndex = m_keysByIndex;
	if (m_keys.GetCount() < 2 || !CollectKeys(byIndex))
		return;
	const size_t count = byIndex.size();
	for (size_t i = 0; i < count; ++i)
	{
		L_SplineKey& key = *byIndex[i];
		const L_Vector& p = key.position;
		L_Vector prev, next;
		if (i + 1 < count)
			next = byIndex[i + 1]->position;
		// An end key has one neighbour, so the missing one is mirrored through it: a first key at
		// 2 with the next at 5 gets prev = -1 and a plain tangent of 3 at tension 0. The order
		// matters, as each mirror uses the neighbour set before it.
		if (i > 0)
			prev = byIndex[i - 1]->position;
		else
			prev = p - (next - p);
		if (i + 1 == count)
			next = p + (p - prev);

		const float pf[4] = {p.x, p.y, p.z, 0.0f}, prevf[4] = {prev.x, prev.y, prev.z, 0.0f};
		const float nextf[4] = {next.x, next.y, next.z, 0.0f};
		float plain[4], incoming[4], outgoing[4];
		const bool kochanekBartels = m_tangentMode == KochanekBartels;
		ComputeKeyTangents(pf, prevf, nextf, key.tension, key.continuity, key.bias, plain, kochanekBartels ? incoming : nullptr,
			kochanekBartels ? outgoing : nullptr);
		key.tangent = L_Vector(plain[0], plain[1], plain[2]);
		if (kochanekBartels)
		{
			key.incoming = L_Vector(incoming[0], incoming[1], incoming[2], key.incoming.w);
			key.outgoing = L_Vector(outgoing[0], outgoing[1], outgoing[2], key.outgoing.w);
		}
	}
	// The tables come last because they sample the curve with the tangents just stored.
	if (rebuildTables && m_arcLength)
		BuildArcLengthTables();
}

// A segment leaves its start by the outgoing tangent and reaches its end by the incoming one. At e
// = 0 and e = 1 the weights give exactly the key positions. The w of point is left alone.
void L_HermiteSpline::EvaluateSegment(const L_SplineKey& start, const L_SplineKey& end, float e, L_Vector& point) const
{
	const bool kochanekBartels = m_tangentMode == KochanekBartels;
	const L_Vector& t0 = kochanekBartels ? start.outgoing : start.tangent;
	const L_Vector& t1 = kochanekBartels ? end.incoming : end.tangent;
	const HermiteWeights h(e);
	point.x = h.h1 * start.position.x + h.h2 * end.position.x + h.h3 * t0.x + h.h4 * t1.x;
	point.y = h.h1 * start.position.y + h.h2 * end.position.y + h.h3 * t0.y + h.h4 * t1.y;
	point.z = h.h1 * start.position.z + h.h2 * end.position.z + h.h3 * t0.z + h.h4 * t1.z;
}

bool L_HermiteSpline::Evaluate(L_Vector& point, float u) const
{
	const int count = int(m_keys.GetCount());
	if (count < 2)
		return false;
	int segment;
	float e;
	SplitCurveParameter(u, count, segment, e);
	const L_SplineKey* start = FindKey(segment);
	const L_SplineKey* end = FindKey(segment + 1);
	if (start == nullptr || end == nullptr)
		return false;
	EvaluateSegment(*start, *end, e, point);
	return true;
}

bool L_HermiteSpline::EvaluateNormalized(float t, L_Vector& point) const
{
	t = ClampUnit(t);
	// With arc length on but no tables this fails; it does not fall back to even segments.
	if (m_arcLength)
	{
		if (!HasArcLengthTables())
			return false;
		return Evaluate(point, ParameterAtDistance(t * m_totalLength));
	}
	if (m_keys.GetCount() < 2)
		return false;
	return Evaluate(point, EvenParameter(t, int(m_keys.GetCount())));
}

// Each segment is sampled 10,000 times at the parameters s + j 0.01 + k 0.0001; the step from
// s + 0.9999 to the next key is not counted. The two keys of a segment are found once, so a
// long path costs no search per sample.
void L_HermiteSpline::BuildArcLengthTables()
{
	FreeArcLengthTables();
	std::vector<L_SplineKey*> byIndex;
	if (!m_arcLength || m_keys.GetCount() < 2 || !CollectKeys(byIndex))
		return;
	const int segments = int(byIndex.size()) - 1;
	m_tables.assign(size_t(segments) * SamplesPerSegment, 0.0f);
	// The length runs on across segments, so table entries and key arc lengths count from the
	// start of the curve.
	float length = 0.0f;
	for (int s = 0; s < segments; ++s)
	{
		L_SplineKey& start = *byIndex[size_t(s)];
		start.arcLength = length;
		L_Vector previous = start.position;
		float* table = m_tables.data() + size_t(s) * SamplesPerSegment;
		for (int j = 0; j < SamplesPerSegment; ++j)
		{
			for (int k = 0; k < 100; ++k)
			{
				// The same parameter, split the same way, as Evaluate would see it.
				const float u = float(s) + (float(j) * 0.01f + float(k) * 0.0001f);
				int segment;
				float e;
				SplitCurveParameter(u, segments + 1, segment, e);
				L_Vector point;
				EvaluateSegment(*byIndex[size_t(segment)], *byIndex[size_t(segment) + 1], e, point);
				length += previous.Distance(point);
				previous = point;
			}
			// Entry j is the length after the hundred small steps of its slot, so it stands for
			// about s + (j + 1) * 0.01. ParameterAtDistance relies on this offset.
			table[j] = length;
		}
	}
	byIndex.back()->arcLength = length;
	m_totalLength = length;
}

const float* L_HermiteSpline::GetArcLengthTable(int segment) const
{
	if (segment < 0 || uint32_t(segment) >= TableCount())
		return nullptr;
	return m_tables.data() + size_t(segment) * SamplesPerSegment;
}

// Inverts the tables: the key arc lengths pick the segment, a binary search picks the slot, and a
// linear blend gives the place within it.
float L_HermiteSpline::ParameterAtDistance(float d) const
{
	d = d < 0.0f ? 0.0f : (d > m_totalLength ? m_totalLength : d);
	const L_ValueList<L_SplineKey>::Node* node = m_keys.GetHead();
	for (; node != nullptr && node->next != nullptr; node = node->next)
		if (node->element.arcLength <= d && d <= node->next->element.arcLength)
			break;
	if (node == nullptr || node->next == nullptr)
		return 0.0f;
	const int s = node->element.index;
	const float* table = GetArcLengthTable(s);
	if (table == nullptr)
		return 0.0f;
	const float startLength = node->element.arcLength;

	int lo = 0, hi = SamplesPerSegment - 1, middle = 50;
	while (middle != lo && middle != hi)
	{
		if (table[middle] <= d)
			lo = middle;
		else
			hi = middle;
		middle = lo + (hi - lo) / 2;
	}
	// The first slot has no entry before it, so its lower end is the arc length of the start key.
	if (d < table[0])
	{
		const float span = table[0] - startLength;
		return float(s) + (span > 0.0f ? 0.01f * (d - startLength) / span : 0.0f);
	}
	if (d > table[SamplesPerSegment - 1])
		return float(s) + 1.0f;
	// The search ends with lo and hi side by side. If table[41] is 20.0, table[42] is 20.5 and d
	// is 20.25, the result is s + 0.42 + 0.005. A span of 0, where the curve stands still, adds
	// nothing instead of dividing by 0.
	const float span = table[hi] - table[lo];
	return float(s) + float(lo + 1) * 0.01f + (span > 0.0f ? 0.01f * (d - table[lo]) / span : 0.0f);
}

bool L_HermiteSpline::Save(L_File& file) const
{
	const uint8_t flag = m_arcLength ? 1 : 0;
	const uint8_t tablesPresent = HasArcLengthTables() ? 1 : 0;
	if (!file.WriteU32(FileVersion) || !file.WriteU32(m_tangentMode) || !file.WriteU32(m_duration) ||
		!WriteFloat(file, m_totalLength) || !file.Write(&flag, 1, 1) || !file.Write(&tablesPresent, 1, 1))
		return false;
	if (tablesPresent != 0)
	{
		if (!file.WriteU32(TableCount()) || !file.WriteU32(SamplesPerSegment) ||
			!file.Write(m_tables.data(), sizeof(float), m_tables.size()))
			return false;
	}
	if (!file.WriteU32(m_keys.GetCount()))
		return false;
	// Keys are written in list order, each with its index, and Load appends them in the same
	// order.
	for (const L_ValueList<L_SplineKey>::Node* node = m_keys.GetHead(); node != nullptr; node = node->next)
	{
		const L_SplineKey& key = node->element;
		if (!file.Write(&key.index, sizeof key.index, 1) || !WriteFloat(file, key.arcLength) ||
			!WriteVector(file, key.position) || !WriteVector(file, key.tangent) || !WriteVector(file, key.incoming) ||
			!WriteVector(file, key.outgoing) || !WriteFloat(file, key.tension) || !WriteFloat(file, key.continuity) ||
			!WriteFloat(file, key.bias))
			return false;
	}
	return true;
}

// A spline comes from a world file a designer opens: a wrong version or a count that breaks the
// format fails like any other reader instead of ending the program.
bool L_HermiteSpline::Load(L_File& file)
{
	Reset();
	uint32_t version = 0;
	if (!file.ReadU32(version) || version != FileVersion)
		return false;
	uint8_t flag = 0, tablesPresent = 0;
	if (!file.ReadU32(m_tangentMode) || !file.ReadU32(m_duration) || !ReadFloat(file, m_totalLength) ||
		!file.Read(&flag, 1, 1) || !file.Read(&tablesPresent, 1, 1))
		return false;
	m_arcLength = flag != 0;

	uint64_t remaining = 0;
	uint32_t segments = 0;
	if (tablesPresent != 0)
	{
		uint32_t samples = 0;
		if (!file.ReadU32(segments) || !file.ReadU32(samples))
			return false;
		// The search assumes full tables; anything else is not a spline this engine wrote.
		if (segments == 0 || samples != SamplesPerSegment || !file.GetRemaining(remaining) ||
			uint64_t(segments) * samples * sizeof(float) > remaining)
		{
			Reset();
			return false;
		}
		// The size check above comes before this allocation, so a large count in the file takes no
		// memory that its bytes do not back.
		m_tables.resize(size_t(segments) * samples);
		if (!file.Read(m_tables.data(), sizeof(float), m_tables.size()))
			return false;
	}

	uint32_t keyCount = 0;
	if (!file.ReadU32(keyCount))
		return false;
	// Each table belongs to the segment between two keys, so three tables need four keys.
	if (tablesPresent != 0 && segments + 1 != keyCount)
	{
		Reset();
		return false;
	}
	// A file cut inside its keys keeps the whole keys it holds; a hostile count costs no more
	// than the bytes that are there.
	const uint32_t keysPresent = WholeRecordsLeft(file, keyCount, KeyRecordBytes);
	for (uint32_t i = 0; i < keysPresent; ++i)
	{
		L_SplineKey key;
		if (!file.Read(&key.index, sizeof key.index, 1) || !ReadFloat(file, key.arcLength) ||
			!ReadVector(file, key.position) || !ReadVector(file, key.tangent) || !ReadVector(file, key.incoming) ||
			!ReadVector(file, key.outgoing) || !ReadFloat(file, key.tension) || !ReadFloat(file, key.continuity) ||
			!ReadFloat(file, key.bias))
			break;
		m_keys.PushBack(key);
	}
	// The indices have to be 0 to count - 1, each once, even for the keys kept from a short file;
	// otherwise the spline is emptied. A short list with good numbering stays but still returns
	// false.
	std::vector<L_SplineKey*> byIndex;
	if (!CollectKeys(byIndex))
	{
		Reset();
		return false;
	}
	return m_keys.GetCount() == keyCount;
}
