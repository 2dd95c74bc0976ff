// The camera-path dialogs shown over the sample level, with the document's script names: a
// node's slider bends the path while the dialog is open, a name the world holds is refused with
// the dialog kept open, and OK with a free name leaves it registered once; the path's dialog
// keeps its velocity curve on Cancel and stores the typed duration on OK.
#include "CCameraPath.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "CameraPathDialogs.h"
#include "EditorGuiRig.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class CameraPathDialogsGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// A skip in SetUp also keeps the test body from running, so the tests may rely on a
		// started rig.
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		m_level = m_rig.CopyLevel("Sample.wor", "CameraDialogs.wor");
		ASSERT_TRUE(m_rig.Start(m_level));
		// A Catmull-Rom path of three nodes over the map, named in the world's registry.
		CScriptNameRegistry& names = Document().GetScriptNames();
		// The nodes stand at (20, 30), (35, 34) and (50, 46), all at height 25. The squared term
		// keeps them off a straight line.
		for (int n = 0; n < 3; ++n)
		{
			m_nodes.push_back(std::make_unique<CCameraPathNode>());
			const L_Vector at(20.0f + 15.0f * float(n), 30.0f + 4.0f * float(n * n), 25.0f);
			m_nodes.back()->SetPlace(at, at + L_Vector(0.0f, 10.0f, -10.0f, 0.0f));
			m_nodes.back()->name = names.AddNumberedName(L_String("Dialog Node"));
			// The path holds plain pointers; m_nodes owns the nodes.
			m_path.nodes.push_back(m_nodes.back().get());
		}
		m_path.name = names.AddNumberedName(L_String("Dialog Path"));
		// Rebuilt once all nodes are in, since the tests read the position spline made from them.
		m_path.Rebuild(true);
	}

	CWedDoc& Document() { return m_rig.Document(); }

	EditorGuiRig m_rig;
	std::string m_level;
	// Declared before m_path so that the nodes are destroyed after the path that points to them.
	std::vector<std::unique_ptr<CCameraPathNode>> m_nodes;
	CCameraPath m_path;
};
} // namespace

TEST_F(CameraPathDialogsGuiTest, ANodesSliderBendsThePathAndATakenNameKeepsTheDialogOpen)
{
	CScriptNameRegistry& names = Document().GetScriptNames();
	// The third node's name is registered, so the second node may not take it.
	const L_String taken = m_nodes[2]->name;
	const L_Vector before = m_path.GetPositionSpline().FindKey(1)->tangent;
	int repaints = 0;
	bool continuityEnabled = true;
	L_Vector bent;
	// Set up beforehand, because the Run call below blocks in ShowModal and the steps must run
	// from inside it.
	m_rig.DriveNextDialog([&](wxDialog& dialog)
		{
			EXPECT_EQ(dialog.GetTitle(), "Control Point Properties");
			wxSlider* tension = FindChild<wxSlider>(dialog, "Tension");
			wxSlider* continuity = FindChild<wxSlider>(dialog, "Continuity");
			wxTextCtrl* name = FindChild<wxTextCtrl>(dialog, "ScriptName");
			ASSERT_TRUE(tension != nullptr && continuity != nullptr && name != nullptr);
			EXPECT_EQ(tension->GetValue(), 50);
			continuityEnabled = continuity->IsEnabled();
			tension->SetValue(10); // as dragged: the slider tells the dialog
			// SetValue moves the slider without an event, so the one a drag would send is built by
			// hand.
			wxCommandEvent moved(wxEVT_SLIDER, tension->GetId());
			moved.SetEventObject(tension);
			moved.SetInt(10);
			tension->GetEventHandler()->ProcessEvent(moved);
			// Read while the dialog is still open; a look after OK could not show that the path
			// follows the slider live.
			bent = m_path.GetPositionSpline().FindKey(1)->tangent;

			name->SetValue(wxString(taken.GetNarrow()));
			// The answer is arranged before the press, because the refusal's message box blocks
			// inside that press.
			m_rig.AnswerNextDialog(wxID_OK);
			EXPECT_TRUE(PressButtonOf(dialog, wxID_OK));
			ASSERT_TRUE(dialog.IsModal()) << "refused: still open";
			name->SetValue("Swoop");
			EXPECT_TRUE(PressButtonOf(dialog, wxID_OK)); });
	ControlPointPropertiesModel::Outcome outcome;
	const bool ok = RunControlPointPropertiesDialog(
		&m_rig.Frame(), &names, m_path, *m_nodes[1], [&]
		{ ++repaints; },
		outcome);

	EXPECT_TRUE(ok);
	EXPECT_FALSE(continuityEnabled) << "a Catmull-Rom path";
	EXPECT_NE(bent, before) << "the path followed the slider while the dialog was open";
	// One slider move gives one repaint; neither the refused OK nor the accepted one adds another.
	EXPECT_EQ(repaints, 1);
	// Position 10 lies 40 of the 50 steps from the centre towards "+1": 40 / 50 = 0.8.
	EXPECT_FLOAT_EQ(m_nodes[1]->tension, 0.8f);
	const std::vector<std::string>& seen = m_rig.DialogsSeen();
	// Entry 0 is the properties dialog itself and entry 1 the message box with the refusal.
	ASSERT_GE(seen.size(), 2u);
	EXPECT_NE(seen[1].find(std::string(taken.GetNarrow()) + " is already being used, please enter another."), std::string::npos)
		<< seen[1];
	EXPECT_TRUE(outcome.name.IsRename());
	EXPECT_EQ(std::string(outcome.name.newName.GetNarrow()), "Swoop");
	EXPECT_TRUE(names.IsInUse(L_String("Swoop")));
	EXPECT_FALSE(names.IsInUse(m_nodes[1]->name)) << "the panel's rename action registers the change; the old name is out";
	EXPECT_TRUE(names.IsInUse(taken));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(CameraPathDialogsGuiTest, ThePathDialogStoresTheDurationOnOkAndNothingOnCancel)
{
	CScriptNameRegistry& names = Document().GetScriptNames();
	CameraPathPropertiesModel::Outcome outcome;
	m_rig.DriveNextDialog([&](wxDialog& dialog)
		{
			EXPECT_EQ(dialog.GetTitle(), "Camera Path Properties");
			wxTextCtrl* duration = FindChild<wxTextCtrl>(dialog, "Duration");
			ASSERT_NE(duration, nullptr);
			// The fixture sets no duration, so the dialog shows the path's default.
			EXPECT_EQ(duration->GetValue(), "10000");
			duration->SetValue("2500");
			EXPECT_TRUE(PressButtonOf(dialog, wxID_CANCEL)); });
	EXPECT_FALSE(RunCameraPathPropertiesDialog(&m_rig.Frame(), &names, m_path, outcome));
	EXPECT_EQ(m_path.GetDuration(), CCameraPath::DefaultDuration);
	EXPECT_TRUE(names.IsInUse(m_path.name)) << "Cancel puts the name back";

	// The earlier driver served one dialog, so the second run needs its own.
	m_rig.DriveNextDialog([&](wxDialog& dialog)
		{
			FindChild<wxTextCtrl>(dialog, "Duration")->SetValue("2500");
			EXPECT_TRUE(PressButtonOf(dialog, wxID_OK)); });
	ASSERT_TRUE(RunCameraPathPropertiesDialog(&m_rig.Frame(), &names, m_path, outcome));
	EXPECT_TRUE(outcome.propertiesChanged);
	// The name was sent back unchanged: it is not refused as taken by the path itself, and it does
	// not count as a rename.
	EXPECT_FALSE(outcome.name.IsRename());
	EXPECT_EQ(m_path.GetDuration(), 2500u);
	EXPECT_TRUE(names.IsInUse(m_path.name));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
