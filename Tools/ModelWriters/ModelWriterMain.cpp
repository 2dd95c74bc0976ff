// ModelWriter limb|chain <out.skl> [version]   a sample skeleton (the chain has 60 bones)
// ModelWriter weights <out.wgt> [version]      the limb's weights
// ModelWriter group <out> [record version]     the sample animation group
// ModelWriter seeds <folder>                   the model fuzz target's seeds (first byte: reader)
#include "L_Path.h"
#include "L_SafeSave.h"
#include "L_Startup.h"
#include "ModelSamples.h"
#include "ModelWriters.h"
#include "ToolCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool Save(const std::string& path, const ModelWriters::Bytes& bytes)
{
	L_String target;
	ProgramPath(path.c_str(), target);
	std::string failure;
	if (SaveBytesSafely(target, bytes.data(), bytes.size(), &failure))
		return true;
	std::fprintf(stderr, "ModelWriter: %s\n", failure.c_str());
	return false;
}

// A file version as the formats store it: a decimal number from 0 to 100, nothing after it.
bool ParseVersion(const char* text, float& version)
{
	char* end = nullptr;
	version = std::strtof(text, &end);
	if (end != text && *end == 0 && version >= 0.0f && version <= 100.0f)
		return true;
	std::fprintf(stderr, "ModelWriter: the version takes a number from 0 to 100, not \"%s\"\n", text);
	return false;
}

ModelWriters::Bytes WithSelector(uint8_t selector, const ModelWriters::Bytes& bytes)
{
	ModelWriters::Bytes seed(bytes.size() + 1);
	seed[0] = selector;
	std::copy(bytes.begin(), bytes.end(), seed.begin() + 1);
	return seed;
}

bool WriteSeeds(const std::string& folder)
{
	using namespace ModelWriters;
	const SkeletonDescription limb = ModelSamples::TwoBoneLimb();
	const SkeletonDescription chain = ModelSamples::BoneChain(4);
	const AnimationGroupDescription group = ModelSamples::SampleAnimationGroup();
	return Save(folder + "/skeleton10", WithSelector(0, WriteSkeleton(limb, 1.0f))) && Save(folder + "/skeleton15", WithSelector(0, WriteSkeleton(limb, 1.5f))) && Save(folder + "/skeleton20", WithSelector(0, WriteSkeleton(chain, 2.0f))) && Save(folder + "/weights", WithSelector(1, WriteWeights(ModelSamples::LimbWeights(), 1.0f))) && Save(folder + "/group1", WithSelector(2, WriteAnimationGroup(group, 1))) && Save(folder + "/group2", WithSelector(2, WriteAnimationGroup(group, 2)));
}
}

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc < 3 || argc > 4)
	{
		std::fprintf(stderr, "usage: ModelWriter limb|chain|weights|group|seeds <out> [version]\n");
		return ExitBadArguments;
	}
	const std::string kind = argv[1];
	const std::string out = argv[2];
	const bool hasVersion = argc > 3;
	float version = 2.0f;
	uint32_t recordVersion = 2;
	if (hasVersion && (kind == "group" ? !ParseCommandNumber("ModelWriter", "the record version", argv[3], 1, 2, recordVersion) : !ParseVersion(argv[3], version)))
		return ExitBadArguments;
	bool written = false;
	if (kind == "limb")
		written = Save(out, ModelWriters::WriteSkeleton(ModelSamples::TwoBoneLimb(), version));
	else if (kind == "chain")
		written = Save(out, ModelWriters::WriteSkeleton(ModelSamples::BoneChain(60), version));
	else if (kind == "weights")
		written = Save(out, ModelWriters::WriteWeights(ModelSamples::LimbWeights(), hasVersion ? version : 1.0f));
	else if (kind == "group")
		written = Save(out, ModelWriters::WriteAnimationGroup(ModelSamples::SampleAnimationGroup(), recordVersion));
	else if (kind == "seeds")
		written = WriteSeeds(out);
	else
	{
		std::fprintf(stderr, "ModelWriter: limb, chain, weights, group or seeds\n");
		return ExitBadArguments;
	}
	return written ? 0 : ExitFailed;
}
