// Camera paths: a new path's defaults, evaluation without the velocity curve, the velocity
// curve's look-up at and past its ends and over equal samples, copies sharing their nodes, the
// nodes' orientation and visibility, and a path drawn only from two nodes on.
#include "CCameraPath.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Nodes owned by the test, as the document owns them, looking along +y.
class PathNodes
{
public:
	CCameraPathNode* Add(const L_Vector& position)
	{
		m_nodes.push_back(std::make_unique<CCameraPathNode>());
		m_nodes.back()->SetPlace(position, position + L_Vector(0.0f, 10.0f, 0.0f, 0.0f));
		return m_nodes.back().get();
	}

private:
	std::vector<std::unique_ptr<CCameraPathNode>> m_nodes;
};
}

TEST(CameraPathTest, ANewPathHasTheStraightVelocityCurveAndItsDefaults)
{
	const CCameraPath path;
	const L_HermiteSpline& curve = path.GetVelocityCurve();
	ASSERT_EQ(curve.GetKeyCount(), 2u);
	EXPECT_EQ(curve.FindKey(0)->position.x, 0.0f);
	EXPECT_EQ(curve.FindKey(0)->position.y, 0.0f);
	EXPECT_EQ(curve.FindKey(1)->position.x, 1.0f);
	EXPECT_EQ(curve.FindKey(1)->position.y, 1.0f);
	EXPECT_EQ(path.GetVelocityTable().size(), 100u);
	EXPECT_EQ(path.GetDuration(), 10000u);
	EXPECT_EQ(path.GetSplineType(), 1u);
	EXPECT_TRUE(path.InterpolatesRotation());
	EXPECT_EQ(path.useVelocityCurve, 0);
	EXPECT_EQ(path.color, L_Color::Magenta);
}

TEST(CameraPathTest, WithoutTheVelocityCurveHalfTheTimeOfThreeNodesIsTheMiddleNode)
{
	// Segments of very different lengths: each still takes half the time.
	const float spans[][2] = {{1.0f, 10.0f}, {10.0f, 1.0f}, {3.0f, 3.0f}};
	for (const auto& span : spans)
	{
		SCOPED_TRACE(span[0]);
		PathNodes nodes;
		CCameraPath path;
		path.nodes = {nodes.Add(L_Vector(0.0f, 0.0f, 5.0f)), nodes.Add(L_Vector(span[0], 0.0f, 5.0f)),
			nodes.Add(L_Vector(span[0], span[1], 5.0f))};
		path.Rebuild(true);
		ASSERT_EQ(path.GetPositionSpline().GetKeyCount(), 3u);
		ASSERT_EQ(path.GetRotationTrack().GetKeyCount(), 3u);
		L_Vector position;
		L_Quaternion orientation;
		path.Evaluate(0.5f, position, orientation);
		EXPECT_NEAR(position.x, span[0], 1e-5f);
		EXPECT_NEAR(position.y, 0.0f, 1e-5f);
		EXPECT_NEAR(position.z, 5.0f, 1e-5f);
		// Past the end the flight stays at its last node.
		path.Evaluate(3.0f, position, orientation);
		EXPECT_NEAR(position.y, span[1], 1e-4f);
	}
}

TEST(CameraPathTest, TheVelocityLookUpHoldsItsEnds)
{
	const CCameraPath path;
	EXPECT_FLOAT_EQ(path.VelocityAt(1.0f), 1.0f) << "extrapolated past the last sample, then held";
	EXPECT_EQ(path.VelocityAt(-2.0f), path.VelocityAt(0.0f));
	EXPECT_NEAR(path.VelocityAt(0.0f), 0.0f, 1e-6f);
	EXPECT_NEAR(path.VelocityAt(0.5f), 0.5f, 0.02f);
	EXPECT_EQ(path.VelocityAt(2.0f), path.VelocityAt(1.0f));

	// No curve: no distance.
	CCameraPath bare;
	bare.GetVelocityCurve().Reset();
	bare.BuildVelocityTable();
	EXPECT_TRUE(bare.GetVelocityTable().empty());
	EXPECT_EQ(bare.VelocityAt(0.5f), 0.0f);
}

TEST(CameraPathTest, EqualNeighbouringSamplesDoNotDivideByZero)
{
	// A curve that stands still in x: every sample has the same x.
	CCameraPath path;
	L_HermiteSpline& curve = path.GetVelocityCurve();
	curve.Reset();
	curve.AddKey(L_Vector(0.5f, 0.0f, 0.0f));
	curve.AddKey(L_Vector(0.5f, 1.0f, 0.0f));
	curve.ComputeTangents(true);
	path.BuildVelocityTable();
	for (float x : {0.0f, 0.5f, 0.7f, 1.0f})
	{
		const float v = path.VelocityAt(x);
		EXPECT_FALSE(std::isnan(v)) << x;
		EXPECT_GE(v, 0.0f) << x;
		EXPECT_LE(v, 1.0f) << x;
	}
}

TEST(CameraPathTest, ACopySharesItsNodesAndCarriesItsSettings)
{
	PathNodes nodes;
	CCameraPath path;
	path.nodes = {nodes.Add(L_Vector(0.0f, 0.0f, 1.0f)), nodes.Add(L_Vector(4.0f, 0.0f, 1.0f))};
	path.name = L_String("Flyover");
	path.SetDuration(2500);
	path.SetSplineType(2);
	path.interpolateRotation = 0;
	path.Rebuild(true);

	CCameraPath copy;
	copy = path;
	ASSERT_EQ(copy.nodes.size(), 2u);
	copy.nodes[0]->position.x = 7.0f;
	EXPECT_EQ(path.nodes[0]->position.x, 7.0f) << "one node, not two";
	EXPECT_EQ(copy.name, L_String("Flyover"));
	EXPECT_EQ(copy.GetDuration(), 2500u);
	EXPECT_EQ(copy.GetSplineType(), 2u);
	EXPECT_FALSE(copy.InterpolatesRotation());
	EXPECT_EQ(copy.GetPositionSpline().GetKeyCount(), 2u);
	EXPECT_EQ(copy.GetVelocityTable().size(), path.GetVelocityTable().size());
}

TEST(CameraPathTest, ANodeLooksAtItsTargetWithUpAlongZAndKeepsItsParametersInRange)
{
	CCameraPathNode node;
	node.SetPlace(L_Vector(1.0f, 1.0f, 3.0f), L_Vector(1.0f, 11.0f, 3.0f));
	// Looking along +y is the camera's rest: no rotation.
	EXPECT_NEAR(std::fabs(node.orientation.w), 1.0f, 1e-5f);
	node.SetPlace(L_Vector(0.0f, 0.0f, 0.0f), L_Vector(-5.0f, 0.0f, 0.0f));
	// A quarter turn about +z: w = x = y = 0 apart from z.
	EXPECT_NEAR(std::fabs(node.orientation.w), std::sqrt(0.5f), 1e-5f);
	EXPECT_NEAR(std::fabs(node.orientation.z), std::sqrt(0.5f), 1e-5f);
	EXPECT_NEAR(node.orientation.x, 0.0f, 1e-5f);

	const struct
	{
		float given, kept;
	} cases[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-4.0f, -1.0f}};
	for (const auto& c : cases)
	{
		node.SetTension(c.given);
		node.SetContinuity(c.given);
		node.SetBias(c.given);
		EXPECT_EQ(node.tension, c.kept);
		EXPECT_EQ(node.continuity, c.kept);
		EXPECT_EQ(node.bias, c.kept);
	}
	node.Reset();
	EXPECT_TRUE(node.name.IsEmpty());
	EXPECT_EQ(node.orientation.w, 1.0f);
	EXPECT_EQ(node.color, L_Color::Yellow);
}

using CameraPathDrawTest = RasterizerTest;

TEST_F(CameraPathDrawTest, ANodeIsInViewWhenItsPositionOrItsTargetIs)
{
	ASSERT_TRUE(Start());
	// The default camera stands at (0, -5, 0) looking along +y.
	const struct
	{
		L_Vector position, target;
		uint8_t inView;
	} cases[] = {
		{{0.0f, 10.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, 1},
		{{0.0f, -20.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 1}, // behind the camera, looking into view
		{{0.0f, -20.0f, 0.0f}, {0.0f, -30.0f, 0.0f}, 0},
	};
	for (const auto& c : cases)
	{
		CCameraPathNode node;
		node.SetPlace(c.position, c.target);
		node.UpdateVisibility();
		EXPECT_EQ(node.inView, c.inView) << c.position.y << " " << c.target.y;
	}
}

TEST_F(CameraPathDrawTest, APathIsDrawnFromTwoNodesOnInTwentyStepsASegment)
{
	ASSERT_TRUE(Start());
	ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
	PathNodes nodes;
	CCameraPath path;
	for (int count = 0; count < 2; ++count)
	{
		path.Rebuild(true);
		Log().Clear();
		path.Draw();
		EXPECT_EQ(Log().CountOf("DrawPrimitive"), 0u) << count;
		path.nodes.push_back(nodes.Add(L_Vector(float(count) * 4.0f, 0.0f, 0.0f)));
	}
	path.Rebuild(true);
	Log().Clear();
	path.Draw();
	// The first key, then 20 curve points and the second key: a strip of 21 lines.
	EXPECT_EQ(Log().CountOf("DrawPrimitive(3, 0, 21)"), 1u);
}
