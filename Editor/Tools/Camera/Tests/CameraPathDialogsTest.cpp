// The camera-path dialogs' models on a path of three nodes: the TCB sliders' positions, which
// sliders a spline type offers, the path following the sliders and Cancel taking it back
// exactly, the name check against every other script name, and the path properties stored only
// on OK.
#include "CCameraPath.h"
#include "CScriptNameRegistry.h"
#include "CameraPathDialogModels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Node = ControlPointPropertiesModel;

std::string Text(const L_String& text)
{
	return text.GetNarrow();
}

// Counts the entries, because IsInUse can't tell a name registered once from one registered twice.
int RegisteredCount(const CScriptNameRegistry& registry, const char* name)
{
	int count = 0;
	const CNameList& names = registry.GetNames();
	for (uint32_t n = 0; n < names.GetCount(); ++n)
		count += names[n] == L_String(name) ? 1 : 0;
	return count;
}

// The tangents of every key of the path's position spline: its shape.
std::vector<L_Vector> Shape(const CCameraPath& path)
{
	// Three vectors for each key, in key order. Two shapes are equal only when every tangent is,
	// which lets a test ask for an exact return to the old curve.
	std::vector<L_Vector> shape;
	const L_HermiteSpline& spline = path.GetPositionSpline();
	for (int k = 0; k < int(spline.GetKeyCount()); ++k)
	{
		shape.push_back(spline.FindKey(k)->incoming);
		shape.push_back(spline.FindKey(k)->outgoing);
		shape.push_back(spline.FindKey(k)->tangent);
	}
	return shape;
}

// The path holds plain pointers to nodes that m_nodes owns, and the dialog works on the path and
// the registry. The members are declared in that order of need, so the dialog is destroyed first
// and the nodes after the path.
class CameraPathDialogsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// The names of the world: this path and its nodes, another path and a camera point.
		for (const char* name : {"Camera Path 0", "CPNode 0", "CPNode 1", "CPNode 2", "Camera Path 1", "CamWayPt 0"})
			ASSERT_TRUE(m_registry.Add(L_String(name)));
		const L_Vector places[] = {L_Vector(0.0f, 0.0f, 5.0f), L_Vector(10.0f, 2.0f, 5.0f), L_Vector(12.0f, 20.0f, 8.0f)};
		for (int n = 0; n < 3; ++n)
		{
			m_nodes.push_back(std::make_unique<CCameraPathNode>());
			// The offset's fourth component is 0, so the sum keeps the fourth component of the
			// place.
			m_nodes.back()->SetPlace(places[n], places[n] + L_Vector(0.0f, 10.0f, -5.0f, 0.0f));
			m_nodes.back()->name = L_String("CPNode %d", n);
			m_path.nodes.push_back(m_nodes.back().get());
		}
		m_path.name = L_String("Camera Path 0");
		m_path.SetSplineType(L_HermiteSpline::KochanekBartels);
		// Comes last, because the splines are computed from the nodes and the spline type set
		// above.
		m_path.Rebuild(true);
	}

	// The node with a neighbour on both sides, whose names and values the node tests work with.
	CCameraPathNode& Middle() { return *m_nodes[1]; }

	Node& NodeDialog()
	{
		// Built on first use, when SetUp has filled the path, and then kept, so that a test's
		// calls to Open, MoveSlider and Ok reach the same dialog and its outcome can be read
		// later.
		if (!m_nodeDialog)
			m_nodeDialog = std::make_unique<Node>(&m_registry, m_path, Middle(), [this]
				{ ++m_repaints; });
		return *m_nodeDialog;
	}

	// The dialog opened on the item named opened: every other item's name refused, in any
	// case; a free name registered once with the old one left out. The registry is put back.
	template <typename Dialog>
	void ExpectTakenNamesRefused(Dialog& dialog, const char* opened)
	{
		dialog.Open();
		EXPECT_EQ(Text(dialog.GetName().GetText()), opened);
		// Another path, a camera point, another node.
		for (const char* taken : {"Camera Path 1", "CamWayPt 0", "CPNode 2", "camwaypt 0"})
		{
			// A refused OK leaves the dialog open, so the next name is tried without another Open.
			// The last one differs from a registered name only in case and is refused as well.
			dialog.GetName().SetText(L_String(taken));
			EXPECT_EQ(Text(dialog.Ok()), std::string(taken) + " is already being used, please enter another.");
		}
		EXPECT_FALSE(m_registry.IsInUse(L_String(opened))) << "still open";

		dialog.GetName().SetText(L_String("Fly-by"));
		ASSERT_TRUE(Text(dialog.Ok()).empty());
		EXPECT_EQ(RegisteredCount(m_registry, "Fly-by"), 1);
		EXPECT_FALSE(m_registry.IsInUse(L_String(opened)));
		// The next dialog shares this registry and counts on the names that SetUp put there.
		ASSERT_TRUE(m_registry.Remove(L_String("Fly-by")));
		ASSERT_TRUE(m_registry.Add(L_String(opened)));
	}

	CScriptNameRegistry m_registry;
	std::vector<std::unique_ptr<CCameraPathNode>> m_nodes;
	CCameraPath m_path;
	std::unique_ptr<Node> m_nodeDialog;
	int m_repaints = 0;
};
}

TEST_F(CameraPathDialogsTest, SliderPositionsAndValuesReadBackAsThemselves)
{
	// The slider runs backwards, with position 50 - 50 * value: 0.3 gives 35, 1 gives 0 and -1
	// gives 100. Values beyond 1 or -1 stop at the ends. 0.31 works out at 34.5 and shares
	// position 35 with 0.3, so a position doesn't give back the exact value.
	const struct
	{
		float value;
		int32_t position;
	} cases[] = {{0.3f, 35}, {1.0f, 0}, {-1.0f, 100}, {0.0f, 50}, {-0.3f, 65}, {0.31f, 35}, {3.0f, 0}, {-3.0f, 100}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.value);
		EXPECT_EQ(SliderPositionOf(c.value), c.position);
	}
	EXPECT_FLOAT_EQ(SliderValueOf(35), 0.3f);
	// Positions off the scale are held to its ends, -20 to 0 and 140 to 100.
	EXPECT_EQ(SliderValueOf(-20), 1.0f);
	EXPECT_EQ(SliderValueOf(140), -1.0f);
	// Every position shown comes back from the value it stands for.
	for (int32_t p = 0; p <= 100; ++p)
		EXPECT_EQ(SliderPositionOf(SliderValueOf(p)), p) << p;
}

TEST_F(CameraPathDialogsTest, ContinuityAndBiasMoveOnlyOnATcbPath)
{
	// Tension can be moved for all three types, continuity and bias for type 2 alone.
	const struct
	{
		uint32_t type;
		bool shaped;
	} cases[] = {{0, false}, {1, false}, {2, true}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(CameraPathPropertiesModel::SplineTypeNames[c.type]);
		m_path.SetSplineType(c.type);
		m_path.Rebuild(true);
		Node dialog(&m_registry, m_path, Middle(), nullptr);
		dialog.Open();
		EXPECT_TRUE(dialog.IsSliderEnabled(Node::Tension));
		EXPECT_EQ(dialog.IsSliderEnabled(Node::Continuity), c.shaped);
		EXPECT_EQ(dialog.IsSliderEnabled(Node::Bias), c.shaped);
		// Position 20 stands for (50 - 20) / 50 = 0.6 and position 10 for 0.8.
		dialog.MoveSlider(Node::Tension, 20);
		dialog.MoveSlider(Node::Continuity, 10);
		dialog.MoveSlider(Node::Bias, 90);
		EXPECT_FLOAT_EQ(Middle().tension, 0.6f);
		// Moving a disabled slider does nothing: the value stays 0 and the slider stays at 50.
		EXPECT_FLOAT_EQ(Middle().continuity, c.shaped ? 0.8f : 0.0f);
		EXPECT_EQ(dialog.GetPosition(Node::Continuity), c.shaped ? 10 : 50);
		// Puts the node's values and its name back, so that the next type starts from zeros and a
		// full registry.
		dialog.Cancel();
	}
}

TEST_F(CameraPathDialogsTest, ThePathFollowsTheSlidersAndCancelRestoresTheNodeExactly)
{
	// Values between the sliders' steps, as a loaded world may hold them.
	Middle().tension = 0.31f;
	Middle().continuity = -0.47f;
	Middle().bias = 0.13f;
	m_path.Rebuild(true);
	const std::vector<L_Vector> shape = Shape(m_path);
	const size_t tableSize = m_path.GetVelocityTable().size();

	NodeDialog().Open();
	// The slider shows 0.31 at 35, which reads back as 0.3. Cancel therefore has to restore the
	// saved values and can't work them out from the positions.
	EXPECT_EQ(NodeDialog().GetPosition(Node::Tension), 35);
	EXPECT_FALSE(m_registry.IsInUse(L_String("CPNode 1"))) << "the node's own name is out while the dialog is open";
	NodeDialog().MoveSlider(Node::Tension, 0);
	NodeDialog().MoveSlider(Node::Bias, 100);
	EXPECT_EQ(Middle().tension, 1.0f);
	EXPECT_EQ(Middle().bias, -1.0f);
	EXPECT_EQ(Middle().continuity, -0.47f) << "an untouched slider leaves its value alone";
	EXPECT_NE(Shape(m_path), shape) << "the path follows at once";
	// One repaint for each of the two moves, counted before Cancel is called.
	EXPECT_EQ(m_repaints, 2);

	NodeDialog().Cancel();
	EXPECT_EQ(Middle().tension, 0.31f);
	EXPECT_EQ(Middle().continuity, -0.47f);
	EXPECT_EQ(Middle().bias, 0.13f);
	// Compared exactly: the old values restored and the path rebuilt from them must give the very
	// same tangents.
	EXPECT_EQ(Shape(m_path), shape);
	EXPECT_EQ(m_path.GetVelocityTable().size(), tableSize);
	EXPECT_EQ(RegisteredCount(m_registry, "CPNode 1"), 1);
}

TEST_F(CameraPathDialogsTest, OkStoresTheSlidersAndHandsBackTheChange)
{
	Middle().tension = 0.31f;
	Middle().continuity = -0.47f;
	m_path.Rebuild(true);

	// OK untouched keeps the values as they were.
	NodeDialog().Open();
	// Writing the shown position back would turn 0.31 into 0.3, so OK must leave a slider that
	// wasn't moved out of it.
	EXPECT_TRUE(Text(NodeDialog().Ok()).empty());
	EXPECT_FALSE(NodeDialog().GetOutcome().ValuesChanged());
	EXPECT_FALSE(NodeDialog().GetOutcome().name.IsRename());
	EXPECT_EQ(Middle().tension, 0.31f);

	// "Defaults" zeroes all three; a slider then moved counts from there.
	NodeDialog().Open();
	NodeDialog().Defaults();
	EXPECT_EQ(NodeDialog().GetPosition(Node::Tension), 50);
	EXPECT_EQ(Middle().tension, 0.0f);
	EXPECT_EQ(Middle().continuity, 0.0f);
	NodeDialog().MoveSlider(Node::Bias, 35);
	ASSERT_TRUE(Text(NodeDialog().Ok()).empty());
	// The values before are those found at Open, not the zeros that Defaults set in between. Those
	// after are the zeros with the bias from position 35, which is 0.3.
	const Node::Outcome& outcome = NodeDialog().GetOutcome();
	EXPECT_TRUE(outcome.ValuesChanged());
	EXPECT_EQ(outcome.before[Node::Tension], 0.31f);
	EXPECT_EQ(outcome.before[Node::Continuity], -0.47f);
	EXPECT_EQ(outcome.after[Node::Tension], 0.0f);
	EXPECT_FLOAT_EQ(outcome.after[Node::Bias], 0.3f);
	EXPECT_FLOAT_EQ(Middle().bias, 0.3f);
}

TEST_F(CameraPathDialogsTest, BothDialogsRefuseANameAnotherItemHolds)
{
	CameraPathPropertiesModel pathDialog(&m_registry, m_path);
	{
		SCOPED_TRACE("path");
		ExpectTakenNamesRefused(pathDialog, "Camera Path 0");
	}
	{
		SCOPED_TRACE("node");
		ExpectTakenNamesRefused(NodeDialog(), "CPNode 1");
	}
	// The outcome is that of the last accepted OK inside the helper, which typed Fly-by.
	const ScriptNameChange change = NodeDialog().GetOutcome().name;
	EXPECT_TRUE(change.IsRename());
	EXPECT_EQ(Text(change.oldName), "CPNode 1");
	EXPECT_EQ(Text(change.newName), "Fly-by");

	// The own name kept, and a change of case, are no clash.
	pathDialog.Open();
	// The path's own name is out of the registry while the dialog is open, so the same name in
	// capitals meets no other entry.
	pathDialog.GetName().SetText(L_String("CAMERA PATH 0"));
	EXPECT_TRUE(Text(pathDialog.Ok()).empty());
	EXPECT_EQ(RegisteredCount(m_registry, "CAMERA PATH 0"), 1);
	uint32_t index = 0;
	// Find tells the two spellings apart, so this shows that the old one is gone and not merely
	// hidden by the new one.
	EXPECT_FALSE(m_registry.GetNames().Find(L_String("Camera Path 0"), index));
}

TEST_F(CameraPathDialogsTest, AnEmptiedNameIsAcceptedAndRegistersNothing)
{
	const uint32_t names = m_registry.GetNames().GetCount();
	NodeDialog().Open();
	NodeDialog().GetName().SetText(L_String());
	EXPECT_TRUE(Text(NodeDialog().Ok()).empty());
	// Open takes CPNode 1 out and the empty name puts nothing in, so the registry is one name
	// short: five in place of six.
	EXPECT_EQ(m_registry.GetNames().GetCount(), names - 1);
	// Going from a name to none still counts as a rename, so the caller is told of it.
	EXPECT_TRUE(NodeDialog().GetOutcome().name.IsRename());
}

TEST_F(CameraPathDialogsTest, ThePathDialogStoresItsPropertiesOnlyOnOk)
{
	// A bent velocity curve that "Default Velocity" straightens in the dialog's copy only.
	L_HermiteSpline& curve = m_path.GetVelocityCurve();
	// Goes in between the curve's two end keys, which makes three.
	curve.InsertKey(L_Vector(0.5f, 0.9f, 0.0f), 1);
	curve.ComputeTangents(true);
	// The velocity table is worked out from the curve, so it has to be rebuilt once the key and
	// its tangents are in place.
	m_path.Rebuild(true);
	ASSERT_EQ(m_path.GetVelocityCurve().GetKeyCount(), 3u);

	CameraPathPropertiesModel dialog(&m_registry, m_path);
	dialog.Open();
	EXPECT_EQ(dialog.GetProperties().splineType, 2u);
	EXPECT_EQ(dialog.GetProperties().duration, CCameraPath::DefaultDuration);
	EXPECT_TRUE(dialog.GetProperties().interpolateRotation);
	// The position spline is the path's own and not a copy, unlike the properties, which the
	// dialog edits apart from the path.
	EXPECT_EQ(&dialog.GetPositionSpline(), &m_path.GetPositionSpline());
	dialog.DefaultVelocity();
	dialog.GetProperties().duration = 4000;
	EXPECT_EQ(dialog.GetProperties().velocity.GetKeyCount(), 2u);
	dialog.Cancel();
	// The dialog's copy was down to two keys and a duration of 4000, and none of that reached the
	// path.
	EXPECT_EQ(m_path.GetVelocityCurve().GetKeyCount(), 3u);
	EXPECT_EQ(m_path.GetDuration(), CCameraPath::DefaultDuration);
	// The table has 200 entries for the curve of three keys. The straight one of two keys, stored
	// by OK below, brings it to 100.
	EXPECT_EQ(m_path.GetVelocityTable().size(), 200u);
	EXPECT_EQ(RegisteredCount(m_registry, "Camera Path 0"), 1);

	// OK without a change reports none.
	dialog.Open();
	ASSERT_TRUE(Text(dialog.Ok()).empty());
	EXPECT_FALSE(dialog.GetOutcome().propertiesChanged);

	dialog.Open();
	// Refers to the open dialog's copy, so the changes below stay out of the path until OK stores
	// them together.
	CameraPathPropertiesModel::Properties& p = dialog.GetProperties();
	dialog.DefaultVelocity();
	p.duration = 4000;
	p.splineType = 0;
	p.useVelocityCurve = true;
	p.interpolateRotation = false;
	p.color = L_Color::Yellow;
	ASSERT_TRUE(Text(dialog.Ok()).empty());
	EXPECT_TRUE(dialog.GetOutcome().propertiesChanged);
	EXPECT_FALSE(dialog.GetOutcome().name.IsRename());
	EXPECT_EQ(m_path.GetDuration(), 4000u);
	// Storing also carries the values on to the position spline: its duration, its tangent mode
	// from the spline type, and arc length from the use of the velocity curve.
	EXPECT_EQ(m_path.GetPositionSpline().GetDuration(), 4000u);
	EXPECT_EQ(m_path.GetSplineType(), 0u);
	EXPECT_EQ(m_path.GetPositionSpline().GetTangentMode(), 0u);
	EXPECT_EQ(m_path.useVelocityCurve, 1);
	EXPECT_TRUE(m_path.GetPositionSpline().UsesArcLength());
	EXPECT_FALSE(m_path.InterpolatesRotation());
	EXPECT_EQ(m_path.color, L_Color::Yellow);
	EXPECT_EQ(m_path.GetVelocityTable().size(), 100u) << "the table rebuilt for the straight curve";
}
