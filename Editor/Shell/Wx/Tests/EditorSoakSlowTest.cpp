// The editor under a long run of random input on a copy of the sample level: tool modes, keys
// over the view, clicks and drags on the ground, clicks on the rows of the panels' trees,
// Delete, Undo and Redo, in an order a seeded generator picks. After every step the names the
// registry holds are exactly the names the world's items carry and the history's sizes add up;
// at the end, undoing every entry and redoing them all saves the same bytes as before.
//
// The run is a fixed number of steps from a fixed seed, so that its verdict never depends on how
// fast the machine is: TOVARA_SOAK_SECONDS sets its length (300 by default, at StepsPerSecond
// steps a second, a rate a slow machine keeps), TOVARA_SOAK_SEED another seed to explore with,
// TOVARA_SOAK_TRACE=1 prints its steps. The seed is printed first. A seed that once failed stays
// in FixedSeeds below and replays a fixed number of steps on every run.
#include "CCameraView.h"
#include "CEditLakeView.h"
#include "CLightView.h"
#include "CMainFrame.h"
#include "CMarkerView.h"
#include "CNameList.h"
#include "CObjectViewPlace.h"
#include "CPathDataView.h"
#include "CPlaceableCatalog.h"
#include "CRasterView.h"
#include "CSoundView.h"
#include "CTerrainPanel.h"
#include "CUndoHistory.h"
#include "CWedDoc.h"
#include "CWorldItem.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "PropertyWriteBack.h"
#include "ShellCommandIds.h"
#include "WxText.h"

#include <gtest/gtest.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<char> FileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

uint64_t EnvironmentNumber(const char* name, uint64_t fallback)
{
	const char* text = std::getenv(name);
	if (text == nullptr || *text == '\0')
		return fallback;
	return std::strtoull(text, nullptr, 10);
}

// The names the world's items carry, as a save writes them into the world's string table, and
// the names the registry holds; both sorted, empty names left out (an effect may have none).
std::vector<std::string> ItemNames(CWedDoc& document)
{
	std::vector<std::string> names;
	for (PlaceableKind kind : {PlaceableUnit, PlaceableBuilding, PlaceableObject, PlaceableEffect, PlaceableDecal})
		if (const L_PointerList* items = document.GetCatalog().GetItemList(int32_t(kind)))
			for (const L_PointerList::Node* node = items->GetHead(); node != nullptr; node = node->next)
			{
				L_String name;
				static_cast<const CWorldItem*>(node->value)->GetName(name);
				names.push_back(name.GetNarrow());
			}
	const CCarriedKind* const carried[] = {&document.GetMarkers(), &document.GetCameraPaths(), &document.GetSounds(),
		&document.GetPointLights(), &document.GetCameraPoints(), &document.GetBoundarySets()};
	for (const CCarriedKind* kind : carried)
	{
		CNameList list(4, 4);
		kind->AddNames(list);
		for (uint32_t i = 0; i < list.GetCount(); ++i)
			names.push_back(list[i].GetNarrow());
	}
	std::erase(names, std::string());
	std::sort(names.begin(), names.end());
	return names;
}

std::vector<std::string> RegisteredNames(CWedDoc& document)
{
	std::vector<std::string> names;
	const CNameList& registered = document.GetScriptNames().GetNames();
	for (uint32_t i = 0; i < registered.GetCount(); ++i)
		names.push_back(registered[i].GetNarrow());
	std::erase(names, std::string());
	std::sort(names.begin(), names.end());
	return names;
}

// The long run's seed unless TOVARA_SOAK_SEED names another, and the steps it takes a second.
constexpr uint32_t DefaultSeed = 1430707511u;
constexpr uint64_t StepsPerSecond = 4;

// Seeds that once broke the editor, each replayed for a fixed number of steps.
struct FixedSeed
{
	uint32_t seed;
	int steps;
};
const FixedSeed FixedSeeds[] = {
	// Redo of "Place Sound" in the lights mode: the Properties bar read the sound as a light.
	{3110799580u, 160},
	// Paint Height undone in the markers mode: the save's minimap picture drew the markers' spinning
	// models the view had queued for its next frame.
	{928988289u, 152},
};

class EditorSoakSlowTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterEditorTools();
		ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Soak.wor")));
		ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
		// Clouds drift with the real time the editor runs and a save keeps where they stand:
		// switched off, two saves of one world are the same bytes.
		if (m_rig.State(CommandShowClouds).checked)
			m_rig.RunCommand(CommandShowClouds);
		ASSERT_EQ(m_rig.Document().GetSettings().showClouds, 0);
		ASSERT_TRUE(m_rig.FocusView());
		ExpectConsistent("at the start");
	}

	CWedDoc& Document() { return m_rig.Document(); }
	CRasterView* View() { return m_rig.Frame().GetView(); }

	// What must hold between any two steps.
	void ExpectConsistent(const std::string& when)
	{
		SCOPED_TRACE(when);
		EXPECT_EQ(RegisteredNames(Document()), ItemNames(Document()));
		const CUndoHistory& history = Document().GetHistory();
		uint64_t sum = 0;
		bool currentFound = false;
		for (const L_PointerList::Node* node = history.GetEntries().GetHead(); node != nullptr; node = node->next)
		{
			sum += CUndoHistory::EntryOf(node)->GetTotalSize();
			currentFound = currentFound || node == history.GetCurrentNode();
		}
		EXPECT_EQ(history.GetTotalSize(), sum);
		EXPECT_TRUE(currentFound);
		// The start entry and at most TrimCount actions: each add trims one when there are more.
		EXPECT_LE(history.GetEntries().GetCount(), CUndoHistory::TrimCount + 1);
	}

	wxPoint RandomViewPoint()
	{
		const wxSize size = View()->wxGLCanvas::GetClientSize();
		std::uniform_int_distribution<int> x(size.x / 8, size.x * 7 / 8), y(size.y / 6, size.y * 5 / 6);
		return wxPoint(x(m_random), y(m_random));
	}

	bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(m_random) < percent; }

	template <typename T, size_t N>
	const T& Pick(const T (&choices)[N])
	{
		return choices[std::uniform_int_distribution<size_t>(0, N - 1)(m_random)];
	}

	void EnsureViewFocus()
	{
		if (!View()->HasKeyboardFocus())
		{
			ASSERT_TRUE(m_rig.FocusView());
		}
	}

	void ToolMode()
	{
		static const int32_t modes[] = {CommandModeTerrain, CommandModeLakes, CommandModePassability, CommandModeObjects,
			CommandModeLighting, CommandModeSounds, CommandModeMarkers, CommandModeCameraPlanes};
		m_rig.RunCommand(Pick(modes));
		m_rig.SettleView();
	}

	// Keys of the menus and the panels typed over the view. Left out: those that open a file
	// dialog or a window (New, Open, History, Brushes, MiniMap), Save (the end's saves compare
	// bytes), Show Clouds and Animate World (both let the real time into what a save writes).
	void Key()
	{
		struct Typed
		{
			int keyCode;
			int modifiers;
		};
		static const Typed keys[] = {{WXK_F1, 0}, {WXK_F2, 0}, {WXK_F3, 0}, {WXK_F4, 0}, {WXK_F5, 0}, {WXK_F6, 0},
			{WXK_F7, 0}, {WXK_F8, 0}, {'0', 0}, {' ', 0}, {',', 0}, {'.', 0}, {'/', 0}, {'V', 0}, {'I', 0}, {'P', 0},
			{'A', wxMOD_CONTROL}, {'W', wxMOD_CONTROL}, {'E', 0}, {'G', 0}, {'L', 0}, {'M', 0}, {'O', 0}, {'S', 0},
			{'W', 0}, {'X', 0}, {'\\', 0}, {WXK_HOME, 0}, {'G', wxMOD_ALT}, {'X', wxMOD_ALT}, {'Z', wxMOD_CONTROL},
			{'Y', wxMOD_CONTROL}};
		EnsureViewFocus();
		const Typed& key = Pick(keys);
		m_rig.Type(key.keyCode, key.modifiers);
		m_rig.SettleView();
	}

	// A key held over input ticks: Delete takes the selection away, the others move the camera.
	void HeldKey()
	{
		struct Held
		{
			int keyCode;
			ViewKey key;
		};
		static const Held keys[] = {{WXK_DELETE, ViewKey::Delete}, {WXK_DELETE, ViewKey::Delete}, {WXK_LEFT, ViewKey::Left},
			{WXK_UP, ViewKey::Up}, {WXK_RIGHT, ViewKey::Right}, {WXK_DOWN, ViewKey::Down}, {WXK_ESCAPE, ViewKey::Escape}};
		EnsureViewFocus();
		const Held& held = Pick(keys);
		ASSERT_TRUE(m_rig.KeyOverView(held.keyCode, held.key, true));
		m_rig.SettleView();
		ASSERT_TRUE(m_rig.KeyOverView(held.keyCode, held.key, false));
		m_rig.SettleView();
	}

	// A click on the ground, now and then with Shift held (a sound's next node, a selection
	// added to).
	void Click()
	{
		EnsureViewFocus();
		const bool shift = Chance(25);
		if (shift)
		{
			ASSERT_TRUE(m_rig.KeyOverView(WXK_SHIFT, ViewKey::Shift, true));
		}
		ASSERT_TRUE(m_rig.ClickOverView(RandomViewPoint()));
		if (shift)
		{
			ASSERT_TRUE(m_rig.KeyOverView(WXK_SHIFT, ViewKey::Shift, false));
		}
		m_rig.SettleView();
	}

	// A stroke or a drag: pressed at one point, moved in a few steps to another, released.
	void Drag()
	{
		EnsureViewFocus();
		const wxPoint from = RandomViewPoint(), to = RandomViewPoint();
		const int steps = std::uniform_int_distribution<int>(2, 6)(m_random);
		ASSERT_TRUE(m_rig.DragOverView(from, to, steps));
	}

	// A click on a visible row of one of the panel's trees: a type to place, a lake, a sound.
	void PanelTreeRow()
	{
		std::vector<wxTreeCtrl*> trees;
		CollectTrees(m_rig.Frame().GetPanel(), trees);
		if (trees.empty())
			return;
		wxTreeCtrl& tree = *trees[std::uniform_int_distribution<size_t>(0, trees.size() - 1)(m_random)];
		std::vector<wxRect> rows;
		for (wxTreeItemId item = tree.GetFirstVisibleItem(); item.IsOk(); item = tree.GetNextVisible(item))
		{
			wxRect row;
			if (tree.GetBoundingRect(item, row, true) && tree.GetClientRect().Contains(row.GetTopLeft()))
				rows.push_back(row);
		}
		if (rows.empty())
			return;
		const wxRect row = rows[std::uniform_int_distribution<size_t>(0, rows.size() - 1)(m_random)];
		// The click may change the panel, and with it the tree: a few turns of the loop let it land.
		int turns = 0;
		m_rig.ClickAt(&tree, wxPoint(row.x + row.width / 2, row.y + row.height / 2), [&turns]
			{ return ++turns > 10; });
		m_rig.SettleView();
	}

	static void CollectTrees(wxWindow* window, std::vector<wxTreeCtrl*>& trees)
	{
		if (window == nullptr || !window->IsShown())
			return;
		if (auto* tree = dynamic_cast<wxTreeCtrl*>(window))
			trees.push_back(tree);
		for (wxWindow* child : window->GetChildren())
			CollectTrees(child, trees);
	}

	void UndoOrRedo()
	{
		m_rig.RunCommand(Chance(60) ? CommandEditUndo : CommandEditRedo);
		m_rig.SettleView();
	}

	void Step(int number)
	{
		const int kind = std::uniform_int_distribution<int>(0, 99)(m_random);
		if (m_trace)
		{
			std::printf("step %d: kind %d, mode 0x%x\n", number, kind, unsigned(Document().GetToolMode()));
			std::fflush(stdout);
		}
		if (kind < 8)
			ToolMode();
		else if (kind < 28)
			Key();
		else if (kind < 36)
			HeldKey();
		else if (kind < 56)
			Click();
		else if (kind < 72)
			Drag();
		else if (kind < 84)
			PanelTreeRow();
		else
			UndoOrRedo();
	}

	// Steps until more() says no; the world checks after each and the bytes at the end.
	template <typename More>
	void Run(uint32_t seed, More more)
	{
		std::printf("soak seed %u (TOVARA_SOAK_SEED=%u repeats it)\n", seed, seed);
		std::fflush(stdout);
		RecordProperty("seed", std::to_string(seed));
		m_random.seed(seed);
		int steps = 0, historyMoves = 0;
		const size_t dialogsBefore = m_rig.DialogsSeen().size();
		while (more(steps) && !HasFailure())
		{
			const void* current = Document().GetHistory().GetCurrentNode();
			Step(steps + 1);
			++steps;
			if (Document().GetHistory().GetCurrentNode() != current)
			{
				++historyMoves;
				if (m_trace)
					std::printf("  history now at \"%s\"\n", CurrentEntryName().c_str());
			}
			ExpectConsistent("seed " + std::to_string(seed) + ", after step " + std::to_string(steps));
		}
		// What the run did, so that a run that edits nothing shows.
		std::printf("soak seed %u: %d steps, %d moved the history, %u names, %zu dialogs cancelled\n", seed, steps,
			historyMoves, Document().GetScriptNames().GetNames().GetCount(), m_rig.DialogsSeen().size() - dialogsBefore);
		for (size_t i = dialogsBefore; i < m_rig.DialogsSeen().size(); ++i)
			std::printf("  dialog: %s\n", m_rig.DialogsSeen()[i].c_str());
		if (!HasFailure())
			ExpectUndoAllRedoAllSavesTheSameBytes(seed);
	}

	std::string CurrentEntryName()
	{
		const L_PointerList::Node* current = Document().GetHistory().GetCurrentNode();
		return current != nullptr ? CUndoHistory::EntryOf(current)->GetName().GetNarrow() : std::string();
	}

	void ExpectUndoAllRedoAllSavesTheSameBytes(uint32_t seed)
	{
		SCOPED_TRACE("seed " + std::to_string(seed) + ", at the end");
		const std::string before = m_rig.Folder() + "/Before.wor", after = m_rig.Folder() + "/After.wor";
		const CUndoHistory& history = Document().GetHistory();
		const uint32_t entries = history.GetEntries().GetCount();
		// Each command moves one entry; the bound only ends a history that would not move. The
		// entries undone last are redone first, so that the world saved is the newest one.
		for (uint32_t i = 0; i < entries && history.CanRedo(); ++i)
			m_rig.RunCommand(CommandEditRedo);
		ASSERT_TRUE(Document().OnSaveDocument(PathFromWx(wxString::FromUTF8(before))));
		for (uint32_t i = 0; i < entries && history.CanUndo(); ++i)
			m_rig.RunCommand(CommandEditUndo);
		EXPECT_EQ(history.GetCurrentNode(), history.GetEntries().GetHead());
		ExpectConsistent("all undone");
		for (uint32_t i = 0; i < entries && history.CanRedo(); ++i)
			m_rig.RunCommand(CommandEditRedo);
		EXPECT_EQ(history.GetCurrentNode(), history.GetEntries().GetTail());
		ExpectConsistent("all redone");
		ASSERT_TRUE(Document().OnSaveDocument(PathFromWx(wxString::FromUTF8(after))));
		const std::vector<char> saved = FileBytes(before), resaved = FileBytes(after);
		ASSERT_FALSE(saved.empty());
		if (resaved == saved)
			return;
		// Both saves are kept, to compare with the world file's tools.
		const std::filesystem::path kept = std::filesystem::path(TOVARA_BINARY_DIR) / "TestArtefacts" / "EditorSoak" / std::to_string(seed);
		std::error_code ignored;
		std::filesystem::create_directories(kept, ignored);
		std::filesystem::copy_file(before, kept / "Before.wor", std::filesystem::copy_options::overwrite_existing, ignored);
		std::filesystem::copy_file(after, kept / "After.wor", std::filesystem::copy_options::overwrite_existing, ignored);
		const auto firstDifference = std::mismatch(saved.begin(), saved.end(), resaved.begin(), resaved.end());
		ADD_FAILURE() << "undoing all and redoing all changed the saved world: " << saved.size() << " bytes before, "
					  << resaved.size() << " after, the first difference at " << (firstDifference.first - saved.begin())
					  << "; both saves are in " << kept.string();
	}

	EditorGuiRig m_rig;
	std::mt19937 m_random;
	// TOVARA_SOAK_TRACE=1: each step is printed before it runs, to find where a seed fails.
	const bool m_trace = EnvironmentNumber("TOVARA_SOAK_TRACE", 0) != 0;
};
} // namespace

TEST_F(EditorSoakSlowTest, RandomInputForTheSoakTimeKeepsNamesHistoryAndWorldWhole)
{
	const uint32_t seed = uint32_t(EnvironmentNumber("TOVARA_SOAK_SEED", DefaultSeed));
	const uint64_t steps = EnvironmentNumber("TOVARA_SOAK_SECONDS", 300) * StepsPerSecond;
	Run(seed, [steps](int done)
		{ return uint64_t(done) < steps; });
}

TEST_F(EditorSoakSlowTest, FixedSeedsReplayed)
{
	for (const FixedSeed& fixed : FixedSeeds)
	{
		Run(fixed.seed, [&fixed](int steps)
			{ return steps < fixed.steps; });
		if (HasFailure())
			return;
	}
}
