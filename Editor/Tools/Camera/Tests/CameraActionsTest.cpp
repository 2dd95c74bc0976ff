// The camera path and camera point actions in a new world: the names new paths, nodes and points
// take, each action's name, category and size, the modified document both ways, a deleted path
// or node coming back as it was, the moves of a node and their undo at the ends of a path, the
// renames in the registry, and no change without a world.
#include "CCameraPathList.h"
#include "CameraActions.h"
#include "CScriptNameRegistry.h"
#include "CameraDocumentTest.h"
#include "L_Camera.h"
#include "MarkerActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs each action directly on the document, without a history, so the tests call Do and Undo
// themselves. The helpers build paths through the same actions that are under test, and their
// EXPECTs report a setup step that fails.
class CameraActionsTest : public CameraDocumentTest
{
protected:
	void NewWorld() { TerrainDocumentTest::NewWorld(16); }

	CCameraPathList& Paths() { return Document().GetCameraPaths(); }
	// The action is gone when this returns, but the path it made stays in the document. Callers
	// get the name, not a pointer, and look the path up with it.
	L_String NewPath()
	{
		CNewCameraPathAction action(&Document(), &m_hints);
		EXPECT_TRUE(action.Do());
		return action.GetPathName();
	}
	// A node at x along the path's end.
	L_String AddNode(const L_String& path, float x)
	{
		const CCameraPath& on = *Paths().FindPath(path);
		// The new node follows the path's last one. An empty path gives an empty name, which means
		// the first place.
		const L_String after = on.nodes.empty() ? L_String() : on.nodes.back()->name;
		// The node stands at height 20 and looks at a point 10 further along y on the ground.
		CNewCameraPathNodeAction action(&Document(), &m_hints, path, after, L_Vector(x, 0.0f, 20.0f), L_Vector(x, 10.0f, 0.0f));
		EXPECT_TRUE(action.Do());
		return action.GetNodeName();
	}
	// "Camera Path 0" with the nodes "CPNode 0" to "CPNode 2".
	CCameraPath& ThreeNodePath()
	{
		// The names hold only in a world with no paths, nodes or registered names of that kind
		// yet, so call NewWorld first. The nodes stand at x = 0, 10 and 20.
		const L_String name = NewPath();
		for (int i = 0; i < 3; ++i)
			AddNode(name, float(i) * 10.0f);
		return *Paths().FindPath(name);
	}
	// Copies the names out, so a list taken before an action can be compared after the nodes have
	// been deleted or made anew.
	static std::vector<std::string> NodeNames(const CCameraPath& path)
	{
		std::vector<std::string> names;
		for (const CCameraPathNode* node : path.nodes)
			names.push_back(node->name.GetNarrow());
		return names;
	}
	bool Registered(const char* name) { return Document().GetScriptNames().IsInUse(L_String(name)); }
};
}

// The number starts at the count of paths and goes up while the name is in use. With "Camera Path
// 1" taken, the second path starts at 1 and gets 2; the third starts at 2, now in use, and gets 3.
TEST_F(CameraActionsTest, NewPathsAreNumberedFromThePathCountPastNamesInUse)
{
	const struct
	{
		const char* taken;
		std::vector<std::string> names;
	} cases[] = {
		{nullptr, {"Camera Path 0", "Camera Path 1", "Camera Path 2"}},
		{"Camera Path 1", {"Camera Path 0", "Camera Path 2", "Camera Path 3"}}, // a sound's name, say
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.names[1]);
		// A new world for each case, so that the count and the registry start over.
		NewWorld();
		if (c.taken != nullptr)
			Document().GetScriptNames().Add(L_String(c.taken));
		std::vector<std::string> names;
		for (int i = 0; i < 3; ++i)
			names.push_back(NewPath().GetNarrow());
		EXPECT_EQ(names, c.names);
		for (const std::string& name : names)
			EXPECT_TRUE(Registered(name.c_str())) << name;
	}

	// Undone, the path and its name go; redone, the same name comes back.
	CNewCameraPathAction action(&Document(), &m_hints);
	// The last case left three paths numbered 0, 2 and 3. The count of 3 gives a name in use, so
	// this one becomes 4.
	ASSERT_TRUE(action.Do());
	EXPECT_EQ(action.GetPathName().GetNarrow(), std::string("Camera Path 4"));
	// Drops the hints of the first Do; the list checked at the end is that of the Undo and the
	// redo alone.
	m_log.hints.clear();
	ASSERT_TRUE(action.Undo());
	EXPECT_EQ(Paths().FindPath(L_String("Camera Path 4")), nullptr);
	EXPECT_FALSE(Registered("Camera Path 4"));
	ASSERT_TRUE(action.Do());
	EXPECT_NE(Paths().FindPath(L_String("Camera Path 4")), nullptr);
	EXPECT_EQ(m_log.hints, (std::vector<std::pair<uint32_t, int32_t>>{{5, HintCameraPathDeleted}, {5, HintCameraPathsChanged}}));
}

// Each row holds a function that makes its action, not the action itself, because constructors
// take the path and nodes as they are at that moment and earlier rows have replaced some of them.
// Every action is done and undone once, so each row finds the world as the first one did.
TEST_F(CameraActionsTest, EachActionHasItsNameCategoryAndSizeAndMarksTheDocumentModifiedBothWays)
{
	NewWorld();
	ThreeNodePath();
	CWedDoc* document = &Document();
	UpdateHints* hints = &m_hints;
	// Looked up each time: an undone deletion makes the path and its nodes anew.
	auto path = [&]() -> CCameraPath&
	{ return *Paths().FindPath(L_String("Camera Path 0")); };
	auto node = [&](int i) -> const CCameraPathNode&
	{ return *path().nodes[size_t(i)]; };
	L_Camera camera;
	camera.Set(L_Vector(1.0f, 2.0f, 30.0f), L_Vector(1.0f, 12.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));

	const struct
	{
		const char* name;
		uint32_t size;
		std::function<std::unique_ptr<CHistoryEntry>()> make;
	} cases[] = {
		{"New Camera Path", 28, [&]
			{ return std::make_unique<CNewCameraPathAction>(document, hints); }},
		{"Delete Camera Path", 16, [&]
			{ return std::make_unique<CDeleteCameraPathAction>(document, hints, path()); }},
		{"Change Camera Path Name", 48,
			[&]
			{ return std::make_unique<CChangeCameraPathNameAction>(document, hints, path().name, L_String("Flyby")); }},
		{"New Camera Path Node", 116,
			[&]
			{
				// The empty name puts the new node first, so Undo must take it from the front for
				// the order to match again.
				return std::make_unique<CNewCameraPathNodeAction>(document, hints, path().name, L_String(), L_Vector(5.0f, 5.0f, 5.0f),
					L_Vector(5.0f, 15.0f, 0.0f));
			}},
		{"Delete Camera Path Node", 56, [&]
			{ return std::make_unique<CDeleteCameraPathNodeAction>(document, hints, path(), node(1)); }},
		{"Change Camera Path Node Name", 68,
			[&]
			{ return std::make_unique<CChangeCameraPathNodeNameAction>(document, hints, path().name, node(1).name, L_String("Gate")); }},
		{"Move Camera Path Node", 144,
			[&]
			{
				return std::make_unique<CMoveCameraPathNodeAction>(document, hints, path(), node(0), L_Vector(3.0f, 3.0f, 9.0f),
					L_Vector(3.0f, 9.0f, 0.0f));
			}},
		{"Move Camera Path Node Down", 88, [&]
			{ return std::make_unique<CMoveCameraPathNodeDownAction>(document, hints, path(), node(0)); }},
		{"Move Camera Path Node Up", 88, [&]
			{ return std::make_unique<CMoveCameraPathNodeUpAction>(document, hints, path(), node(2)); }},
		{"Place Camera Point", 60, [&]
			{ return std::make_unique<CPlaceCameraPointAction>(document, hints, camera); }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::vector<std::string> before = NodeNames(path());
		std::unique_ptr<CHistoryEntry> action = c.make();
		EXPECT_EQ(action->GetName().GetNarrow(), std::string(c.name));
		EXPECT_EQ(action->GetCategory(), 17);
		EXPECT_EQ(action->GetSize(), c.size);
		// Cleared before Do and again before Undo, so that each has to set the flag itself.
		Document().SetModifiedFlag(false);
		EXPECT_TRUE(action->Do());
		EXPECT_TRUE(Document().IsModified());
		Document().SetModifiedFlag(false);
		EXPECT_TRUE(action->Undo());
		EXPECT_TRUE(Document().IsModified());
		// Stops the test here if the path is missing, since path() dereferences the lookup without
		// a check. It also shows that the path's rename was undone.
		ASSERT_NE(Paths().FindPath(L_String("Camera Path 0")), nullptr);
		EXPECT_EQ(NodeNames(path()), before);
	}

	// The camera point actions are the marker tool's; a deletion with two merged deletions
	// counts four bytes for each.
	auto point = std::make_unique<CCameraWaypointItem>();
	// The point gets an id but is never placed in the document, and the deletion is never done;
	// only its size and category are read.
	point->SetId(Document().NewItemId());
	CDeleteCameraPointsAction deletion(&Document(), &m_hints, *point);
	deletion.AddSubAction(new CDeleteCameraPointsAction(&Document(), &m_hints, *point));
	deletion.AddSubAction(new CDeleteCameraPointsAction(&Document(), &m_hints, *point));
	EXPECT_EQ(deletion.GetSize(), 224u);
	EXPECT_EQ(deletion.GetCategory(), 17);
}

// A second path with one node of its own shows that the deletion takes only what belongs to the
// deleted path: four nodes become one, and four again after Undo.
TEST_F(CameraActionsTest, ADeletedPathComesBackWithItsNodesAndRedoDeletesItAgain)
{
	NewWorld();
	ThreeNodePath();
	const L_String other = NewPath();
	AddNode(other, 50.0f);
	// Kept by value, as the path object does not outlive the deletion.
	const uint32_t id = Paths().FindPath(L_String("Camera Path 0"))->id;

	CDeleteCameraPathAction action(&Document(), &m_hints, *Paths().FindPath(L_String("Camera Path 0")));
	ASSERT_TRUE(action.Do());
	EXPECT_EQ(Paths().FindPath(L_String("Camera Path 0")), nullptr);
	EXPECT_EQ(Paths().GetNodeCount(), 1u) << "the other path's node stays";
	for (const char* name : {"Camera Path 0", "CPNode 0", "CPNode 1", "CPNode 2"})
		EXPECT_FALSE(Registered(name)) << name;

	// Two rounds, so that Undo also has to work after a redo, from what that second deletion
	// recorded.
	for (int round = 0; round < 2; ++round)
	{
		SCOPED_TRACE(round);
		ASSERT_TRUE(action.Undo());
		// Looked up again in each round, because the restored path is a new object.
		const CCameraPath* back = Paths().FindPath(L_String("Camera Path 0"));
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->id, id);
		EXPECT_EQ(NodeNames(*back), (std::vector<std::string>{"CPNode 0", "CPNode 1", "CPNode 2"}));
		EXPECT_EQ(back->GetPositionSpline().GetKeyCount(), 3u);
		EXPECT_EQ(Paths().GetNodeCount(), 4u);
		// The path's list and the document's lookup must lead to the same object, not to two nodes
		// of equal name.
		for (const CCameraPathNode* node : back->nodes)
			EXPECT_EQ(Paths().FindNode(node->name), node) << "the document's own node";
		for (const char* name : {"Camera Path 0", "CPNode 0", "CPNode 1", "CPNode 2"})
			EXPECT_TRUE(Registered(name)) << name;
		ASSERT_TRUE(action.Do()) << "the restored path is found by its name";
		EXPECT_EQ(Paths().GetPathCount(), 1u);
		EXPECT_EQ(Paths().GetNodeCount(), 1u);
	}
}

// Deletes the first, middle and last node in turn. The path object itself stays while its nodes
// come and go, so one reference serves the whole test.
TEST_F(CameraActionsTest, ADeletedNodeReturnsToItsPlace)
{
	NewWorld();
	CCameraPath& path = ThreeNodePath();
	const std::vector<std::string> order = NodeNames(path);
	for (int i = 0; i < 3; ++i)
	{
		SCOPED_TRACE(i);
		// The node is fetched by index in each round, since an undone deletion may have put a new
		// object there.
		CDeleteCameraPathNodeAction action(&Document(), &m_hints, path, *path.nodes[size_t(i)]);
		ASSERT_TRUE(action.Do());
		EXPECT_EQ(path.nodes.size(), 2u);
		EXPECT_EQ(path.GetPositionSpline().GetKeyCount(), 2u) << "rebuilt";
		EXPECT_FALSE(Registered(order[size_t(i)].c_str()));
		ASSERT_TRUE(action.Undo());
		EXPECT_EQ(NodeNames(path), order);
		EXPECT_TRUE(Registered(order[size_t(i)].c_str()));
		EXPECT_EQ(path.GetPositionSpline().GetKeyCount(), 3u);
	}
	// A node the path no longer has cannot be deleted again.
	CDeleteCameraPathNodeAction first(&Document(), &m_hints, path, *path.nodes[0]);
	ASSERT_TRUE(first.Do());
	EXPECT_FALSE(first.Do());
}

// Moving node 0 down and node 1 up both swap the first pair; moving node 1 down and node 2 up both
// swap the last. Each case ends undone, so an index means the same node in every case.
TEST_F(CameraActionsTest, MovingANodeAndUndoingRestoresTheOrderAtBothEnds)
{
	NewWorld();
	CCameraPath& path = ThreeNodePath();
	const std::vector<std::string> order = NodeNames(path);
	const struct
	{
		bool down;
		int index;
		std::vector<std::string> moved;
	} cases[] = {
		{true, 0, {"CPNode 1", "CPNode 0", "CPNode 2"}},
		{true, 1, {"CPNode 0", "CPNode 2", "CPNode 1"}},
		{false, 1, {"CPNode 1", "CPNode 0", "CPNode 2"}},
		{false, 2, {"CPNode 0", "CPNode 2", "CPNode 1"}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.down ? "down " : "up ") + std::to_string(c.index));
		const CCameraPathNode& node = *path.nodes[size_t(c.index)];
		std::unique_ptr<CHistoryEntry> action;
		if (c.down)
			action = std::make_unique<CMoveCameraPathNodeDownAction>(&Document(), &m_hints, path, node);
		else
			action = std::make_unique<CMoveCameraPathNodeUpAction>(&Document(), &m_hints, path, node);
		ASSERT_TRUE(action->Do());
		EXPECT_EQ(NodeNames(path), c.moved);
		// When the first pair is swapped, key 0 goes from x = 0 to x = 10, so a spline that was
		// not rebuilt would show here.
		EXPECT_EQ(path.GetPositionSpline().FindKey(0)->position, path.nodes[0]->position) << "rebuilt";
		ASSERT_TRUE(action->Undo());
		EXPECT_EQ(NodeNames(path), order);
		ASSERT_TRUE(action->Do()) << "redo";
		EXPECT_EQ(NodeNames(path), c.moved);
		ASSERT_TRUE(action->Undo());
	}
}

// The rename actions find their path and node by name, not by pointer, so they work only while the
// names are those they were made with.
TEST_F(CameraActionsTest, RenamesMoveTheRegisteredNameAndMovesFollowTheNode)
{
	NewWorld();
	CCameraPath& path = ThreeNodePath();
	CChangeCameraPathNameAction renamePath(&Document(), &m_hints, L_String("Camera Path 0"), L_String("Flyby"));
	CChangeCameraPathNodeNameAction renameNode(&Document(), &m_hints, L_String("Camera Path 0"), L_String("CPNode 1"), L_String("Gate"));
	// The node goes first, while its path is still called "Camera Path 0".
	ASSERT_TRUE(renameNode.Do());
	ASSERT_TRUE(renamePath.Do());
	EXPECT_EQ(path.name.GetNarrow(), std::string("Flyby"));
	EXPECT_EQ(path.nodes[1]->name.GetNarrow(), std::string("Gate"));
	EXPECT_FALSE(Registered("Camera Path 0"));
	EXPECT_FALSE(Registered("CPNode 1"));
	EXPECT_TRUE(Registered("Gate"));
	EXPECT_FALSE(renameNode.Do()) << "the path has its new name now";
	// Undone in reverse order: the node's Undo finds its path only once the path has its old name
	// back.
	ASSERT_TRUE(renamePath.Undo());
	ASSERT_TRUE(renameNode.Undo());
	EXPECT_EQ(NodeNames(path)[1], "CPNode 1");
	EXPECT_TRUE(Registered("Camera Path 0"));
	EXPECT_FALSE(Registered("Flyby"));
	EXPECT_FALSE(Registered("Gate"));

	// The node looks from its new place at its new target.
	const L_Vector was = path.nodes[2]->position;
	// Moves the last node from x = 20 to x = 40 and turns it to look towards -y instead of +y.
	CMoveCameraPathNodeAction move(&Document(), &m_hints, path, *path.nodes[2], L_Vector(40.0f, 0.0f, 20.0f), L_Vector(40.0f, -10.0f, 0.0f));
	ASSERT_TRUE(move.Do());
	EXPECT_EQ(path.nodes[2]->position, L_Vector(40.0f, 0.0f, 20.0f));
	// The expected orientation comes from the same eye and target points that were given to the
	// action.
	const L_Quaternion turned = CCameraPathNode::OrientationOf(L_Vector(40.0f, 0.0f, 20.0f), L_Vector(40.0f, -10.0f, 0.0f));
	EXPECT_EQ(path.nodes[2]->orientation.z, turned.z);
	EXPECT_EQ(path.GetPositionSpline().FindKey(2)->position, L_Vector(40.0f, 0.0f, 20.0f));
	ASSERT_TRUE(move.Undo());
	EXPECT_EQ(path.nodes[2]->position, was);
}

// "CPNode 1" is taken in advance. The first node gets 0; the second starts at the count of 1, in
// use, and gets 2; the third starts at 2, in use, and gets 3; the fourth starts at 3 and gets 4.
TEST_F(CameraActionsTest, NewNodesAndCameraPointsAreNumberedFromTheirCountAndPlacedAsAsked)
{
	NewWorld();
	const L_String path = NewPath();
	Document().GetScriptNames().Add(L_String("CPNode 1"));
	EXPECT_EQ(AddNode(path, 0.0f).GetNarrow(), std::string("CPNode 0"));
	EXPECT_EQ(AddNode(path, 10.0f).GetNarrow(), std::string("CPNode 2"));
	// First with an empty name to follow, last when the path has no node of the name.
	CNewCameraPathNodeAction front(&Document(), &m_hints, path, L_String(), L_Vector(1.0f, 0.0f, 5.0f), L_Vector(1.0f, 5.0f, 0.0f));
	ASSERT_TRUE(front.Do());
	CNewCameraPathNodeAction last(&Document(), &m_hints, path, L_String("Nowhere"), L_Vector(2.0f, 0.0f, 5.0f), L_Vector(2.0f, 5.0f, 0.0f));
	ASSERT_TRUE(last.Do());
	// Node 3 was asked for with an empty name and leads the list; node 4 named a node that does
	// not exist and ends it.
	EXPECT_EQ(NodeNames(*Paths().FindPath(path)), (std::vector<std::string>{"CPNode 3", "CPNode 0", "CPNode 2", "CPNode 4"}));
	ASSERT_TRUE(front.Undo());
	EXPECT_EQ(Paths().FindNode(L_String("CPNode 3")), nullptr);
	EXPECT_FALSE(Registered("CPNode 3"));
	EXPECT_FALSE(front.Undo()) << "gone already";

	// A camera point stands where the view's camera stands, looking where it looks.
	L_Camera camera;
	camera.Set(L_Vector(4.0f, 5.0f, 30.0f), L_Vector(4.0f, 25.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	// Takes the number that a count of zero points would give, so the new point must become 1.
	Document().GetScriptNames().Add(L_String("CamWayPt 0"));
	CPlaceCameraPointAction place(&Document(), &m_hints, camera);
	m_log.hints.clear();
	ASSERT_TRUE(place.Do());
	const CCameraWaypointItem* point = Document().GetCameraPoints().FindPoint(place.GetPointId());
	ASSERT_NE(point, nullptr);
	L_String name;
	point->GetName(name);
	EXPECT_EQ(name.GetNarrow(), std::string("CamWayPt 1"));
	L_Vector eye;
	point->GetPosition(eye);
	EXPECT_EQ(eye, L_Vector(4.0f, 5.0f, 30.0f));
	EXPECT_EQ(point->GetTarget(), L_Vector(4.0f, 25.0f, 0.0f));
	ASSERT_TRUE(place.Undo());
	EXPECT_EQ(Document().GetCameraPoints().GetCount(), 0u);
	EXPECT_FALSE(Registered("CamWayPt 1"));
	EXPECT_FALSE(place.Undo());
	// Exactly two hints, one from Do and one from the first Undo; the Undo that failed sends none.
	EXPECT_EQ(m_log.hints, (std::vector<std::pair<uint32_t, int32_t>>{{5, HintCameraPointsChanged}, {5, HintCameraPointDeleted}}));
}

// Both actions must refuse in Do itself, and a refused action must leave the modified flag alone.
TEST_F(CameraActionsTest, WithoutAWorldNothingChanges)
{
	// The fixture's first New makes no world.
	ASSERT_FALSE(Document().IsWorldLoaded());
	L_Camera camera;
	CNewCameraPathAction path(&Document(), &m_hints);
	CPlaceCameraPointAction point(&Document(), &m_hints, camera);
	EXPECT_FALSE(path.Do());
	EXPECT_FALSE(point.Do());
	EXPECT_EQ(Paths().GetPathCount(), 0u);
	EXPECT_EQ(Document().GetCameraPoints().GetCount(), 0u);
	EXPECT_FALSE(Document().IsModified());
}
