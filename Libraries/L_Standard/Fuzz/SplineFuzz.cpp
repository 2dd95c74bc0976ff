// Loads arbitrary bytes as a Hermite spline and then as a keyframe path, as a world file's
// camera path would: each must fail or leave an object that evaluates, rebuilds its tables and
// tangents, and saves to bytes that load back and save the same.
#include "L_File.h"
#include "L_HermiteSpline.h"
#include "L_KeyframePath.h"
#include "L_SineTable.h"

#include <cstdlib>
#include <vector>

namespace
{
template <typename Track>
std::vector<uint8_t> SaveToBytes(const Track& track)
{
	L_File out;
	out.CreateMemory();
	if (!track.Save(out))
		std::abort();
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	out.GetMemoryBlock(data, size);
	return std::vector<uint8_t>(data, data + size);
}

template <typename Track>
void CheckRoundTrip(const Track& track)
{
	const std::vector<uint8_t> first = SaveToBytes(track);
	L_File in;
	in.OpenMemory(first.data(), first.size(), false);
	Track back;
	if (!back.Load(in) || SaveToBytes(back) != first)
		std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BuildSineTable();
	const std::vector<uint8_t> copy(data, data + size);

	L_File file;
	file.OpenMemory(copy.data(), copy.size(), false);
	L_HermiteSpline spline;
	const bool splineLoaded = spline.Load(file);
	L_Vector point;
	spline.Evaluate(point, 0.5f);
	spline.EvaluateNormalized(0.3f, point);
	spline.ParameterAtFraction(0.7f);
	if (splineLoaded)
	{
		CheckRoundTrip(spline);
		if (spline.GetKeyCount() <= 8) // table building samples 10,000 points a segment
			spline.ComputeTangents(true);
	}

	file.OpenMemory(copy.data(), copy.size(), false);
	L_KeyframePath path;
	const bool pathLoaded = path.Load(file);
	L_Quaternion rotation;
	path.Evaluate(1.5f, rotation);
	path.EvaluateNormalized(0.5f, rotation);
	if (pathLoaded)
	{
		CheckRoundTrip(path);
		path.ComputeTangents();
	}
	return 0;
}
