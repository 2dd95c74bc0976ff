// Everything a designer can reach, tried from where a designer reaches it, on a saved copy of
// the sample level: every dialog and tool window opens from its entry with its caption and,
// closed unchanged, leaves the document as it was (not modified, the same history).
#include "CBrushDialog.h"
#include "CCameraView.h"
#include "CEditLakeView.h"
#include "CHistoryDialog.h"
#include "CLightView.h"
#include "CMainFrame.h"
#include "CMarkerView.h"
#include "CMiniMapWindow.h"
#include "CObjectViewPlace.h"
#include "CPathDataView.h"
#include "CPreviewWindow.h"
#include "CSoundView.h"
#include "CTerrainPanel.h"
#include "CUndoHistory.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "PropertyWriteBack.h"
#include "ShellCommandIds.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

namespace
{
// What a look at the document can tell of a change: the modified flag and the history.
struct DocumentMark
{
	bool modified = false;
	uint32_t entries = 0;
	const void* current = nullptr;
	uint64_t size = 0;

	bool operator==(const DocumentMark&) const = default;
};

void PrintTo(const DocumentMark& mark, std::ostream* out)
{
	*out << "{modified " << mark.modified << ", entries " << mark.entries << ", size " << mark.size << "}";
}

class EditorReachabilityGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		// The tools' steps, panels and dialogs, as the program registers them.
		RegisterTerrainTools();
		RegisterObjectTools();
		RegisterPropertyWriteBack();
		RegisterLakeTools();
		RegisterSoundTools();
		RegisterPassabilityTools();
		RegisterMarkerTools();
		RegisterLightTools();
		RegisterCameraTools();
		ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Reach.wor")));
		ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
		// Saved first, so that anything a dialog changes shows as a modified document.
		m_rig.RunCommand(CommandFileSave);
		ASSERT_FALSE(m_rig.Document().IsModified());
	}

	DocumentMark Mark()
	{
		CWedDoc& document = m_rig.Document();
		const CUndoHistory& history = document.GetHistory();
		return {document.IsModified(), history.GetEntries().GetCount(), history.GetCurrentNode(), history.GetTotalSize()};
	}

	// The next modal dialog shown for real: its caption is noted and its close box ends it.
	void CloseNextDialogUnchanged(std::string& caption)
	{
		m_rig.DriveNextDialog(
			[&caption](wxDialog& dialog)
			{
				caption = dialog.GetTitle().utf8_str().data();
				dialog.Close();
				// A dialog whose Cancel is hidden ends on its close box as on OK.
				if (dialog.IsModal())
					dialog.EndModal(wxID_CANCEL);
			});
	}

	EditorGuiRig m_rig;
};

struct ModalEntry
{
	const char* what;
	int32_t command;
	const char* caption;
};

// The menu entries that run a modal dialog.
const ModalEntry ModalEntries[] = {
	{"About", CommandAppAbout, "About the Tovara World Editor"},
	{"New", CommandFileNew, "New Level"},
	{"Program Options", CommandProgramOptions, "Program Options"},
	{"Player Settings", CommandPlayerSettings, "Player Properties"},
	{"Level Settings", CommandLevelSettings, "Level Settings"},
	{"Environment Settings", CommandEnvironmentSettings, "Environment Settings"},
	{"Camera Boundaries", CommandCameraBoundaries, "Camera and Passability Boundaries"},
	{"Calculate shadows", CommandCalculateShadows, "Terrain shadow calculation"},
	{"Switch Tilesets wizard", CommandSwitchTilesetsWizard, "Switch Tileset Wizard"},
	{"Switch Tilesets", CommandSwitchTilesets, "Switch Tilesets..."},
};

struct WindowEntry
{
	const char* what;
	int32_t command;
	const char* caption; // null: the name of the item the objects panel shows
	wxDialog* (*window)(CMainFrame&);
};

// The menu entries that show a tool window.
const WindowEntry WindowEntries[] = {
	{"History", CommandShowHistory, "History", [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetHistoryDialog(); }},
	{"Brushes", CommandShowBrushes, "Brushes", [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetBrushDialog(); }},
	{"MiniMap", CommandShowMiniMap, "MiniMap View", [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetMiniMapWindow(); }},
	{"Object and Effect View", CommandShowObjectEffectView, nullptr, [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetPreviewWindow(); }},
};
}

TEST_F(EditorReachabilityGuiTest, EveryModalDialogOpensFromItsMenuEntryAndClosedUnchangedChangesNothing)
{
	for (const ModalEntry& entry : ModalEntries)
	{
		SCOPED_TRACE(entry.what);
		const DocumentMark before = Mark();
		std::string caption;
		CloseNextDialogUnchanged(caption);
		m_rig.RunCommand(entry.command);
		EXPECT_EQ(caption, entry.caption);
		EXPECT_EQ(Mark(), before);
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorReachabilityGuiTest, FileOpenAsksForAFileAndCancelledKeepsTheWorld)
{
	const DocumentMark before = Mark();
	m_rig.AnswerNextDialog(wxID_CANCEL);
	m_rig.RunCommand(CommandFileOpen);
	EXPECT_EQ(m_rig.DialogsSeen().size(), 1u);
	EXPECT_EQ(Mark(), before);
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Reach.wor - Tovara World Editor");
}

TEST_F(EditorReachabilityGuiTest, EveryToolWindowShowsFromItsMenuEntryAndItsCloseBoxChangesNothing)
{
	for (const WindowEntry& entry : WindowEntries)
	{
		SCOPED_TRACE(entry.what);
		wxDialog* window = entry.window(m_rig.Frame());
		ASSERT_NE(window, nullptr);
		// A window the settings left shown is hidden first, so that the entry shows it.
		if (window->IsShown())
			m_rig.RunCommand(entry.command);
		ASSERT_FALSE(window->IsShown());
		const DocumentMark before = Mark();
		m_rig.RunCommand(entry.command);
		ASSERT_TRUE(m_rig.WaitUntil([window]
			{ return window->IsShown(); }));
		// The History window counts its entries after its name.
		if (entry.caption != nullptr)
			EXPECT_TRUE(window->GetTitle().StartsWith(entry.caption)) << window->GetTitle();
		else
			EXPECT_FALSE(window->GetTitle().empty());
		EXPECT_TRUE(m_rig.State(entry.command).checked || entry.command == CommandShowHistory);
		window->Close();
		m_rig.Pump();
		EXPECT_FALSE(window->IsShown());
		EXPECT_EQ(Mark(), before);
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
