/*
 * Checks how a skeleton instance turns keyed animations into bone matrices and root motion. Sample
 * skeletons are written to bytes, loaded back and bound, and a test then either evaluates a pose
 * at a chosen phase or starts the tracks and feeds Update rising tick values. The results are
 * compared with hand-computed matrices or with EvaluateBoneChain, which serves as the independent
 * reference. Two channels run side by side: the set channel and the running channel, and root
 * motion is read from the running one. An instance has to be bound before it is posed, and its
 * definition has to outlive it.
 */
#include "L_File.h"
#include "L_SkeletonDefinition.h"
#include "L_SkeletonInstance.h"
#include "MathTestSupport.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"
#include "ModelWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Goes through the file format instead of building the definition directly, so a loader error
// shows up here too. The check is an EXPECT because gtest's ASSERT macros can't be used in a
// function that returns a value; after a failed load the skeleton is still returned.
L_SkeletonDefinition LoadedSkeleton(const ModelWriters::SkeletonDescription& description)
{
	const Bytes bytes = ModelWriters::WriteSkeleton(description, 2.0f);
	L_File file;
	OpenBytes(file, bytes);
	L_SkeletonDefinition skeleton;
	EXPECT_TRUE(skeleton.Load(file));
	return skeleton;
}

// A tolerance of 0 demands equal elements, which the tests use to show that a pose was not
// touched.
void ExpectNear(const L_Matrix& actual, const L_Matrix& expected, float tolerance)
{
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// Matrices are laid out for row vectors: element row * 4 + column, with the translation in the
// last row, elements 12 to 14.
L_Vector Translation(const L_Matrix& m)
{
	return {m.m[12], m.m[13], m.m[14]};
}

// The rotation part as a matrix, whatever the sign of the quaternion that made it.
L_Matrix RotationOf(const L_Quaternion& q)
{
	return L_Matrix::FromQuaternion(q);
}

L_Matrix RotationOf(const L_Matrix& m)
{
	// Works on a copy and clears just the translation, so two rotations can be compared wherever
	// the bones stand.
	L_Matrix r = m;
	r.m[12] = r.m[13] = r.m[14] = 0.0f;
	return r;
}

class SkeletonInstanceTest : public EngineMathTest
{
protected:
	void SetUp() override
	{
		// The base fixture is set up before the skeleton is loaded, since loading already uses the
		// engine's code.
		EngineMathTest::SetUp();
		m_limb = LoadedSkeleton(ModelSamples::TwoBoneLimb());
	}

	// Instances are bound to the address of this member. As part of the fixture it outlives the
	// instances local to a test body.
	L_SkeletonDefinition m_limb;
};
}

// Bind alone must produce a pose: the matrices are read with no Update or EvaluatePose in between.
// Binding null reports failure and drops the earlier skeleton, leaving no bones and animation -1.
TEST_F(SkeletonInstanceTest, BindPosesAnimationZeroAtPhaseZero)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	EXPECT_EQ(instance.GetAnimation(), 0);
	EXPECT_EQ(instance.GetRunningAnimation(), 0);
	EXPECT_EQ(instance.GetChannel(L_SkeletonInstance::SetChannel).track.GetSpeed(), 1.0f);
	EXPECT_EQ(instance.GetChannel(L_SkeletonInstance::RunningChannel).track.GetSpeed(), 1.0f);
	ASSERT_EQ(instance.GetBoneCount(), 2u);
	ExpectNear(instance.GetBoneMatrix(0), L_Matrix(), 1e-6f);
	ExpectNear(instance.GetBoneMatrix(1), L_Matrix::FromTranslation(L_Vector(0.0f, 0.0f, 1.0f)), 1e-6f);

	EXPECT_FALSE(instance.Bind(nullptr));
	EXPECT_EQ(instance.GetBoneCount(), 0u);
	EXPECT_EQ(instance.GetAnimation(), -1);
}

TEST_F(SkeletonInstanceTest, PoseMatchesTheHandComputedChain)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	// At phase 0.25 the root is halfway between its first two keys: (0, 0.5, 0), turned 0.125
	// about z. The limb is on its key of 0.8 about x, one unit above the root.
	const float c = std::cos(0.125f), s = std::sin(0.125f), cx = std::cos(0.8f), sx = std::sin(0.8f);
	// The elements not assigned below keep the values of a default matrix, which is the identity.
	L_Matrix root;
	root.m[0] = c, root.m[1] = s, root.m[4] = -s, root.m[5] = c;
	root.m[13] = 0.5f;
	L_Matrix limb;
	// Each row of the limb's own rotation (about x), then turned about z.
	const float own[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, cx, sx}, {0.0f, -sx, cx}};
	// A row (x, y, z) turned about z becomes (x*c - y*s, x*s + y*c, z). The middle row (0, 0.697,
	// 0.717) thus becomes about (-0.087, 0.691, 0.717).
	for (int row = 0; row < 3; ++row)
	{
		limb.m[row * 4 + 0] = own[row][0] * c - own[row][1] * s;
		limb.m[row * 4 + 1] = own[row][0] * s + own[row][1] * c;
		limb.m[row * 4 + 2] = own[row][2];
	}
	// The limb's offset (0, 0, 1) lies on the axis the root turns about, so the turn leaves it
	// alone and only the root's 0.5 along y is added.
	limb.m[12] = 0.0f, limb.m[13] = 0.5f, limb.m[14] = 1.0f;

	for (L_SkeletonInstance::Channel channel : {L_SkeletonInstance::SetChannel, L_SkeletonInstance::RunningChannel})
	{
		SCOPED_TRACE(channel);
		instance.EvaluatePose(channel, 0.25f, false);
		ExpectNear(instance.GetBoneMatrix(0), root, 2e-4f);
		ExpectNear(instance.GetBoneMatrix(1), limb, 2e-4f);
		// Both channels' root poses follow an evaluation of the set channel; the running one's
		// always.
		EXPECT_NEAR(instance.GetChannel(L_SkeletonInstance::RunningChannel).rootPosition.y, 0.5f, 1e-6f);
	}
	// The arguments are bone, animation and phase; the single-bone walk has to agree with the same
	// hand-made matrix.
	ExpectNear(instance.EvaluateBoneChain(1, 0, 0.25f), limb, 2e-4f);
}

// The running channel goes first, while the set channel's root still has its bind value of 0; the
// other order would hide a wrong write. The root climbs 2 units per pass, so phase 0.5 gives y =
// 1.0 and phase 0.75 gives 1.5.
TEST_F(SkeletonInstanceTest, SetChannelEvaluationStoresBothRootPosesRunningOnlyItsOwn)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.EvaluatePose(L_SkeletonInstance::RunningChannel, 0.5f, false);
	EXPECT_NEAR(instance.GetChannel(L_SkeletonInstance::RunningChannel).rootPosition.y, 1.0f, 1e-6f);
	EXPECT_EQ(instance.GetChannel(L_SkeletonInstance::SetChannel).rootPosition.y, 0.0f);
	instance.EvaluatePose(L_SkeletonInstance::SetChannel, 0.75f, false);
	EXPECT_NEAR(instance.GetChannel(L_SkeletonInstance::RunningChannel).rootPosition.y, 1.5f, 1e-6f);
	EXPECT_NEAR(instance.GetChannel(L_SkeletonInstance::SetChannel).rootPosition.y, 1.5f, 1e-6f);
}

TEST_F(SkeletonInstanceTest, BoneWithoutKeysSitsAtItsBindPosition)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.SetAnimation(1, 0, true, false); // "Rest": no keys for the root
	ExpectNear(instance.GetBoneMatrix(0), L_Matrix(), 1e-6f);
	// The limb rises by 0.2 over a pass of this animation, so at phase 0.5 it stands at 1 + 0.2 *
	// 0.5 = 1.1 above the unmoved root.
	instance.EvaluatePose(L_SkeletonInstance::SetChannel, 0.5f, false);
	ExpectNear(instance.GetBoneMatrix(1), L_Matrix::FromTranslation(L_Vector(0.0f, 0.0f, 1.1f)), 1e-6f);
}

// EvaluatePose builds the bones in one sweep, while EvaluateBoneChain works out a single bone.
// Steps of 7 sample bones 0, 7 and so on up to 56, so errors that build up along the chain would
// show at the far end.
TEST_F(SkeletonInstanceTest, EveryBoneOfTheChainMatchesItsOwnWalk)
{
	const L_SkeletonDefinition chain = LoadedSkeleton(ModelSamples::BoneChain(60));
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&chain));
	instance.EvaluatePose(L_SkeletonInstance::SetChannel, 0.37f, false);
	for (uint32_t bone = 0; bone < 60; bone += 7)
	{
		SCOPED_TRACE(bone);
		ExpectNear(instance.GetBoneMatrix(bone), instance.EvaluateBoneChain(bone, 0, 0.37f), 1e-4f);
	}
}

TEST_F(SkeletonInstanceTest, TheBoneCallbackMovesItsBoneAndTheBonesAfterItFollow)
{
	const L_SkeletonDefinition chain = LoadedSkeleton(ModelSamples::BoneChain(3));
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&chain));
	// Lifts bone 1 by two units as soon as it is built.
	std::vector<uint32_t> calls;
	// The lambda captures nothing; the vector to record into travels through the user pointer and
	// must stay alive as long as poses are evaluated.
	instance.SetBoneCallback(
		[](L_SkeletonInstance& skeleton, uint32_t bone, void* user)
		{
			static_cast<std::vector<uint32_t>*>(user)->push_back(bone);
			if (bone == 1)
				skeleton.GetBoneMatrix(bone).m[14] += 2.0f;
		},
		&calls);
	instance.EvaluatePose(L_SkeletonInstance::SetChannel, 0.37f, false);
	EXPECT_EQ(calls, (std::vector<uint32_t>{0, 1, 2}));
	ExpectNear(instance.GetBoneMatrix(0), instance.EvaluateBoneChain(0, 0, 0.37f), 1e-4f);
	// The reference walk carries no lift, so the 2 units are added here. Bone 2 is built from the
	// already lifted matrix of bone 1 and shifts by the same amount, because the lift changes no
	// rotation.
	for (uint32_t bone = 1; bone < 3; ++bone)
	{
		SCOPED_TRACE(bone);
		L_Matrix lifted = instance.EvaluateBoneChain(bone, 0, 0.37f);
		lifted.m[14] += 2.0f;
		ExpectNear(instance.GetBoneMatrix(bone), lifted, 1e-4f);
	}
}

// After 300 ticks of a one-second animation the phase is 0.3. With switching set the new animation
// starts at 0, otherwise it takes over 0.3.
TEST_F(SkeletonInstanceTest, SwitchingStartsAtZeroKeepingCarriesThePhase)
{
	for (bool switching : {false, true})
	{
		SCOPED_TRACE(switching);
		L_SkeletonInstance instance;
		ASSERT_TRUE(instance.Bind(&m_limb));
		instance.StartTracks(0, true);
		instance.Update(300, false);
		// The result is 0, the index of the animation that was set before the call.
		EXPECT_EQ(instance.SetAnimation(1, 300, switching, false), 0);
		EXPECT_EQ(instance.GetAnimation(), 1);
		EXPECT_EQ(instance.GetRunningAnimation(), 1);
		const float phase = switching ? 0.0f : 0.3f;
		EXPECT_NEAR(instance.GetChannel(L_SkeletonInstance::SetChannel).track.GetPhase(), phase, 1e-6f);
		EXPECT_NEAR(instance.GetChannel(L_SkeletonInstance::RunningChannel).track.GetPhase(), phase, 1e-6f);
		// The new animation lasts half a second, so this shows that the running track took over
		// its length and not just its index.
		EXPECT_EQ(instance.GetChannel(L_SkeletonInstance::RunningChannel).track.GetDuration(), 0.5f);
		// No Update follows SetAnimation, so the call itself has to pose the bones: the height is
		// 1.0 when switching and 1 + 0.2 * 0.3 = 1.06 when the phase is kept.
		EXPECT_NEAR(instance.GetBoneMatrix(1).m[14], 1.0f + 0.2f * phase, 1e-6f);
	}
}

// The skeleton has animations 0 and 1, so 2, 5 and -1 are out of range. The pose is first moved to
// phase 0.5, away from the tracks' phase of 0, so that an unwanted evaluation would change the
// matrix.
TEST_F(SkeletonInstanceTest, SettingTheCurrentOrAMissingAnimationChangesNothing)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.EvaluatePose(L_SkeletonInstance::SetChannel, 0.5f, false);
	const L_Matrix before = instance.GetBoneMatrix(1);
	EXPECT_EQ(instance.SetAnimation(0, 100, true, false), 0);
	EXPECT_EQ(instance.SetAnimation(2, 100, true, false), 0);
	EXPECT_EQ(instance.SetAnimation(-1, 100, true, false), 0);
	instance.SwitchRunningAnimation(5, 100, false, false);
	ExpectNear(instance.GetBoneMatrix(1), before, 0.0f);
	EXPECT_EQ(instance.GetRunningAnimation(), 0);
}

TEST_F(SkeletonInstanceTest, SwitchRunningLeavesTheSetChannel)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.StartTracks(0, true);
	instance.Update(200, false);
	// At tick 200 the phase is 0.2 and is carried over. The set channel must keep animation 0 with
	// its duration of 1 second.
	instance.SwitchRunningAnimation(1, 200, false, false);
	EXPECT_EQ(instance.GetRunningAnimation(), 1);
	EXPECT_EQ(instance.GetAnimation(), 0);
	EXPECT_NEAR(instance.GetChannel(L_SkeletonInstance::RunningChannel).track.GetPhase(), 0.2f, 1e-6f);
	EXPECT_EQ(instance.GetChannel(L_SkeletonInstance::SetChannel).track.GetDuration(), 1.0f);
}

// A track that doesn't loop halts at the end of its pass. The update that reaches the end still
// reports the remaining movement; later ones report none and leave the bones as they are unless
// forced.
TEST_F(SkeletonInstanceTest, StoppedTrackYieldsNoRootMotion)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.StartTracks(0, false);
	instance.Update(1500, false); // runs to the end and stops: this update still moves
	// This is a reference into the instance, so the checks further down see the state after each
	// later update.
	const L_SkeletonChannel& running = instance.GetChannel(L_SkeletonInstance::RunningChannel);
	EXPECT_FALSE(running.track.IsPlaying());
	EXPECT_NEAR(running.motionTranslation.y, 2.0f, 1e-5f);
	// Puts the limb at y = 0.5 as a marker: a skipped evaluation leaves it there, and a forced one
	// moves it away.
	instance.EvaluatePose(L_SkeletonInstance::SetChannel, 0.25f, false);
	const L_Matrix posed = instance.GetBoneMatrix(1);
	instance.Update(2000, false); // stopped before and still stopped
	EXPECT_TRUE(running.motionTranslation.IsZero());
	// With w at 1 the quaternion is the identity, so no turn is reported.
	EXPECT_EQ(running.motionRotation.w, 1.0f);
	ExpectNear(instance.GetBoneMatrix(1), posed, 0.0f);
	instance.Update(2100, true); // forced: evaluated again
	EXPECT_NE(instance.GetBoneMatrix(1).m[13], posed.m[13]);
}

TEST_F(SkeletonInstanceTest, PausedTrackYieldsNoRootMotion)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.StartTracks(0, true);
	instance.Update(100, false);
	instance.PauseTracks();
	instance.Update(200, false); // paused now, not before: evaluated, no phase change
	// The second update after the pause finds the track paused both before and now; its motion
	// must be zero and the phase must stay at 0.1.
	instance.Update(300, false);
	const L_SkeletonChannel& running = instance.GetChannel(L_SkeletonInstance::RunningChannel);
	EXPECT_TRUE(running.motionTranslation.IsZero());
	EXPECT_NEAR(running.track.GetPhase(), 0.1f, 1e-6f);
}

TEST_F(SkeletonInstanceTest, RootMotionWithinAPassIsTheRootsMove)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.StartTracks(0, true);
	// A quarter of the pass moves the root from its start to y = 0.5, turned by 0.125, and without
	// a wrap the motion is just that difference.
	instance.Update(250, false);
	const L_SkeletonChannel& running = instance.GetChannel(L_SkeletonInstance::RunningChannel);
	EXPECT_NEAR(running.motionTranslation.y, 0.5f, 1e-5f);
	ExpectNear(RotationOf(running.motionRotation), RotationOf(ModelSamples::AxisRotation(0, 0, 1, 0.125f)), 2e-4f);
}

// Motion across the end of a pass can't be the plain difference of two poses, since the phase
// jumps back. The forward cases go from phase 0.8 to 0.3 over one or two wraps. The backward ones
// go from 0.2 to 0.9 (0.5 - 0.6 = -0.1) and to 0.7 (0.5 - 1.8 = -1.3).
TEST_F(SkeletonInstanceTest, RootMotionAcrossWrapsFollowsLoopMatrixPowers)
{
	// The root of "Stride" ends each pass 2 units further along y and turned 0.5 about z. The
	// reference places the new pose after the passes wrapped: the pose times the loop matrix
	// once per pass forward, its inverse once per pass backward.
	struct Case
	{
		float speed;
		uint32_t before, after; // ticks of the two updates
		int passes; // signed: backward passes negative
	};
	const Case cases[] = {{1.0f, 800, 1300, 1}, {1.0f, 800, 2300, 2}, {-1.0f, 300, 600, -1}, {-1.0f, 300, 1800, -2}};
	const L_SkeletonAnimation& stride = *m_limb.GetAnimation(0);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "speed " << c.speed << " to " << c.after);
		L_SkeletonInstance instance;
		ASSERT_TRUE(instance.Bind(&m_limb));
		instance.GetTrack(L_SkeletonInstance::RunningChannel).SetSpeed(c.speed);
		instance.StartTracks(0, true);
		// Backward cases begin in mid-pass, so that the first update, to 0.5 - 0.3 = 0.2, does not
		// wrap and the second one does.
		if (c.speed < 0.0f)
			instance.GetTrack(L_SkeletonInstance::RunningChannel).SetPhase(0.5f);
		instance.Update(c.before, false);
		const L_SkeletonChannel& running = instance.GetChannel(L_SkeletonInstance::RunningChannel);
		// Copied by value, because running refers to the live channel and the next update
		// overwrites its phase.
		const float previousPhase = running.track.GetPhase();
		instance.Update(c.after, false);
		ASSERT_TRUE(running.track.HasWrapped());
		ASSERT_EQ(running.track.GetLoopCount(), std::abs(c.passes));

		// For the first case the pose at phase 0.3 is (0, 0.6, 0). One loop matrix turns it by 0.5
		// and moves it 2 along y, to about (-0.288, 2.527, 0).
		L_Matrix reference = instance.EvaluateBoneChain(0, 0, running.track.GetPhase());
		for (int pass = 0; pass < std::abs(c.passes); ++pass)
			L_Matrix::Multiply(reference, reference, c.passes > 0 ? stride.GetLoopMatrix() : stride.GetInverseLoopMatrix());
		const L_Matrix previous = instance.EvaluateBoneChain(0, 0, previousPhase);
		// The translation is compared as a plain difference in the skeleton's space, not turned
		// into the root's own axes.
		const L_Vector move = Translation(reference) - Translation(previous);
		EXPECT_NEAR(running.motionTranslation.x, move.x, 1e-3f);
		EXPECT_NEAR(running.motionTranslation.y, move.y, 1e-3f);
		EXPECT_NEAR(running.motionTranslation.z, move.z, 1e-3f);
		// previous rotation x motion = new rotation
		L_Matrix turned;
		// With row vectors the left factor acts first, so the quaternion product previous x motion
		// is written here with the motion on the left.
		L_Matrix::Multiply(turned, RotationOf(running.motionRotation), RotationOf(previous));
		ExpectNear(turned, RotationOf(reference), 1e-3f);
	}
}

TEST_F(SkeletonInstanceTest, SimdAndPlainPathsAgree)
{
	const L_SkeletonDefinition chain = LoadedSkeleton(ModelSamples::BoneChain(60));
	std::vector<L_Matrix> poses[2];
	for (bool simd : {false, true})
	{
		// Selects the path for this scope and must stand before the instance, so that the bind
		// pose and the updates both use it.
		ScopedSimdPath path(simd);
		L_SkeletonInstance instance;
		ASSERT_TRUE(instance.Bind(&chain));
		instance.StartTracks(0, true);
		// Runs 14 updates, from tick 0 to 4810, which pass the end of the animation several times
		// or land at varied phases, depending on its length.
		for (uint32_t tick = 0; tick <= 5000; tick += 370)
		{
			instance.Update(tick, false);
			poses[simd].insert(poses[simd].end(), instance.GetBoneMatrices(), instance.GetBoneMatrices() + 60);
		}
	}
	// The loop below indexes both lists by the size of the first, so differing sizes have to end
	// the test here.
	ASSERT_EQ(poses[0].size(), poses[1].size());
	// Matrix i belongs to update i / 60 and bone i % 60: a failure at 125 means tick 740, bone 5.
	for (size_t i = 0; i < poses[0].size(); ++i)
	{
		for (int e = 0; e < 16; ++e)
			ASSERT_NEAR(poses[0][i].m[e], poses[1][i].m[e], 1e-5f) << "matrix " << i << " element " << e;
	}
}

// With the last argument true the root moves to y = 1.0 while the limb keeps its old matrix, so
// the two no longer match until a full evaluation.
TEST_F(SkeletonInstanceTest, RootsOnlyTouchesTheLeadingRootBones)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	const L_Matrix limbBefore = instance.GetBoneMatrix(1);
	instance.EvaluatePose(L_SkeletonInstance::SetChannel, 0.5f, true);
	EXPECT_NEAR(instance.GetBoneMatrix(0).m[13], 1.0f, 1e-6f);
	ExpectNear(instance.GetBoneMatrix(1), limbBefore, 0.0f);
}

TEST_F(SkeletonInstanceTest, CallbackSeesEveryBoneInOrder)
{
	// Both lists get one entry per call, so limbHeights[0] is the root's height and limbHeights[1]
	// the limb's.
	struct Seen
	{
		std::vector<uint32_t> bones;
		std::vector<float> limbHeights;
	} seen;
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.SetBoneCallback(
		[](L_SkeletonInstance& self, uint32_t bone, void* user)
		{
			Seen& record = *static_cast<Seen*>(user);
			record.bones.push_back(bone);
			record.limbHeights.push_back(self.GetBoneMatrix(bone).m[14]);
		},
		&seen);
	instance.EvaluatePose(L_SkeletonInstance::RunningChannel, 0.5f, false);
	EXPECT_EQ(seen.bones, (std::vector<uint32_t>{0, 1}));
	EXPECT_NEAR(seen.limbHeights[1], 1.0f, 1e-5f); // the bone's matrix is built when it is called
}

TEST_F(SkeletonInstanceTest, ResetRootStopsAndReturnsTheRootToPhaseZero)
{
	L_SkeletonInstance instance;
	ASSERT_TRUE(instance.Bind(&m_limb));
	instance.StartTracks(0, true);
	instance.Update(600, false);
	// Called in mid-pass, so the stop, the phase and the root pose all have something to undo.
	instance.ResetRoot();
	for (L_SkeletonInstance::Channel channel : {L_SkeletonInstance::SetChannel, L_SkeletonInstance::RunningChannel})
	{
		const L_SkeletonChannel& reset = instance.GetChannel(channel);
		EXPECT_FALSE(reset.track.IsPlaying());
		EXPECT_EQ(reset.track.GetPhase(), 0.0f);
		EXPECT_TRUE(reset.rootPosition.IsZero());
		EXPECT_NEAR(reset.rootRotation.w, 1.0f, 1e-5f);
	}
	// The reset stops the track but leaves this flag of the running channel set.
	EXPECT_TRUE(instance.GetChannel(L_SkeletonInstance::RunningChannel).wasPlaying);
}
