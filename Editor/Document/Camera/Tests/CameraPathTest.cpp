// Camera paths: a new path's defaults, evaluation without the velocity curve, the velocity
// curve's look-up at and past its ends and over equal samples, copies sharing their nodes, the
// nodes' orientation and visibility, and a path drawn only from two nodes on. The document's
// path list: paths and nodes taken from the world's records and given back as the same records,
// the selected nodes collected and drawn before the paths, and a freed node let go by its path.
#include "CCameraPath.h"
#include "CCameraPathList.h"
#include "CNameList.h"
#include "L_SortedStringTable.h"
#include "RasterizerFixture.h"
#include "World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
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

namespace
{
// The world's string table of the loaded file.
void SetStrings(World& world, const std::vector<const char*>& names)
{
	std::vector<L_String> strings(names.begin(), names.end());
	world.StringTable.Build(strings.data(), uint32_t(strings.size()));
}

int32_t IndexOf(const World& world, const char* name)
{
	uint32_t index = 0;
	return world.StringTable.Find(L_String(name), index) ? int32_t(index) : -1;
}

std::string NameOf(const World& world, int32_t index)
{
	const L_String* name = world.GetString(index);
	return name != nullptr ? name->GetNarrow() : "-";
}

// A path record as a save writes it: the node curves made from the nodes, and a velocity curve
// of three keys that no rebuild makes.
CameraPathRecord FlybyRecord(const World& world)
{
	PathNodes owned;
	CCameraPath path;
	const char* names[] = {"Start", "", "Finish"};
	CameraPathRecord record;
	record.NameIndex = IndexOf(world, "Flyby");
	for (int i = 0; i < 3; ++i)
	{
		CCameraPathNode* node = owned.Add(L_Vector(float(i) * 10.0f, float(i * i), 12.0f));
		node->radius = 0.75f;
		node->SetTension(0.25f * float(i));
		node->SetContinuity(-0.5f);
		node->SetBias(0.1f);
		path.nodes.push_back(node);
		CameraPathNodeRecord entry;
		entry.NameIndex = IndexOf(world, names[i]);
		entry.Position = node->position;
		entry.Target = node->target;
		entry.Orientation = node->orientation;
		entry.NodeValue = node->radius;
		entry.Tension = node->tension;
		entry.Continuity = node->continuity;
		entry.Bias = node->bias;
		record.Nodes.PushBack(entry);
	}
	path.SetSplineType(2);
	path.SetDuration(4000);
	path.useVelocityCurve = 1;
	path.GetVelocityCurve().Reset();
	for (const L_Vector& key : {L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.3f, 0.6f, 0.0f), L_Vector(1.0f, 1.0f, 0.0f)})
		path.GetVelocityCurve().AddKey(key);
	path.GetVelocityCurve().ComputeTangents(true);
	path.Rebuild(true);
	record.ArcLengthFlag = 1;
	record.PathFlag1 = 0;
	record.SplineType = 2;
	record.TotalTime = 4000;
	record.PositionSpline = path.GetPositionSpline();
	record.VelocityPath = path.GetRotationTrack();
	record.TargetSpline = path.GetVelocityCurve();
	return record;
}

void ExpectSameSpline(const L_HermiteSpline& a, const L_HermiteSpline& b)
{
	ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
	for (int i = 0; i < int(a.GetKeyCount()); ++i)
	{
		EXPECT_EQ(a.FindKey(i)->position, b.FindKey(i)->position) << i;
		EXPECT_EQ(a.FindKey(i)->tension, b.FindKey(i)->tension) << i;
	}
	EXPECT_EQ(a.GetTangentMode(), b.GetTangentMode());
	EXPECT_EQ(a.GetDuration(), b.GetDuration());
}
}

TEST(CameraPathTest, OpenThenSaveGiveBackThePathRecords)
{
	World loaded;
	SetStrings(loaded, {"Finish", "Flyby", "Start", "Taken"});
	loaded.CameraPaths.Allocate(2);
	loaded.CameraPaths[0] = FlybyRecord(loaded);
	loaded.CameraPaths[1].NameIndex = IndexOf(loaded, "Taken"); // held by another item already
	const CameraPathRecord flyby = loaded.CameraPaths[0];

	CScriptNameRegistry names;
	names.Add(L_String("Taken"));
	uint32_t counter = 20;
	CItemBuildContext context(names, counter);
	CCameraPathList paths;
	paths.BuildFromWorld(loaded, context);
	EXPECT_EQ(loaded.CameraPaths.GetCount(), 0u) << "the records are the paths' now";

	// Ids in record order, each path before its nodes; a name in use is doubled, an empty one
	// stays empty and unregistered.
	ASSERT_EQ(paths.GetPathCount(), 2u);
	ASSERT_EQ(paths.GetNodeCount(), 3u);
	const CCameraPath& built = *paths.GetPaths()[0];
	EXPECT_EQ(built.id, 21u);
	ASSERT_EQ(built.nodes.size(), 3u);
	EXPECT_EQ(built.nodes[2]->id, 24u);
	EXPECT_EQ(paths.GetPaths()[1]->id, 25u);
	EXPECT_EQ(paths.GetPaths()[1]->name.GetNarrow(), std::string("TakenTaken"));
	for (const char* name : {"Flyby", "Start", "Finish", "TakenTaken"})
		EXPECT_TRUE(names.IsInUse(L_String(name))) << name;
	EXPECT_EQ(names.GetNames().GetCount(), 5u);
	// Rebuilt from its nodes, with the loaded velocity curve's table.
	EXPECT_EQ(built.GetVelocityTable().size(), 200u);
	EXPECT_EQ(built.GetPositionSpline().GetKeyCount(), 3u);

	CNameList saved(4, 4);
	paths.AddNames(saved);
	std::vector<std::string> added;
	for (uint32_t i = 0; i < saved.GetCount(); ++i)
		added.push_back(saved[i].GetNarrow());
	EXPECT_EQ(added, (std::vector<std::string>{"Flyby", "Start", "", "Finish", "TakenTaken"}));

	World written;
	written.StringTable.Build(&saved[0], saved.GetCount());
	paths.Gather(written, written.StringTable);
	ASSERT_EQ(written.CameraPaths.GetCount(), 2u);
	const CameraPathRecord& record = written.CameraPaths[0];
	EXPECT_EQ(NameOf(written, record.NameIndex), "Flyby");
	EXPECT_EQ(record.ArcLengthFlag, flyby.ArcLengthFlag);
	EXPECT_EQ(record.PathFlag1, flyby.PathFlag1);
	EXPECT_EQ(record.SplineType, flyby.SplineType);
	EXPECT_EQ(record.TotalTime, flyby.TotalTime);
	ExpectSameSpline(record.PositionSpline, flyby.PositionSpline);
	ExpectSameSpline(record.TargetSpline, flyby.TargetSpline);
	ASSERT_EQ(record.VelocityPath.GetKeyCount(), flyby.VelocityPath.GetKeyCount());
	ASSERT_EQ(record.Nodes.GetCount(), flyby.Nodes.GetCount());
	const char* nodeNames[] = {"Start", "", "Finish"}; // the empty name is a name like any other
	int i = 0;
	for (auto *a = record.Nodes.GetHead(), *b = flyby.Nodes.GetHead(); a != nullptr && b != nullptr; a = a->next, b = b->next, ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(NameOf(written, a->element.NameIndex), nodeNames[i]);
		EXPECT_EQ(a->element.Position, b->element.Position);
		EXPECT_EQ(a->element.Target, b->element.Target);
		EXPECT_EQ(a->element.Orientation.w, b->element.Orientation.w);
		EXPECT_EQ(a->element.Orientation.z, b->element.Orientation.z);
		EXPECT_EQ(a->element.NodeValue, b->element.NodeValue);
		EXPECT_EQ(a->element.Tension, b->element.Tension);
		EXPECT_EQ(a->element.Continuity, b->element.Continuity);
		EXPECT_EQ(a->element.Bias, b->element.Bias);
	}
	EXPECT_EQ(NameOf(written, written.CameraPaths[1].NameIndex), "TakenTaken");
	EXPECT_EQ(written.CameraPaths[1].Nodes.GetCount(), 0u);

	// Without paths a save leaves the world's array as it is.
	paths.DeleteCameraPaths();
	EXPECT_EQ(paths.GetNodeCount(), 0u);
	paths.Gather(written, written.StringTable);
	EXPECT_EQ(written.CameraPaths.GetCount(), 2u);
}

TEST(CameraPathTest, AFreedNodeLeavesEveryPathThatReferredToIt)
{
	CCameraPathList paths;
	CCameraPath* path = paths.AddPath(std::make_unique<CCameraPath>());
	for (const char* name : {"A", "B"})
	{
		auto node = std::make_unique<CCameraPathNode>();
		node->name = L_String(name);
		path->nodes.push_back(paths.AddNode(std::move(node)));
	}
	CCameraPathNode* first = paths.FindNode(L_String("A"));
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(CCameraPathList::FindNodeIn(*path, L_String("B")), path->nodes[1]);
	std::unique_ptr<CCameraPathNode> taken = paths.RemoveNode(first);
	EXPECT_EQ(taken.get(), first);
	ASSERT_EQ(path->nodes.size(), 1u);
	EXPECT_EQ(path->nodes[0]->name.GetNarrow(), std::string("B"));
	EXPECT_EQ(paths.RemoveNode(first), nullptr) << "gone already";
}

TEST_F(CameraPathDrawTest, TheSelectedNodesAreCollectedAndDrawnBeforeThePaths)
{
	ASSERT_TRUE(Start());
	ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
	CCameraPathList paths;
	for (int p = 0; p < 2; ++p)
	{
		CCameraPath* path = paths.AddPath(std::make_unique<CCameraPath>());
		for (int n = 0; n < 2; ++n)
		{
			auto node = std::make_unique<CCameraPathNode>();
			node->SetPlace(L_Vector(float(n) * 4.0f, 10.0f, float(p)), L_Vector(float(n) * 4.0f, 20.0f, float(p)));
			node->selected = uint8_t(n == p);
			path->nodes.push_back(paths.AddNode(std::move(node)));
		}
		path->Rebuild(true);
	}
	paths.CollectSelectedCameraPathNodes();
	const std::vector<CCameraPathNode*> expected = {paths.GetPaths()[0]->nodes[0], paths.GetPaths()[1]->nodes[1]};
	EXPECT_EQ(paths.GetSelectedNodes(), expected);
	EXPECT_EQ(expected[0]->inView, 1) << "collecting brings the visibility up to date";

	Log().Clear();
	paths.DrawCameraPaths();
	// Each selected node: two spheres and a line; then a strip of 21 lines per path.
	const std::vector<std::string> calls = Log().Calls();
	size_t firstStrip = calls.size(), lastLine = 0;
	for (size_t i = 0; i < calls.size(); ++i)
	{
		if (calls[i] == "DrawPrimitive(3, 0, 21)" && firstStrip == calls.size())
			firstStrip = i;
		if (calls[i].rfind("DrawPrimitive(2", 0) == 0)
			lastLine = i;
	}
	EXPECT_EQ(Log().CountOf("DrawPrimitive(3, 0, 21)"), 2u);
	EXPECT_LT(lastLine, firstStrip) << "the nodes first";

	paths.DeleteCameraPaths();
	EXPECT_TRUE(paths.GetSelectedNodes().empty());
	EXPECT_EQ(paths.GetPathCount(), 0u);
}
