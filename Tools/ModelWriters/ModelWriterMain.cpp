// ModelWriter limb|chain <out.skl> [version]   a sample skeleton (the chain has 60 bones)
// ModelWriter weights <out.wgt> [version]      the limb's weights
// ModelWriter group <out> [record version]     the sample animation group
// ModelWriter banner <out> [version]           a 9 x 9 banner cloth, versions 100 to 103 (103)
// ModelWriter cube|skin|flag|deck <out> [version]  a sample mesh, any layout (2.0)
// ModelWriter definition <out> [version]       the sample definition, versions 1.0 to 1.7 (1.7)
// ModelWriter seeds <folder>                   the model fuzz target's seeds (first byte: reader)
#include "ClothWriters.h"
#include "L_RigidBodyBox.h"
#include "L_RigidBodyCapsule.h"
#include "L_RigidBodyPlane.h"
#include "L_RigidBodySphere.h"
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
	return SaveCommandOutput("ModelWriter", path.c_str(), bytes.data(), bytes.size());
}

// A file version as the formats store it: a decimal number from 0 to 100, nothing after it.
bool ParseVersion(const char* text, float& version)
{
	// strtof leaves end at text when it finds no number, so an empty string fails, and *end must
	// be the terminator, so "2.0x" fails too. NaN fails both comparisons and infinity the upper
	// one. The out value is overwritten even when the text is refused, so callers must check the
	// result.
	char* end = nullptr;
	version = std::strtof(text, &end);
	if (end != text && *end == 0 && version >= 0.0f && version <= 100.0f)
		return true;
	std::fprintf(stderr, "ModelWriter: the version takes a number from 0 to 100, not \"%s\"\n", text);
	return false;
}

ModelWriters::Bytes WithSelector(uint8_t selector, const ModelWriters::Bytes& bytes)
{
	// The seed is one byte longer than the file: the selector stands at 0 and the file's bytes
	// start at 1. The selector must match the format that follows, because it chooses the reader.
	ModelWriters::Bytes seed(bytes.size() + 1);
	seed[0] = selector;
	std::copy(bytes.begin(), bytes.end(), seed.begin() + 1);
	return seed;
}

// Cloth files of every version (selector 3) and one rigid-body record of each kind (4).
bool WriteClothSeeds(const std::string& folder)
{
	using namespace ModelWriters;
	// The version goes to both the sample and the writer, which must agree. The files are named
	// cloth100 to cloth103, and the first one that cannot be saved ends the run.
	for (uint32_t version = 100; version <= 103; ++version)
		if (!Save(folder + "/cloth" + std::to_string(version), WithSelector(3, WriteCloth(BannerCloth(3, 3, version), version))))
			return false;
	const L_RigidBodySphere sphere;
	const L_RigidBodyBox box;
	const L_RigidBodyPlane plane;
	const L_RigidBodyCylinder cylinder;
	const L_RigidBodyCapsule capsule;
	// Names and shapes are paired by position, so a new kind must be added at the same place in
	// both and in the loop's limit.
	const char* names[5] = {"sphere", "box", "plane", "cylinder", "capsule"};
	const L_RigidBodyShape* shapes[5] = {&sphere, &box, &plane, &cylinder, &capsule};
	for (int kind = 0; kind < 5; ++kind)
		if (!Save(folder + "/rigid" + names[kind], WithSelector(4, WriteRigidBodyShape(*shapes[kind]))))
			return false;
	return true;
}

// Sample meshes in the three layouts (selector 5) and the sample definition in every version,
// also naming entries it does not hold (6).
bool WriteMeshAndDefinitionSeeds(const std::string& folder)
{
	using namespace ModelWriters;
	// One version from each layout: 1.0 has no adjacency block, 1.5 has the block but shared
	// animated counts, and 2.0 has counts per animation.
	for (float version : {1.0f, 1.5f, 2.0f})
	{
		// Adding 0.5 before the cut to int rounds to the nearest tenth, so 1.5 gives 15 and the
		// name cube15.
		const std::string suffix = std::to_string(int(version * 10.0f + 0.5f));
		if (!Save(folder + "/cube" + suffix, WithSelector(5, WriteMesh(ModelSamples::ClosedCube(), version))) || !Save(folder + "/flag" + suffix, WithSelector(5, WriteMesh(ModelSamples::WavingFlag(), version))))
			return false;
	}
	// Counting in whole tenths gives exactly eight versions and exact names, where adding 0.1f
	// again and again would gather rounding errors.
	for (int tenths = 10; tenths <= 17; ++tenths)
	{
		const float version = float(tenths) / 10.0f;
		if (!Save(folder + "/definition" + std::to_string(tenths), WithSelector(6, WriteModelDefinition(ModelSamples::SampleDefinition(version), version))) ||
			!Save(folder + "/dangling" + std::to_string(tenths), WithSelector(6, WriteModelDefinition(ModelSamples::DanglingDefinition(version), version))))
			return false;
	}
	return true;
}

bool WriteSeeds(const std::string& folder)
{
	using namespace ModelWriters;
	const SkeletonDescription limb = ModelSamples::TwoBoneLimb();
	const SkeletonDescription chain = ModelSamples::BoneChain(4);
	const AnimationGroupDescription group = ModelSamples::SampleAnimationGroup();
	// The && chain stops at the first file that fails, leaving the earlier ones written and the
	// later ones untried. The limb covers skeleton versions 1.0 and 1.5 and the four-bone chain
	// covers 2.0, while one group description is written in both record versions.
	return Save(folder + "/skeleton10", WithSelector(0, WriteSkeleton(limb, 1.0f))) && Save(folder + "/skeleton15", WithSelector(0, WriteSkeleton(limb, 1.5f))) && Save(folder + "/skeleton20", WithSelector(0, WriteSkeleton(chain, 2.0f))) && Save(folder + "/weights", WithSelector(1, WriteWeights(ModelSamples::LimbWeights(), 1.0f))) && Save(folder + "/group1", WithSelector(2, WriteAnimationGroup(group, 1))) && Save(folder + "/group2", WithSelector(2, WriteAnimationGroup(group, 2))) && WriteClothSeeds(folder) && WriteMeshAndDefinitionSeeds(folder);
}
}

// Checks the arguments, builds the sample that the first one names and saves it to the second. Bad
// arguments and failed writes end with different exit codes, so a calling script can tell them
// apart.
int main(int argc, char** argv)
{
	EngineStartup();
	if (argc < 3 || argc > 4)
	{
		std::fprintf(stderr, "usage: ModelWriter limb|chain|weights|group|banner|cube|skin|flag|deck|definition|seeds <out> [version]\n");
		return ExitBadArguments;
	}
	const std::string kind = argv[1];
	const std::string out = argv[2];
	const bool hasVersion = argc > 3;
	// Defaults for when no version is given. Weights and definitions do not use this 2.0: they
	// test hasVersion and fall back to 1.0 and 1.7.
	float version = 2.0f;
	uint32_t recordVersion = 2;
	uint32_t clothVersion = 103;
	// The kind decides how the third argument is read: a whole number from 100 to 103 for a
	// banner, 1 or 2 for a group, and a decimal number for the rest. This comes before the kind
	// itself is checked, so an unknown kind with a bad version reports the version. For seeds the
	// number is checked but not used.
	if (hasVersion && kind == "banner")
	{
		if (!ParseCommandNumber("ModelWriter", "the cloth version", argv[3], 100, 103, clothVersion))
			return ExitBadArguments;
	}
	else if (hasVersion && (kind == "group" ? !ParseCommandNumber("ModelWriter", "the record version", argv[3], 1, 2, recordVersion) : !ParseVersion(argv[3], version)))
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
	else if (kind == "banner")
		written = Save(out, ModelWriters::WriteCloth(ModelWriters::BannerCloth(9, 9, clothVersion), clothVersion));
	else if (kind == "cube" || kind == "skin" || kind == "flag" || kind == "deck")
	{
		// The condition above lets only four names through, so the last choice can be the deck
		// without a test.
		const ModelWriters::MeshDescription mesh = kind == "cube" ? ModelSamples::ClosedCube() : kind == "skin" ? ModelSamples::SkinnedLimb()
			: kind == "flag"                                                                                    ? ModelSamples::WavingFlag()
																												: ModelSamples::WalkableDeck();
		written = Save(out, ModelWriters::WriteMesh(mesh, version));
	}
	else if (kind == "definition")
	{
		const float definitionVersion = hasVersion ? version : 1.7f;
		// ParseVersion allows 0 to 100, so the narrower range is checked here, before the sample
		// is built: 1.8 passes there and is refused here. The text "1.7" parses to the same float
		// as 1.7f and so passes the upper limit.
		if (definitionVersion < 1.0f || definitionVersion > 1.7f)
		{
			std::fprintf(stderr, "ModelWriter: definitions are of versions 1.0 to 1.7\n");
			return ExitBadArguments;
		}
		written = Save(out, ModelWriters::WriteModelDefinition(ModelSamples::SampleDefinition(definitionVersion), definitionVersion));
	}
	else if (kind == "seeds")
		written = WriteSeeds(out);
	else
	{
		std::fprintf(stderr, "ModelWriter: limb, chain, weights, group, banner, cube, skin, flag, deck, definition or seeds\n");
		return ExitBadArguments;
	}
	// Reached only when the kind was known and its version accepted, so a false value here means
	// that saving failed.
	return written ? 0 : ExitFailed;
}
