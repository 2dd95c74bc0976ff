// A cubic Hermite curve through a list of keys: camera paths keep two, and effects, the camera
// tool and the path preview evaluate them. Tangents come from the neighbouring keys, by the
// plain rule or by the Kochanek-Bartels rule with per-key tension, continuity and bias.
// Optional arc-length tables (100 samples a segment) let callers move at an even speed.
#pragma once

#include "L_ValueList.h"
#include "L_Vector.h"

#include <vector>

class L_File;

struct L_SplineKey
{
	L_Vector position{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector incoming{0.0f, 0.0f, 0.0f, 1.0f}; // Kochanek-Bartels tangents
	L_Vector outgoing{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector tangent{0.0f, 0.0f, 0.0f, 1.0f}; // the plain rule's tangent
	int32_t index = 0; // place on the curve, 0 to key count - 1
	float arcLength = 0.0f; // curve length from the first key
	float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
};

// Keys sort by their place on the curve.
inline bool ListLess(const L_SplineKey& a, const L_SplineKey& b)
{
	return a.index < b.index;
}

// Every key of a list by its number (index or id), in one walk; false for a number outside 0 to
// count - 1 or one held twice, which a file may bring.
template <typename Key>
bool KeysByNumber(const L_ValueList<Key>& keys, int32_t Key::*number, std::vector<Key*>& byNumber)
{
	const uint32_t count = keys.GetCount();
	byNumber.assign(count, nullptr);
	for (typename L_ValueList<Key>::Node* node = keys.GetHead(); node != nullptr; node = node->next)
	{
		const int32_t value = node->element.*number;
		if (value < 0 || uint32_t(value) >= count || byNumber[size_t(value)] != nullptr)
			return false;
		byNumber[size_t(value)] = &node->element;
	}
	return true;
}

class L_HermiteSpline
{
public:
	static constexpr uint32_t FileVersion = 101;
	static constexpr uint32_t KochanekBartels = 2;
	static constexpr int SamplesPerSegment = 100;

	L_HermiteSpline();
	L_HermiteSpline(const L_HermiteSpline& source);
	L_HermiteSpline& operator=(const L_HermiteSpline& source);

	// Settings. The duration is only stored; its users give it meaning.
	void Reset(); // the total length is left as it was
	void SetDuration(uint32_t duration) { m_duration = duration; }
	void SetTangentMode(uint32_t mode) { m_tangentMode = mode; }
	void SetArcLength(bool on) { m_arcLength = on; }
	uint32_t GetDuration() const { return m_duration; }
	uint32_t GetTangentMode() const { return m_tangentMode; }
	bool UsesArcLength() const { return m_arcLength; }
	float GetTotalLength() const { return m_totalLength; }

	// Keys. Changing the keys frees the tables; callers run ComputeTangents afterwards.
	int AddKey(const L_Vector& position);
	int InsertKey(const L_Vector& position, int index); // appends when no key has the index
	bool RemoveKey(int index);
	L_SplineKey* FindKey(int index);
	const L_SplineKey* FindKey(int index) const;
	uint32_t GetKeyCount() const { return m_keys.GetCount(); }

	// Tangents and tables. Both need keys numbered 0 to count - 1 without gaps, and do nothing
	// otherwise.
	void ComputeTangents(bool rebuildTables);
	void FreeArcLengthTables() { m_tables.clear(); }
	void BuildArcLengthTables();
	bool HasArcLengthTables() const { return !m_tables.empty(); }
	const float* GetArcLengthTable(int segment) const; // null when there is none

	// Evaluation; false (point untouched) without two keys or with a gap in the numbering.
	bool Evaluate(L_Vector& point, float u) const;
	bool EvaluateNormalized(float t, L_Vector& point) const;
	float ParameterAtDistance(float distance) const; // 0 without tables
	float ParameterAtFraction(float fraction) const { return ParameterAtDistance(fraction * m_totalLength); }

	// File form, version 101. A failed load leaves the spline empty when the file breaks a
	// rule (version, a table count that does not fit the keys or the file, key numbering).
	// A file cut inside its keys fails too but keeps the whole keys read before the cut.
	bool Save(L_File& file) const;
	bool Load(L_File& file);

private:
	bool CollectKeys(std::vector<L_SplineKey*>& byIndex) const { return KeysByNumber(m_keys, &L_SplineKey::index, byIndex); }
	bool SegmentAt(float u, int& segment, float& e) const;
	void EvaluateSegment(const L_SplineKey& start, const L_SplineKey& end, float e, L_Vector& point) const;
	uint32_t TableCount() const { return uint32_t(m_tables.size() / SamplesPerSegment); }

	bool m_arcLength = false;
	uint32_t m_tangentMode = 0;
	uint32_t m_duration = 1000;
	std::vector<float> m_tables; // one table of SamplesPerSegment floats per segment, in order
	// The keys by index while tangents are computed, kept so that a curve whose keys only move
	// computes them again without taking memory.
	std::vector<L_SplineKey*> m_keysByIndex;
	float m_totalLength = 0.0f;
	L_ValueList<L_SplineKey> m_keys{16, 16};
};

// The cubic Hermite weights of the two points and two tangents at e in [0, 1].
struct HermiteWeights
{
	float h1, h2, h3, h4;
	explicit HermiteWeights(float e)
	{
		const float e2 = e * e, e3 = e2 * e;
		h1 = 2.0f * e3 - 3.0f * e2 + 1.0f;
		h2 = 3.0f * e2 - 2.0f * e3;
		h3 = e3 - 2.0f * e2 + e;
		h4 = e3 - e2;
	}
};

// The tangent rules shared by the spline and the keyframe path, on four components: the plain
// tangent and the Kochanek-Bartels incoming and outgoing ones (a null output is skipped).
void ComputeKeyTangents(const float p[4], const float prev[4], const float next[4], float tension, float continuity,
	float bias, float plain[4], float incoming[4], float outgoing[4]);

// Splits a curve parameter into a segment and the fraction within it: u clamped to
// [0, count - 1], the last key starting no segment.
void SplitCurveParameter(float u, int keyCount, int& segment, float& e);
// The parameter of fraction t when every one of the count - 1 segments counts alike.
float EvenParameter(float t, int keyCount);

// How many of a file's count records of recordBytes each are there in whole from its position:
// count, or fewer when the file ends first. Key loaders size their reading by it, so a count
// that promises more than the file holds costs nothing.
uint32_t WholeRecordsLeft(L_File& file, uint32_t count, uint32_t recordBytes);
