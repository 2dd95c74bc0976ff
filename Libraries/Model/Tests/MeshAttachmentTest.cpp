// Mesh instances on the recording device: what each own stream holds after a frame (static,
// vertex-animated, skinned), which stream each slot of the draw draws, overrides, animation
// switches, the skinning against a transcription of the weighted sum, weights that do not fit,
// the scratch growing for a large mesh, and the cached meshes refilled after a device reset.
#include "L_Archive.h"
#include "L_CPU.h"
#include "L_IndexBuffer.h"
#include "L_MeshAttachment.h"
#include "L_ModelSystem.h"
#include "L_Random.h"
#include "L_SkeletonInstance.h"
#include "L_VertexBuffer.h"
#include "ModelSamples.h"
#include "RasterizerFixture.h"
#include "TempFolder.h"
#include "V3xPacker.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using ModelWriters::MeshDescription;

// Goes through the handle to the recorded contents on each call, so it also finds a buffer
// re-created behind the same handle. The result is a reference: a test that compares across a
// refill must copy it first. The stream must exist, as nothing here checks for null.
const std::vector<uint8_t>& BufferBytes(HLVERTEXBUFFER stream)
{
	return static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(stream)->buffer)->Data().Bytes();
}

// Copies the bytes rather than casting the pointer, which keeps clear of aliasing rules. Bytes
// beyond the last whole float are dropped.
std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
	std::vector<float> floats(bytes.size() / 4);
	std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
	return floats;
}

// Colours are compared as packed 32-bit words, so a mismatch prints as one value per vertex.
std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes)
{
	std::vector<uint32_t> words(bytes.size() / 4);
	std::memcpy(words.data(), bytes.data(), words.size() * 4);
	return words;
}

// x, y, z of each vertex, from the distinct positions through the vertices' position indices.
std::vector<float> PerVertex(const std::vector<L_Vector>& distinct, const std::vector<uint32_t>& valueOfVertex)
{
	// Indices {1, 0, 1} give nine floats: value 1, value 0, value 1 again. A list that counts up
	// from 0 flattens the distinct values themselves, which is how the tests compare deformed
	// positions.
	std::vector<float> out;
	for (uint32_t value : valueOfVertex)
		out.insert(out.end(), {distinct[value].x, distinct[value].y, distinct[value].z});
	return out;
}

// The size check comes first because the loop indexes both lists by the length of actual. A failed
// ASSERT leaves this helper alone; the calling test goes on, so any clean-up after the call still
// runs.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
	ASSERT_EQ(actual.size(), expected.size()) << what;
	for (size_t i = 0; i < actual.size(); ++i)
		EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " float " << i;
}

// The skin as the weights describe it, one vertex at a time: each influence moves the position
// about its bone's pivot by the bone's matrix (row vector times matrix); one influence counts
// whole, several are summed with their weights; none leave the origin.
L_Vector ReferenceSkin(const ModelWriters::WeightsDescription& weights, const L_Matrix* bones, uint32_t i, const L_Vector& p)
{
	const L_WeightsRange range = weights.ranges[i];
	// Summed in double, so that rounding in the reference stays small beside that of the float
	// code under test.
	double sum[3] = {0, 0, 0};
	for (uint32_t k = 0; k < range.influenceCount; ++k)
	{
		const L_WeightsInfluence influence = weights.influences[range.firstInfluence + k];
		const L_Vector pivot = weights.pivots[influence.bone];
		const L_Matrix& m = bones[influence.bone];
		const double q[3] = {double(p.x) - pivot.x, double(p.y) - pivot.y, double(p.z) - pivot.z};
		// A lone influence ignores its stored weight: 0.3 would still move the position by the
		// full matrix.
		const double weight = range.influenceCount == 1 ? 1.0 : influence.weight;
		// The pivot is subtracted but not added back; elements 12 to 14 place the result. A
		// position lying exactly on its pivot therefore lands on the matrix's translation. Weights
		// are used as stored, without being scaled to a sum of one.
		for (int c = 0; c < 3; ++c)
			sum[c] += weight * (q[0] * m.m[c] + q[1] * m.m[4 + c] + q[2] * m.m[8 + c] + m.m[12 + c]);
	}
	return L_Vector(float(sum[0]), float(sum[1]), float(sum[2]));
}

// The flag with a normal for every vertex and a third animation that turns it.
MeshDescription FlagWithNormals()
{
	MeshDescription mesh = ModelSamples::WavingFlag();
	mesh.normals = {L_Vector(0.0f, -1.0f, 0.0f, 0.0f)};
	// All six vertices refer to the single normal, value 0, so one animated normal turns the whole
	// flag.
	mesh.valueIndices[L_MeshData::AttributeNormal].assign(6, 0);
	ModelWriters::MeshAnimationDescription turn;
	turn.name = "Turn";
	turn.flags = L_MeshAnimation::KeyedNormals | L_MeshAnimation::OwnNormals;
	turn.animatedCounts[L_MeshData::AttributeNormal] = 1;
	// With OwnNormals the animation brings its own key 0. It points the opposite way to the mesh's
	// normal, so a stream filled from the wrong source shows.
	turn.own.normals = {L_Vector(0.0f, 1.0f, 0.0f, 0.0f)};
	mesh.animations.push_back(turn);
	return mesh;
}

// The limb with a fifth position no vertex uses, and an animation that lifts its first two
// positions half a unit between its two keys.
MeshDescription LiftedLimb()
{
	MeshDescription mesh = ModelSamples::SkinnedLimb();
	mesh.positions.push_back(L_Vector(9.0f, 9.0f, 9.0f));
	ModelWriters::MeshAnimationDescription lift;
	lift.name = "Lift";
	lift.flags = L_MeshAnimation::KeyedPositions | L_MeshAnimation::InterpolatedPositions;
	lift.times = {0.0f, 1.0f};
	// Positions 0 and 1 are keyed; those after them keep the mesh's values.
	lift.animatedCounts[L_MeshData::AttributePosition] = 2;
	ModelWriters::MeshKeyDescription up;
	up.positions = {L_Vector(0.0f, 0.0f, 0.5f), L_Vector(0.0f, 0.0f, 2.5f)};
	// Without OwnPositions, key 0 is the mesh's own positions, so this list starts with key 1, at
	// time 1.
	lift.keys = {up};
	mesh.animations = {lift};
	return mesh;
}

// SetSkeleton refuses weights whose range count differs from the mesh's position count, so the
// unused fifth position needs a range as well. {0, 1} starts at influence 0 and takes one, which
// reuses an existing influence.
ModelWriters::WeightsDescription LiftedLimbWeights()
{
	ModelWriters::WeightsDescription weights = ModelSamples::LimbWeights();
	weights.ranges.push_back({0, 1});
	return weights;
}

// Provides a started rasterizer, an archive of sample meshes and a model system that reads from
// it. Skeletons and weights lie beside the archive as loose files. A test binds a part by mesh
// name, draws a frame, then compares the device's slots and buffer contents with the description
// the mesh was written from.
class MeshAttachmentTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		m_meshes = {{"cube.ms", ModelSamples::ClosedCube()}, {"flag.ms", FlagWithNormals()}, {"limb.ms", ModelSamples::SkinnedLimb()},
			{"lifted.ms", LiftedLimb()}};
		MeshDescription stepped = ModelSamples::WavingFlag();
		// Same keys as the flag but no blending, so a phase between two keys must show the earlier
		// one.
		stepped.animations[0].flags &= ~L_MeshAnimation::InterpolatedPositions;
		m_meshes.push_back({"stepped.ms", stepped});
		MeshDescription single = ModelSamples::WavingFlag();
		// One key at time 0, held by the animation itself and one unit above the mesh. Were it
		// equal to the mesh's positions, a part that ignored the animation would pass too.
		single.animations[0].flags |= L_MeshAnimation::OwnPositions;
		single.animations[0].times = {0.0f};
		single.animations[0].keys.clear();
		for (const L_Vector& p : single.positions)
			single.animations[0].own.positions.push_back(L_Vector(p.x, p.y, p.z + 1.0f));
		m_meshes.push_back({"single.ms", single});
		std::vector<V3xMember> members;
		for (const auto& [name, mesh] : m_meshes)
			members.push_back({name, ModelWriters::WriteMesh(mesh, 2.0f), true});
		std::vector<uint8_t> archive;
		std::string error;
		ASSERT_TRUE(BuildV3xArchive(members, archive, error)) << error;
		// Files are written by their System path and opened by their Program path; both lead into
		// the same temporary folder.
		Write("meshes.v3x", archive);
		ASSERT_TRUE(m_archive.Open(m_folder.Program("meshes.v3x"), false));
		Write("limb.sk", ModelWriters::WriteSkeleton(ModelSamples::TwoBoneLimb(), 2.0f));
		Write("limb.wt", ModelWriters::WriteWeights(ModelSamples::LimbWeights(), 1.0f));
		Write("lifted.wt", ModelWriters::WriteWeights(LiftedLimbWeights(), 1.0f));
		// The other archive slots stay null; meshes are the one kind read from an archive here.
		m_archives[L_ModelSystem::ArchiveMeshes] = &m_archive;
		ASSERT_TRUE(m_system.Init(m_archives, L_ModelSystem::EditorParams, &m_random, &m_random, false));
	}

	void TearDown() override
	{
		// The model system lets go of its meshes before the base class takes the rasterizer down.
		m_system.Reset();
		RasterizerTest::TearDown();
	}

	void Write(const char* name, const std::vector<uint8_t>& bytes)
	{
		// The stream is a temporary, closed at the end of this statement, so the file is complete
		// before anything opens it.
		std::ofstream(m_folder.System(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	}

	// An unknown name gives the first mesh, the cube, so names must match those in SetUp.
	const MeshDescription& Described(const char* name) const
	{
		for (const auto& [entry, mesh] : m_meshes)
			if (entry == name)
				return mesh;
		return m_meshes[0].second;
	}

	// Looks the entry up in the shared archive and takes the mesh from the given system's cache,
	// or from the fixture's when system is null. Passing the same system to Draw matters, because
	// that one's draw list is flushed.
	void Bind(L_MeshAttachment& attachment, const char* name, L_ModelSystem* system = nullptr)
	{
		int32_t entry = -1;
		ASSERT_TRUE(m_archive.FindEntry(L_String(name), entry)) << name;
		ASSERT_TRUE(attachment.Bind(uint32_t(entry), &m_archive, &(system != nullptr ? *system : m_system).GetMeshCache())) << name;
	}

	// One frame of the part: filled, queued and drawn.
	void Draw(L_MeshAttachment& attachment, L_ModelSystem* system = nullptr)
	{
		attachment.Render(L_Matrix(), nullptr, 1.0f, 0xFFFFFFFF, true);
		(system != nullptr ? *system : m_system).FlushDrawList();
	}

	// The buffer the device drew from in a slot.
	RenderVertexBuffer* Drawn(uint32_t slot) { return Device().BoundStream(slot); }
	// Gives the same kind of pointer as Drawn, so a test can tell by identity which stream a slot
	// used, without comparing contents. A handle with no object gives null.
	static RenderVertexBuffer* BufferOf(HLVERTEXBUFFER stream)
	{
		const L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(stream);
		return buffer != nullptr ? buffer->buffer : nullptr;
	}

	// A pose of the limb's skeleton away from its bind pose.
	void Pose(L_SkeletonInstance& skeleton)
	{
		ASSERT_TRUE(skeleton.AcquireByName(m_folder.Program("limb.sk"), &m_system.GetSkeletonCache()));
		skeleton.EvaluatePose(L_SkeletonInstance::RunningChannel, 0.3f, false);
	}

	const L_WeightsDefinition* Weights(const char* name)
	{
		return m_system.GetWeightsCache().Acquire(m_folder.Program(name));
	}

	TempFolder m_folder;
	std::vector<std::pair<std::string, MeshDescription>> m_meshes;
	L_Archive m_archive;
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
	L_Random m_random;
	// Declared last and so destroyed first, while the archive and random source it was given
	// pointers to still exist.
	L_ModelSystem m_system;
};
}

TEST_F(MeshAttachmentTest, AStaticMeshDrawsSharedStreamsAndOverridesReplaceThem)
{
	L_MeshAttachment cube;
	Bind(cube, "cube.ms");
	const L_MeshData& mesh = *cube.GetMesh();
	// With no animation, skeleton or override, the part needs no streams of its own and draws the
	// mesh's.
	for (uint32_t a = 0; a < L_MeshData::AttributeCount; ++a)
		EXPECT_EQ(cube.GetOwnStream(a), nullptr) << a;
	// 0x252: position, normal, diffuse, texture sets 0 and 1, each a stream of its own.
	const uint32_t attributes[5] = {L_MeshData::AttributePosition, L_MeshData::AttributeNormal, L_MeshData::AttributeDiffuse,
		L_MeshData::AttributeTexture, L_MeshData::AttributeTexture + 1};
	Draw(cube);
	for (uint32_t slot = 0; slot < 5; ++slot)
		EXPECT_EQ(Drawn(slot), BufferOf(mesh.GetStream(attributes[slot]))) << slot;
	// Six faces of four vertices make 24 vertices, and two triangles a face make 12. The leading 4
	// is Direct3D's triangle list.
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4, 0, 0, 24, 0, 12)"), 1u);

	uint32_t* colours = cube.EnableColourOverride();
	ASSERT_NE(colours, nullptr);
	float* coordinates = cube.EnableTextureOverride(1);
	ASSERT_NE(coordinates, nullptr);
	std::vector<uint32_t> expectedColours(24);
	std::vector<float> expectedCoordinates(48);
	for (uint32_t v = 0; v < 24; ++v)
	{
		// Every vertex gets a different value, so a shifted or repeated element would show in the
		// comparison.
		colours[v] = expectedColours[v] = 0xFF102030u + v;
		coordinates[2 * v] = expectedCoordinates[2 * v] = float(v);
		coordinates[2 * v + 1] = expectedCoordinates[2 * v + 1] = -float(v);
	}
	// Not active yet: still the shared streams.
	Draw(cube);
	EXPECT_EQ(Drawn(2), BufferOf(mesh.GetStream(L_MeshData::AttributeDiffuse)));
	cube.SetColourOverrideActive(true);
	cube.SetTextureOverrideActive(1, true);
	Draw(cube);
	EXPECT_EQ(Drawn(2), BufferOf(cube.GetOwnStream(L_MeshData::AttributeDiffuse)));
	EXPECT_EQ(Words(BufferBytes(cube.GetOwnStream(L_MeshData::AttributeDiffuse))), expectedColours);
	EXPECT_EQ(Drawn(4), BufferOf(cube.GetOwnStream(L_MeshData::AttributeTexture + 1)));
	EXPECT_EQ(Floats(BufferBytes(cube.GetOwnStream(L_MeshData::AttributeTexture + 1))), expectedCoordinates);
	EXPECT_EQ(Drawn(0), BufferOf(mesh.GetStream(L_MeshData::AttributePosition)));
	// Switching the override off returns the slot to the shared stream on the next draw.
	cube.SetColourOverrideActive(false);
	Draw(cube);
	EXPECT_EQ(Drawn(2), BufferOf(mesh.GetStream(L_MeshData::AttributeDiffuse)));

	// The effect runtime's format has no diffuse and one texture set: no such overrides.
	L_ModelSystem runtime;
	ASSERT_TRUE(runtime.Init(m_archives, L_ModelSystem::EffectRuntimeParams, &m_random, &m_random, false));
	L_MeshAttachment plain;
	Bind(plain, "cube.ms", &runtime);
	EXPECT_EQ(plain.EnableColourOverride(), nullptr);
	EXPECT_EQ(plain.EnableTextureOverride(1), nullptr);
	EXPECT_EQ(plain.GetOwnStream(L_MeshData::AttributeDiffuse), nullptr);
	Draw(plain, &runtime);
	// With no diffuse stream, the first texture set moves up to slot 2, behind position and
	// normal.
	EXPECT_EQ(Drawn(2), BufferOf(plain.GetMesh()->GetStream(L_MeshData::AttributeTexture)));
	// The mesh belongs to the local system's cache, so the part gives it up before that system is
	// reset.
	plain.Unbind();
	runtime.Reset();
}

TEST_F(MeshAttachmentTest, VertexAnimationsFillTheOwnStreamsFromTheirKeys)
{
	const MeshDescription& flag = Described("flag.ms");
	const std::vector<uint32_t>& vertexPositions = flag.valueIndices[L_MeshData::AttributePosition];
	const std::vector<L_Vector>& rest = flag.positions;
	const std::vector<L_Vector>& swayed = flag.animations[0].keys[0].positions; // key 1, at 0.5
	// f is the share of the way from key 0 to key 1. The keys lie at 0 and 0.5, so phase 0.25
	// gives 0.25 / 0.5 = 0.5.
	const auto blend = [&](float f)
	{
		std::vector<L_Vector> out;
		for (size_t i = 0; i < rest.size(); ++i)
			out.push_back(L_Vector(rest[i].x + (swayed[i].x - rest[i].x) * f, rest[i].y + (swayed[i].y - rest[i].y) * f, rest[i].z + (swayed[i].z - rest[i].z) * f));
		return out;
	};
	std::vector<L_Vector> lifted;
	for (const L_Vector& p : rest)
		lifted.push_back(L_Vector(p.x, p.y, p.z + 1.0f));

	struct Case
	{
		const char* mesh;
		float phase;
		std::vector<L_Vector> expected;
	};
	const Case cases[] = {
		{"flag.ms", 0.0f, rest},
		{"flag.ms", 0.25f, blend(0.5f)}, // halfway from key 0 to key 1
		{"flag.ms", 0.5f, swayed},
		{"stepped.ms", 0.25f, rest}, // not interpolated: the key before
		{"stepped.ms", 0.75f, swayed},
		{"single.ms", 0.0f, lifted}, // one key: key 0 at every phase
		{"single.ms", 0.6f, lifted},
		{"single.ms", 1.0f, lifted}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.mesh) + " at " + std::to_string(c.phase));
		// A new part for each case, so no stream contents or phase carry over from the one before.
		L_MeshAttachment part;
		Bind(part, c.mesh);
		part.SetPhase(c.phase);
		Draw(part);
		const HLVERTEXBUFFER positions = part.GetOwnStream(L_MeshData::AttributePosition);
		ASSERT_NE(positions, nullptr);
		EXPECT_EQ(Drawn(0), BufferOf(positions));
		ExpectNear(Floats(BufferBytes(positions)), PerVertex(c.expected, vertexPositions), "positions");
		// Writes one vector per distinct position, not per vertex, and takes no length: the array
		// must have room for them all.
		std::vector<L_Vector> deformed(rest.size());
		part.GetDeformedPositions(deformed.data());
		ExpectNear(PerVertex(deformed, {0, 1, 2, 3, 4, 5}), PerVertex(c.expected, {0, 1, 2, 3, 4, 5}), "deformed");
	}

	// Positions keyed without normals keep the mesh's normals; "Turn" keys them.
	L_MeshAttachment part;
	Bind(part, "flag.ms");
	part.SetPhase(0.4f);
	Draw(part);
	const HLVERTEXBUFFER normals = part.GetOwnStream(L_MeshData::AttributeNormal);
	ASSERT_NE(normals, nullptr);
	EXPECT_EQ(Drawn(1), BufferOf(normals));
	EXPECT_EQ(Floats(BufferBytes(normals)), PerVertex({L_Vector(0.0f, -1.0f, 0.0f)}, std::vector<uint32_t>(6, 0)));
	// Switching to the animation that plays keeps its phase; another one starts where asked.
	part.SetAnimation(0, 0, 0.9f, true);
	// The exact comparison is meant: the phase must be the stored 0.4, neither the 0.9 passed in
	// nor 0 from the restart flag.
	EXPECT_EQ(part.GetSteppedTrack().GetPhase(), 0.4f);
	// Index 2 is "Turn", which FlagWithNormals appended after the flag's own two animations.
	part.SetAnimation(2, 0, 0.7f, false);
	EXPECT_EQ(part.GetAnimation(), 2u);
	EXPECT_EQ(part.GetSteppedTrack().GetPhase(), 0.7f);
	part.SetAnimation(7, 0, 0.0f, true); // past the mesh's animations: nothing
	EXPECT_EQ(part.GetAnimation(), 2u);
	Draw(part);
	EXPECT_EQ(Floats(BufferBytes(normals)), PerVertex({L_Vector(0.0f, 1.0f, 0.0f)}, std::vector<uint32_t>(6, 0)));
	// "Turn" keys no positions, so the own stream has to be put back to the mesh's. Left alone, it
	// would still hold the sway of phase 0.4.
	ExpectNear(Floats(BufferBytes(part.GetOwnStream(L_MeshData::AttributePosition))), PerVertex(rest, vertexPositions), "rest");

	// "Fade" blends its own key-0 colour to key 1 by L_Color's lerp; restart starts at 0.
	part.SetAnimation(1, 0, 0.5f, false);
	Draw(part);
	// Red stays at 0xFF while alpha falls from 0xFF to 0x7F: 255 halved is 127.5, cut to 127.
	EXPECT_EQ(Words(BufferBytes(part.GetOwnStream(L_MeshData::AttributeDiffuse))), std::vector<uint32_t>(6, 0x7FFF0000u));
	// Moves to another animation first, because setting the one that already plays would keep its
	// phase and the restart would not show.
	part.SetAnimation(0, 0, 0.5f, true);
	part.SetAnimation(1, 0, 0.5f, true);
	Draw(part);
	EXPECT_EQ(Words(BufferBytes(part.GetOwnStream(L_MeshData::AttributeDiffuse))), std::vector<uint32_t>(6, 0xFFFF0000u));
}

TEST_F(MeshAttachmentTest, SkinningMatchesTheWeightedSumAndMismatchedWeightsLeaveTheBindPose)
{
	const ModelWriters::WeightsDescription weights = ModelSamples::LimbWeights();
	const MeshDescription& limb = Described("limb.ms");
	L_SkeletonInstance skeleton;
	// The reference and the draws read the bone matrices of this one instance, so they compare the
	// same pose.
	Pose(skeleton);
	L_MeshAttachment part;
	Bind(part, "limb.ms");
	ASSERT_TRUE(part.SetSkeleton(&skeleton, Weights("limb.wt")));
	EXPECT_TRUE(part.IsSkinningActive());
	std::vector<L_Vector> expected;
	for (uint32_t i = 0; i < limb.positions.size(); ++i)
		expected.push_back(ReferenceSkin(weights, skeleton.GetBoneMatrices(), i, limb.positions[i]));
	// Position 3 has no influences: the origin.
	EXPECT_EQ(expected[3].x, 0.0f);
	EXPECT_EQ(expected[3].z, 0.0f);
	// CPUFlags is global and outlives the test, so the detected state is kept here and put back
	// after the loop.
	const bool detected = (CPUFlags & CPU_SSE) != 0;
	for (bool sse : {true, false})
	{
		// The same draw runs with the SSE bit set and then cleared; both must match the reference.
		CPUFlags = sse ? (CPUFlags | CPU_SSE) : (CPUFlags & ~CPU_SSE);
		Draw(part);
		ExpectNear(Floats(BufferBytes(part.GetOwnStream(L_MeshData::AttributePosition))), PerVertex(expected, limb.valueIndices[L_MeshData::AttributePosition]), "skinned");
		std::vector<L_Vector> deformed(4);
		part.GetDeformedPositions(deformed.data());
		ExpectNear(PerVertex(deformed, {0, 1, 2, 3}), PerVertex(expected, {0, 1, 2, 3}), "deformed");
	}
	CPUFlags = detected ? (CPUFlags | CPU_SSE) : (CPUFlags & ~CPU_SSE);

	// Weights that do not fit: the part draws unskinned, in its bind pose.
	struct Mismatch
	{
		const char* what;
		ModelWriters::WeightsDescription weights;
	};
	std::vector<Mismatch> mismatches;
	mismatches.push_back({"fewer ranges than positions", weights});
	mismatches.back().weights.ranges.pop_back();
	mismatches.push_back({"more ranges than positions", LiftedLimbWeights()});
	mismatches.push_back({"a bone the skeleton lacks", weights});
	// Six pivots make bone 5 valid within the file, so the weights load and the refusal comes from
	// SetSkeleton, which compares them with the skeleton.
	mismatches.back().weights.pivots.resize(6);
	mismatches.back().weights.influences[1].bone = 5;
	for (size_t m = 0; m < mismatches.size(); ++m)
	{
		SCOPED_TRACE(mismatches[m].what);
		// Each case has a file name of its own, so weights cached for an earlier case cannot stand
		// in for it.
		const std::string name = "mismatch" + std::to_string(m) + ".wt";
		Write(name.c_str(), ModelWriters::WriteWeights(mismatches[m].weights, 1.0f));
		const L_WeightsDefinition* loaded = Weights(name.c_str());
		ASSERT_NE(loaded, nullptr);
		// The part held fitting weights before the first case. A refusal must also end that
		// skinning, not just leave the old weights in use.
		EXPECT_FALSE(part.SetSkeleton(&skeleton, loaded));
		EXPECT_FALSE(part.IsSkinningActive());
		Draw(part);
		ExpectNear(Floats(BufferBytes(part.GetOwnStream(L_MeshData::AttributePosition))), PerVertex(limb.positions, limb.valueIndices[L_MeshData::AttributePosition]), "bind pose");
	}
	// Not allowed, or no skeleton: the bind pose too.
	ASSERT_TRUE(part.SetSkeleton(&skeleton, Weights("limb.wt")));
	part.SetSkinningAllowed(false);
	EXPECT_FALSE(part.IsSkinningActive());
	EXPECT_FALSE(part.SetSkeleton(nullptr, Weights("limb.wt")));
}

TEST_F(MeshAttachmentTest, SseAndPlainSkinningAgreeOnRandomSkeletonsAndWeights)
{
	L_Random random;
	for (int round = 0; round < 20; ++round)
	{
		// Gives 1 to 40 bones and 1 to 300 positions; neither is ever zero.
		const uint32_t bones = 1 + random.NextBelow(40), positions = 1 + random.NextBelow(300);
		std::vector<L_Matrix> matrices(bones);
		// All sixteen elements are random, not a rotation. ReferenceSkin leaves out elements 3, 7,
		// 11 and 15, so a path that let the fourth column into x, y or z would differ.
		for (L_Matrix& m : matrices)
			for (float& value : m.m)
				value = random.RangeFloat(-2.0f, 2.0f);
		ModelWriters::WeightsDescription description;
		for (uint32_t b = 0; b < bones; ++b)
			description.pivots.push_back(L_Vector(random.RangeFloat(-1, 1), random.RangeFloat(-1, 1), random.RangeFloat(-1, 1)));
		std::vector<L_Vector> in;
		for (uint32_t i = 0; i < positions; ++i)
		{
			// From 0 to 4 influences, which covers the three cases: the origin, one counted whole,
			// and a weighted sum.
			const uint32_t count = random.NextBelow(5);
			// The range is recorded before its influences are added, so the current size is the
			// index of its first one.
			description.ranges.push_back({uint32_t(description.influences.size()), count});
			for (uint32_t k = 0; k < count; ++k)
				description.influences.push_back({random.NextBelow(bones), random.RangeFloat(0.0f, 1.0f)});
			in.push_back(L_Vector(random.RangeFloat(-5, 5), random.RangeFloat(-5, 5), random.RangeFloat(-5, 5)));
		}
		const ModelWriters::Bytes bytes = ModelWriters::WriteWeights(description, 1.0f);
		L_File file;
		ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size(), false));
		L_WeightsDefinition weights;
		ASSERT_TRUE(weights.Load(file));
		std::vector<L_Vector> sse(positions), plain(positions);
		// The last argument picks the path directly, so CPUFlags need not change here.
		L_MeshAttachment::SkinPositions(weights, matrices.data(), in.data(), sse.data(), positions, true);
		L_MeshAttachment::SkinPositions(weights, matrices.data(), in.data(), plain.data(), positions, false);
		for (uint32_t i = 0; i < positions; ++i)
		{
			const L_Vector reference = ReferenceSkin(description, matrices.data(), i, in[i]);
			// Grows with the size of the result: a reference of (10, -20, 30) allows 1e-5 * 61,
			// about 0.0006.
			const float tolerance = 1e-5f * (1.0f + std::fabs(reference.x) + std::fabs(reference.y) + std::fabs(reference.z));
			for (int c = 0; c < 3; ++c)
			{
				const float s = (&sse[i].x)[c], p = (&plain[i].x)[c];
				// The two paths are held closer to each other than to the double-precision
				// reference: 1e-6, whatever the size of the values.
				ASSERT_NEAR(s, p, 1e-6f) << "round " << round << " position " << i;
				ASSERT_NEAR(s, (&reference.x)[c], tolerance) << "round " << round << " position " << i;
			}
		}
	}
}

TEST_F(MeshAttachmentTest, AMeshLargerThanTheScratchGrowsItWhenBoundAndSkinsItsKeyedPositions)
{
	L_ModelSystem small;
	// The second value is the scratch's starting capacity, set below what the mesh needs.
	ASSERT_TRUE(small.Init(m_archives, {0x252, 2, 1}, &m_random, &m_random, false));
	EXPECT_EQ(small.GetMeshCache().GetScratch().GetCapacity(), 2u);
	L_MeshAttachment part;
	Bind(part, "lifted.ms", &small);
	// The growth happens in Bind, before any frame is drawn.
	EXPECT_EQ(small.GetMeshCache().GetScratch().GetCapacity(), 4u);
	L_SkeletonInstance skeleton;
	// Skeleton and weights come from this system's caches, not the fixture's.
	ASSERT_TRUE(skeleton.AcquireByName(m_folder.Program("limb.sk"), &small.GetSkeletonCache()));
	skeleton.EvaluatePose(L_SkeletonInstance::RunningChannel, 0.6f, false);
	const L_WeightsDefinition* weights = small.GetWeightsCache().Acquire(m_folder.Program("lifted.wt"));
	ASSERT_TRUE(part.SetSkeleton(&skeleton, weights));
	part.SetPhase(0.5f);
	Draw(part, &small);
	// The two keyed positions halfway up, the others as the mesh has them; the fifth position
	// has no vertices and is skipped.
	const MeshDescription& lifted = Described("lifted.ms");
	std::vector<L_Vector> undeformed = lifted.positions;
	// Phase 0.5 lies halfway between the keys at 0 and 1, so half of the 0.5 lift applies.
	undeformed[0].z += 0.25f;
	undeformed[1].z += 0.25f;
	const ModelWriters::WeightsDescription description = LiftedLimbWeights();
	std::vector<L_Vector> expected;
	// The keys are applied first and the skin second, so the reference skins the lifted positions.
	// The fifth is computed too, but PerVertex leaves it out because no vertex refers to it.
	for (uint32_t i = 0; i < undeformed.size(); ++i)
		expected.push_back(ReferenceSkin(description, skeleton.GetBoneMatrices(), i, undeformed[i]));
	ExpectNear(Floats(BufferBytes(part.GetOwnStream(L_MeshData::AttributePosition))), PerVertex(expected, lifted.valueIndices[L_MeshData::AttributePosition]), "skinned");
	// Part and skeleton hold objects from this system's caches, so both let go before it is reset.
	part.Unbind();
	skeleton.Release();
	small.Reset();
}

TEST_F(MeshAttachmentTest, ADeviceResetRefillsEveryCachedMeshThroughTheRestoredCallback)
{
	// The parts stay bound throughout, which keeps their meshes in use across the reset.
	std::vector<L_MeshAttachment> parts(m_meshes.size());
	for (size_t i = 0; i < m_meshes.size(); ++i)
		Bind(parts[i], m_meshes[i].first.c_str());
	ASSERT_EQ(m_system.GetMeshCache().GetCount(), m_meshes.size());
	std::vector<HLVERTEXBUFFER> streams;
	std::vector<std::vector<uint8_t>> before;
	for (const L_MeshAttachment& part : parts)
	{
		for (uint32_t a = 0; a < L_MeshData::AttributeCount; ++a)
		{
			if (part.GetMesh()->GetStream(a) == nullptr)
				continue;
			streams.push_back(part.GetMesh()->GetStream(a));
			// A copy, since the reset replaces the contents behind the handle.
			before.push_back(BufferBytes(streams.back()));
		}
	}
	// Guards the loops below against passing with little or nothing to compare.
	ASSERT_GT(streams.size(), 10u);
	// The callback is a plain function pointer and cannot capture, so what it needs travels
	// through the user pointer.
	struct Restore
	{
		L_ModelSystem* system;
		std::vector<HLVERTEXBUFFER>* streams;
		bool emptied = true;
	} restore{&m_system, &streams};
	L_Rasterizer::deviceRestoredUserData = &restore;
	L_Rasterizer::deviceRestoredCallback = [](void* user)
	{
		// The handles outlive the reset while the buffers behind them are new. One non-zero byte
		// clears emptied for good.
		Restore& r = *static_cast<Restore*>(user);
		// Re-created empty by the reset, then refilled by the model system.
		for (HLVERTEXBUFFER stream : *r.streams)
			for (uint8_t byte : BufferBytes(stream))
				r.emptied &= byte == 0;
		// This callback fills the single slot, so it has to pass the event on to the model system
		// itself; without that the buffers would stay empty.
		L_ModelSystem::OnDeviceRestored(r.system);
	};
	Device().LoseDevice();
	// Presenting while the device is lost cannot restore it. The second present, once a reset is
	// possible, does so and runs the callback.
	L_Rasterizer::PresentScene();
	Device().MakeResettable();
	L_Rasterizer::PresentScene();
	ASSERT_FALSE(L_Rasterizer::IsDeviceLost());
	EXPECT_TRUE(restore.emptied);
	for (size_t s = 0; s < streams.size(); ++s)
		EXPECT_EQ(BufferBytes(streams[s]), before[s]) << s;
	for (const L_MeshAttachment& part : parts)
	{
		const L_IndexBuffer* indexBuffer = L_IndexBufferManager::GetObject(part.GetMesh()->GetIndexStream());
		ASSERT_NE(indexBuffer, nullptr);
		const std::vector<uint16_t>& indices = part.GetMesh()->GetIndices();
		// Indices are 16-bit, two bytes each. They are checked against the mesh's own list in
		// memory, so no copy from before the reset is needed.
		std::vector<uint8_t> expected(indices.size() * 2);
		std::memcpy(expected.data(), indices.data(), expected.size());
		EXPECT_EQ(static_cast<RecordingIndexBuffer*>(indexBuffer->buffer)->Data().Bytes(), expected);
	}
}
