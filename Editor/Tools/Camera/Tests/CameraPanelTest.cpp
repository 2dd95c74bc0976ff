// The camera panel's camera points and camera paths in a new world: the read-out of the view's
// camera, the lists refilled on the camera hints, "Place Camera Point" and "New Camera Path", the
// tree's popups at the ends of a path (a new one listed whatever hints came before), and each
// command as one history entry that Undo takes back.
#include "CCameraPathList.h"
#include "CPropertiesBarHook.h"
#include "CameraActions.h"
#include "CameraPanelModel.h"
#include "CScriptNameRegistry.h"
#include "CameraPathDialogModels.h"
#include "L_Camera.h"
#include "MarkerActions.h"
#include "PropertyPageModel.h"
#include "TerrainDocument.h"
#include "UpdateHints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Each test starts with a new world and a panel model filled from it. Commands run through m_model
// change the document and its history. What a test changes around the model, with an action object
// or Undo, reaches the model's lists only when the test passes it a hint through OnUpdate.
class CameraPanelTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		// The world comes before the model, because InitialUpdate fills the panel's lists from
		// what the document then holds.
		NewWorld(16);
		m_model = std::make_unique<CameraPanelModel>(&Document(), &m_hints, nullptr);
		m_model->InitialUpdate();
	}

	// The camera at x, looking along +y and down.
	const L_Camera& CameraAt(float x)
	{
		// The eye is 20 up and the target 10 ahead on the ground, so CameraAt(5) gives the eye (5,
		// 0, 20) and the target (5, 10, 0). Tests compare stored points and nodes with these
		// numbers. The one camera is reused, so the next call overwrites what an earlier reference
		// shows.
		m_camera.Set(L_Vector(x, 0.0f, 20.0f), L_Vector(x, 10.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
		return m_camera;
	}
	// Reads the model's own list and not the document's path, so it also shows whether the model
	// was refilled. The path must be a listed row, as the index is not checked.
	std::vector<std::string> Nodes(size_t path) const
	{
		std::vector<std::string> names;
		for (const L_String& name : m_model->GetPaths()[path].nodes)
			names.push_back(name.GetNarrow());
		return names;
	}
	// Tests compare this pointer before and after a command: a different entry means that the
	// command recorded one, the same entry that it recorded none.
	const CHistoryEntry* CurrentEntry() { return CUndoHistory::EntryOf(Document().GetHistory().GetCurrentNode()); }

	// Declared before m_model and so destroyed after it, since the model was given its address.
	UpdateHints m_hints;
	L_Camera m_camera;
	std::unique_ptr<CameraPanelModel> m_model;
};
}

TEST_F(CameraPanelTest, TheReadOutShowsTheCameraToTwoPlacesOrThatThereIsNone)
{
	// The third decimals show that the text is rounded and not cut off: 1.234 becomes 1.23, while
	// 5.006 becomes 5.01.
	m_camera.Set(L_Vector(1.234f, -2.0f, 30.5f), L_Vector(4.0f, 5.006f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	const CameraPanelModel::ReadOut out = CameraPanelModel::ReadCamera(&m_camera);
	EXPECT_EQ(std::string(out.eye.GetNarrow()), "(1.23, -2.00, 30.50)");
	EXPECT_EQ(std::string(out.target.GetNarrow()), "(4.00, 5.01, 0.00)");
	// The six values run eye x, y, z and then target x, y, z, so index 2 is the eye's height and
	// index 4 the target's y. They keep the full number that the text rounds.
	EXPECT_EQ(out.values[2], 30.5f);
	EXPECT_EQ(out.values[4], 5.006f);
	const CameraPanelModel::ReadOut none = CameraPanelModel::ReadCamera(nullptr);
	EXPECT_EQ(std::string(none.eye.GetNarrow()), "Error: No Camera");
	EXPECT_EQ(std::string(none.target.GetNarrow()), "Error: No Camera");
}

TEST_F(CameraPanelTest, PointsAndPathsAreRefilledOnTheCameraHints)
{
	// The last two rows are the counterexamples: a change of selection and a camera plane hint
	// leave the lists as they are.
	const struct
	{
		uint32_t family;
		int32_t code;
		bool refills;
	} cases[] = {
		{5, HintCameraPointsChanged, true},
		{5, HintCameraPointDeleted, true},
		{5, HintCameraPathsChanged, true},
		{5, HintCameraPathNodesChanged, true},
		{5, HintCameraPathDeleted, true},
		{5, HintCameraPathNodesReordered, true},
		{5, HintCameraPointsDeselected, false},
		{CameraPanelModel::HintFamilyCameraPlanes, CameraPanelModel::HintLeavesPlanesAlone, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.code);
		// Made behind the panel's back, as the marker tool or the history would.
		NewWorld(16);
		// The lists still hold the path and point of the pass before. Filling them from the empty
		// world makes the later counts of 0 and 1 belong to this pass alone.
		m_model->InitialUpdate();
		CNewCameraPathAction path(&Document(), nullptr);
		ASSERT_TRUE(path.Do());
		CPlaceCameraPointAction point(&Document(), nullptr, CameraAt(1.0f));
		ASSERT_TRUE(point.Do());
		// The document now has a path, but the model works from its own lists and has not been
		// told yet.
		EXPECT_TRUE(m_model->GetPaths().empty());
		// The result says whether the lists were refilled. A hint about points refills the paths
		// as well and the other way round, so both counts go from 0 to 1 together.
		EXPECT_EQ(m_model->OnUpdate(c.family, c.code), c.refills);
		EXPECT_EQ(m_model->GetPaths().size(), c.refills ? 1u : 0u);
		EXPECT_EQ(m_model->GetPointNames().size(), c.refills ? 1u : 0u);
	}
}

// A long session sends the panel every family and code the other tools have before the camera
// tool's turn; none of them may leave the tree short of a path the document holds.
TEST_F(CameraPanelTest, ANewPathIsListedAtOnceWhateverHintsCameBefore)
{
	// These are 65 families by 65 codes, 4225 hints in all, sent while the document has no path.
	// Their results don't matter here, only the state they leave the model in.
	for (uint32_t family = 0; family <= 64; ++family)
		for (int32_t code = 0; code <= 64; ++code)
			m_model->OnUpdate(family, code);
	ASSERT_TRUE(m_model->PlaceCameraPoint(CameraAt(1.0f)));
	for (int made = 1; made <= 3; ++made)
	{
		// No hint is passed on in this loop, so the command itself has to bring the list up to
		// date before it returns.
		ASSERT_TRUE(m_model->NewCameraPath());
		const auto& paths = Document().GetCameraPaths().GetPaths();
		// The sizes must agree before the loop below, which indexes the model's list by the
		// document's count.
		ASSERT_EQ(m_model->GetPaths().size(), paths.size());
		ASSERT_EQ(paths.size(), size_t(made));
		for (size_t n = 0; n < paths.size(); ++n)
			EXPECT_EQ(m_model->GetPaths()[n].name, paths[n]->name) << n;
	}
}

TEST_F(CameraPanelTest, ThePopupsOfferNoMoveUpOnAFirstNodeAndNoMoveDownOnALast)
{
	ASSERT_TRUE(m_model->NewCameraPath());
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(m_model->RunCommand(CameraPanelModel::CommandInsertNodeAtEnd, 0, -1, CameraAt(float(i))));
	// Collects the commands in popup order, so the comparison with the table checks the order of
	// the items as well as which ones there are.
	auto commands = [&](int32_t path, int32_t node)
	{
		std::vector<int32_t> out;
		for (const CameraPanelModel::MenuItem& item : m_model->PopupFor(path, node))
			out.push_back(item.command);
		return out;
	};
	using M = CameraPanelModel;
	// Node -1 stands for the path's own row. With three nodes, row 0 lacks Move Up and row 2 lacks
	// Move Down, while row 1 has both. Node 3 and path 1 don't exist and get an empty popup.
	const struct
	{
		int32_t path, node;
		std::vector<int32_t> commands;
	} cases[] = {
		{0, -1, {M::CommandInsertNodeAtEnd, M::CommandInsertNodeAtFront, M::CommandPreviewPath, M::CommandDeletePath, M::CommandPathProperties}},
		{0, 0, {M::CommandInsertNodeAfter, M::CommandMoveDown, M::CommandMoveNodeToCamera, M::CommandDeleteNode, M::CommandNodeProperties}},
		{0, 1, {M::CommandInsertNodeAfter, M::CommandMoveUp, M::CommandMoveDown, M::CommandMoveNodeToCamera, M::CommandDeleteNode, M::CommandNodeProperties}},
		{0, 2, {M::CommandInsertNodeAfter, M::CommandMoveUp, M::CommandMoveNodeToCamera, M::CommandDeleteNode, M::CommandNodeProperties}},
		{0, 3, {}},
		{1, -1, {}},
	};
	// The inner loop tries every id from the first command to the last, so a command offered on a
	// row that doesn't list it fails too.
	for (const auto& c : cases)
	{
		EXPECT_EQ(commands(c.path, c.node), c.commands) << c.path << " " << c.node;
		// The window greys out, in its fixed popup, what the row's popup leaves out.
		for (int32_t command = M::CommandInsertNodeAtEnd; command <= M::CommandNodeProperties; ++command)
			EXPECT_EQ(m_model->Offers(command, c.path, c.node), std::find(c.commands.begin(), c.commands.end(), command) != c.commands.end())
				<< c.path << " " << c.node << " " << command;
	}
	// RunCommand keeps to the same rules as the popup and returns false for a command the row
	// doesn't offer, so a caller can't get past them by sending the id directly.
	EXPECT_FALSE(m_model->RunCommand(M::CommandMoveUp, 0, 0, m_camera)) << "not offered, not run";
	EXPECT_FALSE(m_model->RunCommand(M::CommandMoveDown, 0, 2, m_camera));
	EXPECT_FALSE(m_model->RunCommand(M::CommandDeleteNode, 0, -1, m_camera)) << "a node's command on a path";
}

TEST_F(CameraPanelTest, EachCommandIsOneHistoryEntryThatUndoTakesBack)
{
	using M = CameraPanelModel;
	ASSERT_TRUE(m_model->NewCameraPath());
	ASSERT_EQ(m_model->GetPaths().size(), 1u);
	EXPECT_EQ(std::string(m_model->GetPaths()[0].name.GetNarrow()), "Camera Path 0");
	ASSERT_TRUE(m_model->RunCommand(M::CommandInsertNodeAtEnd, 0, -1, CameraAt(0.0f)));
	ASSERT_TRUE(m_model->RunCommand(M::CommandInsertNodeAtEnd, 0, -1, CameraAt(10.0f)));
	// Refers to the document's own path, and is last read before DeleteRow below removes that
	// path.
	const CCameraPath& path = *Document().GetCameraPaths().GetPaths()[0];
	EXPECT_EQ(path.nodes[1]->position, L_Vector(10.0f, 0.0f, 20.0f)) << "at the camera's eye";
	EXPECT_EQ(path.nodes[1]->target, L_Vector(10.0f, 10.0f, 0.0f));

	// Each case starts from CPNode 0 and CPNode 1, because the one before it was undone. Both
	// insertions make CPNode 2: the first one's Undo frees that name for the second. Moving a node
	// to the camera leaves the names and their order alone.
	const struct
	{
		int32_t command, node;
		std::vector<std::string> after;
	} cases[] = {
		{M::CommandInsertNodeAtFront, -1, {"CPNode 2", "CPNode 0", "CPNode 1"}},
		{M::CommandInsertNodeAfter, 0, {"CPNode 0", "CPNode 2", "CPNode 1"}},
		{M::CommandMoveDown, 0, {"CPNode 1", "CPNode 0"}},
		{M::CommandMoveUp, 1, {"CPNode 1", "CPNode 0"}},
		{M::CommandDeleteNode, 1, {"CPNode 0"}},
		{M::CommandMoveNodeToCamera, 1, {"CPNode 0", "CPNode 1"}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.command);
		const CHistoryEntry* before = CurrentEntry();
		ASSERT_TRUE(m_model->RunCommand(c.command, 0, c.node, CameraAt(5.0f)));
		ASSERT_NE(CurrentEntry(), before) << "a new entry";
		// All six commands file their entries under the same category.
		EXPECT_EQ(CurrentEntry()->GetCategory(), 17);
		EXPECT_EQ(Nodes(0), c.after);
		Document().GetHistory().OnEditUndo();
		// Undo changes the document around the model, so the list of nodes is out of date until
		// this hint refills it.
		m_model->OnUpdate(5, HintCameraPathNodesReordered);
		EXPECT_EQ(Nodes(0), (std::vector<std::string>{"CPNode 0", "CPNode 1"}));
	}
	// The last case moved node 1 to x = 5, which the names can't show. Its position back at x = 10
	// proves that Undo restored the place too.
	EXPECT_EQ(path.nodes[1]->position, L_Vector(10.0f, 0.0f, 20.0f)) << "the move to the camera undone";

	// The Delete key on the path row, and a point placed where the camera stands.
	ASSERT_TRUE(m_model->DeleteRow(0, -1));
	EXPECT_TRUE(m_model->GetPaths().empty());
	ASSERT_TRUE(m_model->PlaceCameraPoint(CameraAt(3.0f)));
	EXPECT_EQ(m_model->GetPointNames(), std::vector<L_String>{L_String("CamWayPt 0")});
}

// A properties dialog leaves the typed name registered and the old one gone; its OK on the panel
// renames the path or node as one entry, and Undo gives back the old name, in the registry too.
TEST_F(CameraPanelTest, ADialogsNewNameIsOneEntryThatUndoTakesBack)
{
	ASSERT_TRUE(m_model->NewCameraPath());
	ASSERT_TRUE(m_model->RunCommand(CameraPanelModel::CommandInsertNodeAtEnd, 0, -1, CameraAt(0.0f)));
	CScriptNameRegistry& names = Document().GetScriptNames();
	// Node -1 picks the path's row and 0 its first node, the same numbering the model's commands
	// use.
	const struct
	{
		int32_t node;
		const char *oldName, *newName;
	} cases[] = {{-1, "Camera Path 0", "Harbour"}, {0, "CPNode 0", "Quay"}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.newName);
		CCameraPath& path = *m_model->PathAt(0);
		CameraPathPropertiesModel pathDialog(&names, path);
		// Both dialogs are built in both passes, so the path needs its node even when only the
		// path is renamed.
		ControlPointPropertiesModel nodeDialog(&names, path, *path.nodes[0], [] {});
		ScriptNameEdit& edit = c.node < 0 ? pathDialog.GetName() : nodeDialog.GetName();
		// Only the dialog under test is opened, because opening takes the item's name out of the
		// registry until OK or Cancel.
		if (c.node < 0)
			pathDialog.Open();
		else
			nodeDialog.Open();
		edit.SetText(L_String(c.newName));
		// OK returns the refusal text, so an empty string means that the name was accepted.
		ASSERT_TRUE((c.node < 0 ? pathDialog.Ok() : nodeDialog.Ok()).IsEmpty());
		const ScriptNameChange change = c.node < 0 ? pathDialog.GetOutcome().name : nodeDialog.GetOutcome().name;

		// Cleared here so that the flag found set below can only come from AfterPropertiesDialog.
		Document().SetModifiedFlag(false);
		const CHistoryEntry* before = CurrentEntry();
		// The last argument says whether the dialog stored other values. It is false, so the
		// rename alone has to mark the document modified.
		ASSERT_TRUE(m_model->AfterPropertiesDialog(0, c.node, change, false));
		EXPECT_NE(CurrentEntry(), before);
		EXPECT_TRUE(Document().IsModified());
		const L_String& now = c.node < 0 ? m_model->PathAt(0)->name : m_model->NodeAt(0, 0)->name;
		EXPECT_EQ(std::string(now.GetNarrow()), c.newName);
		EXPECT_TRUE(names.IsInUse(L_String(c.newName)));
		EXPECT_FALSE(names.IsInUse(L_String(c.oldName)));

		Document().GetHistory().OnEditUndo();
		// This name is read from the path or node itself and not from the panel's list, so no hint
		// is needed after Undo.
		const L_String& back = c.node < 0 ? m_model->PathAt(0)->name : m_model->NodeAt(0, 0)->name;
		EXPECT_EQ(std::string(back.GetNarrow()), c.oldName);
		EXPECT_TRUE(names.IsInUse(L_String(c.oldName)));
		EXPECT_FALSE(names.IsInUse(L_String(c.newName)));
	}
	// Values stored without a new name mark the document modified and record nothing.
	Document().SetModifiedFlag(false);
	const CHistoryEntry* before = CurrentEntry();
	// The old and new names are equal, which is no rename, and true reports that values were
	// stored.
	EXPECT_TRUE(m_model->AfterPropertiesDialog(0, 0, ScriptNameChange{L_String("CPNode 0"), L_String("CPNode 0")}, true));
	EXPECT_EQ(CurrentEntry(), before);
	EXPECT_TRUE(Document().IsModified());
	EXPECT_FALSE(m_model->AfterPropertiesDialog(3, -1, ScriptNameChange{}, true)) << "no such row";
}

TEST_F(CameraPanelTest, TheTreeSelectsOneRowAndADoubleClickFindsWhereTheCameraGoes)
{
	// Only the first path gets nodes. The second is there to take the selection over later on.
	ASSERT_TRUE(m_model->NewCameraPath());
	ASSERT_TRUE(m_model->NewCameraPath());
	L_Vector eye, target;
	EXPECT_FALSE(m_model->JumpFor(0, -1, eye, target)) << "an empty path";
	for (int i = 0; i < 2; ++i)
		ASSERT_TRUE(m_model->RunCommand(CameraPanelModel::CommandInsertNodeAtEnd, 0, -1, CameraAt(float(i) * 4.0f)));
	// A path's row leads to its first node, here at x = 0, and a node's row to that node, here the
	// second at x = 4.
	ASSERT_TRUE(m_model->JumpFor(0, -1, eye, target));
	EXPECT_EQ(eye, L_Vector(0.0f, 0.0f, 20.0f)) << "the first node";
	ASSERT_TRUE(m_model->JumpFor(0, 1, eye, target));
	EXPECT_EQ(target, L_Vector(4.0f, 10.0f, 0.0f));

	const CCameraPathList& paths = Document().GetCameraPaths();
	// Selecting a node's row marks the node and not the path it belongs to.
	m_model->SelectInTree(0, 1);
	EXPECT_EQ(paths.GetPaths()[0]->nodes[1]->selected, 1);
	EXPECT_EQ(paths.GetPaths()[0]->selected, 0);
	// Selecting another row first takes the mark off the old one, even when that lies in a
	// different path.
	m_model->SelectInTree(1, -1);
	EXPECT_EQ(paths.GetPaths()[0]->nodes[1]->selected, 0);
	EXPECT_EQ(paths.GetPaths()[1]->selected, 1);
	// With -1 for both, no row is chosen and the last mark goes too.
	m_model->SelectInTree(-1, -1);
	EXPECT_EQ(paths.GetPaths()[1]->selected, 0);
}

namespace
{
// The Properties bar as the panel sees it: the calls in order, each selection shown on a real
// page model.
struct RecordingBar final : CPropertiesBarHook
{
	explicit RecordingBar(CWedDoc& document) : page(document) {}
	void EndInPlaceEdit() override { calls.push_back("end"); }
	void ShowSelection(const L_PointerList& selection, SelectionOwner owner) override
	{
		// The call is logged with the number of items shown and then passed to the real page, so a
		// test can check both the order of calls and the text a user would read.
		calls.push_back("show " + std::to_string(selection.GetCount()));
		page.ShowSelectionOf(owner, selection);
	}
	void ClearPage() override { calls.push_back("clear"); }
	// A page with nothing to show has no name row, so the row is looked for before its text is
	// read.
	std::string NameRow() const { return page.HasRow(PropertyRow::Name) ? page.GetRow(PropertyRow::Name).text.GetNarrow() : "(none)"; }

	PropertyPageModel page;
	std::vector<std::string> calls;
};
} // namespace

TEST_F(CameraPanelTest, ChosenPointsAreSelectedAndTheFirstIsShownOnThePropertiesBar)
{
	Document().SetToolMode(PropertyPageModel::CameraMode);
	RecordingBar bar(Document());
	Document().SetPropertiesBarHook(&bar);
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(m_model->PlaceCameraPoint(CameraAt(float(i))));
	const auto& points = Document().GetCameraPoints().GetPoints();
	// Rows 2 and 0 are given in that order, yet CamWayPt 0 is shown: the first is taken in list
	// order, not in the order chosen.
	const struct
	{
		std::vector<int32_t> rows;
		std::vector<int> selected;
		const char* shown;
	} cases[] = {
		{{1}, {0, 1, 0}, "CamWayPt 1"},
		{{2, 0}, {1, 0, 1}, "CamWayPt 0"},
		{{}, {0, 0, 0}, "(none)"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.shown);
		// Drops the calls of the previous case, so that the count of two below covers this one
		// selection.
		bar.calls.clear();
		m_model->SelectPoints(c.rows);
		for (size_t n = 0; n < points.size(); ++n)
			EXPECT_EQ(points[n]->IsSelected() ? 1 : 0, c.selected[n]) << n;
		ASSERT_EQ(bar.calls.size(), 2u);
		EXPECT_EQ(bar.calls[0], "end") << "an open edit ends before the selection changes";
		// Two chosen points still hand the bar a single item, and an empty choice is sent as an
		// empty selection that empties the page.
		EXPECT_EQ(bar.calls[1], c.rows.empty() ? "show 0" : "show 1");
		EXPECT_EQ(bar.NameRow(), c.shown);
	}
	// The last case chose nothing, which leaves the bar without a page.
	EXPECT_EQ(bar.page.GetPage(), PropertyPageModel::NoPage);

	// The panel shown again starts with no point chosen, as its list does.
	m_model->SelectPoints({1});
	m_model->InitialUpdate();
	EXPECT_FALSE(points[1]->IsSelected());
	EXPECT_EQ(bar.NameRow(), "(none)");
	// The bar is local to this test, so the document must let go of its address before the bar is
	// destroyed.
	Document().SetPropertiesBarHook(nullptr);
}

TEST_F(CameraPanelTest, ADoubleClickedPointGivesItsPositionAndTarget)
{
	ASSERT_TRUE(m_model->PlaceCameraPoint(CameraAt(7.0f)));
	L_Vector eye, target;
	ASSERT_TRUE(m_model->PointCamera(0, eye, target));
	EXPECT_EQ(eye, L_Vector(7.0f, 0.0f, 20.0f));
	EXPECT_EQ(target, L_Vector(7.0f, 10.0f, 0.0f));
	// There is one point, so row 1 is past the end and the call reports failure.
	EXPECT_FALSE(m_model->PointCamera(1, eye, target));
}

TEST_F(CameraPanelTest, DeleteTakesTheSelectedPointsAsOneEntry)
{
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(m_model->PlaceCameraPoint(CameraAt(float(i))));
	EXPECT_FALSE(m_model->DeleteSelectedPoints()) << "none selected";
	m_model->SelectPoints({0, 2});
	const CHistoryEntry* before = CurrentEntry();
	Document().SetModifiedFlag(false);
	ASSERT_TRUE(m_model->DeleteSelectedPoints());
	// The point left over keeps its name and is not numbered again from 0.
	EXPECT_EQ(m_model->GetPointNames(), std::vector<L_String>{L_String("CamWayPt 1")});
	ASSERT_NE(CurrentEntry(), before);
	EXPECT_EQ(std::string(CurrentEntry()->GetName().GetNarrow()), "Delete Camera Points");
	EXPECT_TRUE(Document().IsModified());
	Document().GetHistory().OnEditUndo();
	// The points are back in the document after Undo, and this hint brings them back into the
	// list.
	m_model->OnUpdate(5, HintCameraPointsChanged);
	EXPECT_EQ(m_model->GetPointNames(), (std::vector<L_String>{L_String("CamWayPt 0"), L_String("CamWayPt 1"), L_String("CamWayPt 2")}))
		<< "one Undo brings both back in their places";
}

TEST_F(CameraPanelTest, ARenameRefusesANameInUseAndAsksAgain)
{
	ASSERT_TRUE(m_model->PlaceCameraPoint(CameraAt(0.0f)));
	ASSERT_TRUE(m_model->NewCameraPath());
	CScriptNameRegistry& names = Document().GetScriptNames();
	// A name held by another item is refused and asked for again. The point's own name is neither
	// refused nor counted as a rename, and an empty list cancels at the first question.
	const struct
	{
		std::vector<const char*> typed; // answers in turn; then cancel
		bool renamed;
		const char* name;
		int refusals;
	} cases[] = {
		{{"Quay"}, true, "Quay", 0},
		{{"Camera Path 0", "Pier"}, true, "Pier", 1},
		{{"Camera Path 0"}, false, "CamWayPt 0", 1},
		{{"CamWayPt 0"}, false, "CamWayPt 0", 0},
		{{}, false, "CamWayPt 0", 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		size_t asked = 0;
		int refusals = 0;
		std::string prompt;
		const CHistoryEntry* before = CurrentEntry();
		const bool renamed = m_model->RenamePoint(
			0,
			[&](const L_String& shown, L_String& text)
			{
				prompt = shown.GetNarrow();
				// Returning false is Cancel. It also ends the third case, where the only answer
				// was refused and the question comes a second time.
				if (asked >= c.typed.size())
					return false;
				text = L_String(c.typed[asked++]);
				return true;
			},
			[&](const L_String& refusal)
			{
				EXPECT_EQ(std::string(refusal.GetNarrow()), std::string("Camera Path 0") + NameInUseSuffix);
				++refusals;
			});
		EXPECT_EQ(renamed, c.renamed);
		EXPECT_EQ(prompt, "Enter Camerawaypoint scriptname");
		EXPECT_EQ(refusals, c.refusals);
		// The list shows the new name as soon as RenamePoint returns, with no hint passed on.
		EXPECT_EQ(std::string(m_model->GetPointNames()[0].GetNarrow()), c.name);
		EXPECT_TRUE(names.IsInUse(L_String(c.name)));
		EXPECT_TRUE(names.IsInUse(L_String("Camera Path 0"))) << "the other item keeps its name";
		// A rename is undone so that the next case finds CamWayPt 0 again. Where nothing was
		// renamed, the history must stand where it was.
		if (c.renamed)
		{
			ASSERT_NE(CurrentEntry(), before);
			EXPECT_EQ(std::string(CurrentEntry()->GetName().GetNarrow()), "Change CameraPoint ScriptName");
			Document().GetHistory().OnEditUndo();
			m_model->OnUpdate(5, HintCameraPointsChanged);
		}
		else
			EXPECT_EQ(CurrentEntry(), before);
		EXPECT_EQ(std::string(m_model->GetPointNames()[0].GetNarrow()), "CamWayPt 0");
	}
}
