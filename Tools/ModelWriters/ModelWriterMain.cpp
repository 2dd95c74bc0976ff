// ModelWriter limb|chain <out.skl> [version]   a sample skeleton (the chain has 60 bones)
// ModelWriter weights <out.wgt> [version]      the limb's weights
// ModelWriter group <out> [record version]     the sample animation group
// ModelWriter seeds <folder>                   the model fuzz target's seeds (first byte: reader)
#include "ModelSamples.h"
#include "ModelWriters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool Save(const std::string& path, const ModelWriters::Bytes& bytes)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	if (file != nullptr && std::fclose(file) != 0)
		return false;
	if (!written)
		std::fprintf(stderr, "ModelWriter: cannot write %s\n", path.c_str());
	return written;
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
	if (argc < 3)
	{
		std::fprintf(stderr, "usage: ModelWriter limb|chain|weights|group|seeds <out> [version]\n");
		return 2;
	}
	const std::string kind = argv[1];
	const std::string out = argv[2];
	const bool hasVersion = argc > 3;
	const float version = hasVersion ? std::strtof(argv[3], nullptr) : 2.0f;
	bool written = false;
	if (kind == "limb")
		written = Save(out, ModelWriters::WriteSkeleton(ModelSamples::TwoBoneLimb(), version));
	else if (kind == "chain")
		written = Save(out, ModelWriters::WriteSkeleton(ModelSamples::BoneChain(60), version));
	else if (kind == "weights")
		written = Save(out, ModelWriters::WriteWeights(ModelSamples::LimbWeights(), hasVersion ? version : 1.0f));
	else if (kind == "group")
		written = Save(out, ModelWriters::WriteAnimationGroup(ModelSamples::SampleAnimationGroup(), hasVersion ? uint32_t(version) : 2));
	else if (kind == "seeds")
		written = WriteSeeds(out);
	else
	{
		std::fprintf(stderr, "ModelWriter: limb, chain, weights, group or seeds\n");
		return 2;
	}
	return written ? 0 : 1;
}
