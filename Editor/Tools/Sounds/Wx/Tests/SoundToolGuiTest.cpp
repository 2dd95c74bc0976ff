// The sound tool tried as a new user would, through the window system on the sample level, with
// the editor's sound mixed into the rig's manual sink on the rig's sound clock: F6 shows the sound panel, "Birds" is
// chosen in "Available sounds", a click on the view places it and its icon shows there, "Play"
// is heard and reads "Play" again once the preview has ended, a Shift-click adds a node to the
// placed sound, Delete takes the sound away and Ctrl+Z brings it back.
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CSoundView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "ShellCommands.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Pixels of the rectangle that differ clearly between two pictures of the view.
int ChangedPixels(const wxImage& before, const wxImage& after, const wxRect& box)
{
	int count = 0;
	for (int y = box.GetTop(); y <= box.GetBottom(); ++y)
		for (int x = box.GetLeft(); x <= box.GetRight(); ++x)
			if (x >= 0 && y >= 0 && x < after.GetWidth() && y < after.GetHeight() &&
				std::abs(after.GetRed(x, y) - before.GetRed(x, y)) + std::abs(after.GetGreen(x, y) - before.GetGreen(x, y)) +
						std::abs(after.GetBlue(x, y) - before.GetBlue(x, y)) >
					48)
				++count;
	return count;
}

// Output moves on by the streaming thread's period at a time.
constexpr uint32_t StreamPeriodMs = 40;

class SoundToolGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterSoundTools();
		m_rig.EnableSound();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	CSoundList& Sounds() { return Document().GetSounds(); }
	CSoundView* Panel() { return dynamic_cast<CSoundView*>(m_rig.Frame().GetPanel()); }
	template <typename T>
	T* Control(const char* name)
	{
		return dynamic_cast<T*>(wxWindow::FindWindowByName(name, Panel()));
	}
	void Settle() { m_rig.SettleView(); }
	void Click(int x, int y)
	{
		ASSERT_TRUE(m_rig.MoveOverView(x, y));
		Settle();
		ASSERT_TRUE(m_rig.LeftButtonOverView(true));
		Settle();
		ASSERT_TRUE(m_rig.LeftButtonOverView(false));
		Settle();
	}
	// The loudest sample of the next streaming period, after an input tick has updated the
	// sounds.
	int PullPeak()
	{
		m_rig.Tick(TimerInput);
		m_rig.StreamSound(StreamPeriodMs);
		int peak = 0;
		for (int16_t sample : m_rig.LastSoundOutput())
			peak = std::max(peak, std::abs(int(sample)));
		return peak;
	}
	CSoundItem* NewestSound()
	{
		CSoundItem* newest = nullptr;
		for (CSoundItem* sound : Sounds().CollectSounds())
			if (newest == nullptr || sound->GetId() > newest->GetId())
				newest = sound;
		return newest;
	}

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(SoundToolGuiTest, PlacingHearingExtendingDeletingAndUndoingASound)
{
	m_rig.Type(WXK_F6);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeSounds));
	const size_t soundsBefore = Sounds().GetSoundCount();
	ASSERT_GE(soundsBefore, 2u) << "the sample's one-node and path sounds";

	// "Birds" is the second placeable event: the first entry, then one down.
	wxListBox* available = Control<wxListBox>("AvailableSounds");
	ASSERT_NE(available, nullptr);
	ASSERT_EQ(available->GetString(1), "Birds");
	m_rig.Focus(available);
	m_rig.Type(WXK_HOME);
	m_rig.Type(WXK_DOWN);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Sounds().GetCurrentEvent() == 1; },
		std::chrono::seconds(20)));

	// A click on the view places a "Birds" sound there, and its icon is drawn under the cursor.
	ASSERT_TRUE(m_rig.FocusView());
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2 - 60, cy = size.y / 2 + 40;
	ASSERT_TRUE(m_rig.MoveOverView(cx, cy));
	Settle();
	const wxImage before = m_rig.CaptureView();
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	Click(cx, cy);
	ASSERT_EQ(Sounds().GetSoundCount(), soundsBefore + 1);
	CSoundItem* placed = NewestSound();
	ASSERT_NE(placed, nullptr);
	EXPECT_EQ(placed->GetEvent(), 1);
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	const uint32_t placedId = placed->GetId();
	wxListBox* used = Control<wxListBox>("UsedSounds");
	ASSERT_NE(used, nullptr);
	EXPECT_EQ(used->GetCount(), Sounds().GetSoundCount());
	const wxImage after = m_rig.CaptureView();
	ASSERT_TRUE(before.IsOk() && after.IsOk());
	EXPECT_GT(ChangedPixels(before, after, wxRect(cx - 16, cy - 24, 33, 33)), 20) << "the icon at the click";

	// The placed sounds muted, only the preview is heard; it ends by itself and the button
	// reads "Play" again.
	wxCheckBox* mute = Control<wxCheckBox>("Mute all sounds");
	ASSERT_NE(mute, nullptr);
	ASSERT_TRUE(m_rig.Click(mute, [&]
		{ return Panel()->GetModel().IsMuted(); }));
	for (int pull = 0; pull < 5; ++pull)
		PullPeak();
	EXPECT_EQ(PullPeak(), 0) << "muted placed sounds are silent";
	wxToggleButton* play = Control<wxToggleButton>("Play");
	ASSERT_NE(play, nullptr);
	ASSERT_TRUE(m_rig.Click(play, [&]
		{ return Panel()->GetModel().IsPreviewing(); }));
	EXPECT_EQ(play->GetLabel(), "Stop");
	int loudest = 0;
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{
			loudest = std::max(loudest, PullPeak());
			return play->GetLabel() == "Play"; }));
	EXPECT_GT(loudest, 1000) << "the preview is heard";
	EXPECT_FALSE(play->GetValue());
	ASSERT_TRUE(m_rig.Click(mute, [&]
		{ return !Panel()->GetModel().IsMuted(); }));

	// Shift held, a click adds a node to the selected sound: one more entry.
	ASSERT_TRUE(m_rig.FocusView());
	ASSERT_TRUE(placed->IsSelected());
	ASSERT_TRUE(m_rig.KeyOverView(WXK_SHIFT, ViewKey::Shift, true));
	Click(cx + 80, cy);
	ASSERT_TRUE(m_rig.KeyOverView(WXK_SHIFT, ViewKey::Shift, false));
	Settle();
	EXPECT_EQ(Sounds().GetSoundCount(), soundsBefore + 1);
	EXPECT_EQ(placed->GetNodeCount(), 2u);
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 2);

	// Both nodes selected: Delete takes the whole sound, Ctrl+Z brings it back with its nodes.
	ASSERT_EQ(placed->GetSelectedNodeCount(), 2u);
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, true));
	Settle();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, false));
	Settle();
	EXPECT_EQ(Sounds().FindSound(placedId), nullptr);
	EXPECT_EQ(Sounds().GetSoundCount(), soundsBefore);
	EXPECT_EQ(used->GetCount(), soundsBefore);

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	placed = Sounds().FindSound(placedId);
	ASSERT_NE(placed, nullptr);
	EXPECT_EQ(placed->GetNodeCount(), 2u);
	EXPECT_EQ(used->GetCount(), soundsBefore + 1);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
