// Reads arbitrary bytes as a skeleton, a weights file or an animation group; the first byte
// chooses the reader. Nothing may read or write outside its buffers, and a damaged file only
// fails.
#include "L_AnimationGroup.h"
#include "L_File.h"
#include "L_SkeletonDefinition.h"
#include "L_WeightsDefinition.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	L_File file;
	if (!file.OpenMemory(data + 1, size - 1, false))
		return 0;
	switch (data[0] % 3)
	{
	case 0:
	{
		L_SkeletonDefinition skeleton;
		skeleton.Load(file);
		break;
	}
	case 1:
	{
		L_WeightsDefinition weights;
		weights.Load(file);
		break;
	}
	default:
	{
		L_AnimationGroup group;
		group.Load(file);
		break;
	}
	}
	return 0;
}
