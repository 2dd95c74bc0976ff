// The boundary dialog's model in a new world: the up-downs' range per axis, the margins' text,
// Add, Rename and Delete with their refusals, the active set, and the passability border.
#include "CameraBoundaryDialogModel.h"
#include "CCameraBoundaryManager.h"
#include "TerrainDocument.h"
#include "UpdateHints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using M = CameraBoundaryDialogModel;

class CameraBoundaryDialogTest : public TerrainDocumentTest
{
protected:
	// A world of columns x rows cells, the dialog opened on it.
	void OpenOn(int32_t columns, int32_t rows)
	{
		m_prompts.answers.sizeChoice = CNewLevelAnswers::SizeCustom;
		m_prompts.answers.customWidth = columns;
		m_prompts.answers.customHeight = rows;
		m_prompts.answers.textureSetName = "Grassland";
		m_prompts.answers.textureSetRow = 0;
		ASSERT_TRUE(Document().OnNewDocument());
		Document().SetModifiedFlag(false);
		ASSERT_TRUE(Dialog().Open());
	}

	std::vector<std::string> SetNames()
	{
		std::vector<std::string> names;
		for (const M::Entry& entry : Dialog().GetSets())
			names.push_back(entry.name.GetNarrow());
		return names;
	}

	const char* AddNamed(const char* name)
	{
		Dialog().SetNameText(L_String(name));
		return Dialog().Add();
	}

	CCameraBoundaryManager& Sets() { return Document().GetBoundarySets(); }

	M& Dialog()
	{
		if (!m_dialog)
			m_dialog = std::make_unique<M>(&Document(), &m_hints);
		return *m_dialog;
	}

	UpdateHints m_hints;
	std::unique_ptr<M> m_dialog;
};
}

TEST_F(CameraBoundaryDialogTest, WithoutAWorldTheDialogShowsNothing)
{
	EXPECT_FALSE(Dialog().Open());
	EXPECT_FALSE(Dialog().IsAddEnabled());
	EXPECT_FALSE(Dialog().MoveUpDown(M::CameraLeft, 1));
	EXPECT_TRUE(Dialog().GetMarginText(M::CameraLeft).IsEmpty());
}

TEST_F(CameraBoundaryDialogTest, UpDownsRunToHalfTheCellsOfTheirOwnAxis)
{
	const struct
	{
		int32_t columns, rows;
		M::Margin margin;
		int32_t value;
		bool taken;
	} cases[] = {
		{128, 128, M::CameraLeft, 64, true},
		{128, 128, M::CameraLeft, 65, false},
		{128, 128, M::CameraRight, -1, false},
		{128, 128, M::CameraTop, 0, true},
		{128, 128, M::PassabilityBottom, 64, true},
		{128, 128, M::PassabilityRight, 65, false},
		{128, 64, M::CameraTop, 32, true},
		{128, 64, M::CameraBottom, 33, false},
		{128, 64, M::PassabilityTop, 33, false},
		{128, 64, M::CameraRight, 64, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << ", margin " << c.margin << " to " << c.value);
		OpenOn(c.columns, c.rows);
		const std::string before = Dialog().GetMarginText(c.margin).GetNarrow();
		EXPECT_EQ(Dialog().MoveUpDown(c.margin, c.value), c.taken);
		EXPECT_EQ(Document().IsModified(), c.taken);
		if (c.taken)
		{
			EXPECT_EQ(Dialog().GetPosition(c.margin), c.value);
			EXPECT_EQ(Dialog().GetMarginText(c.margin).GetNarrow(), std::to_string(c.value) + ".00000");
		}
		else
			EXPECT_EQ(Dialog().GetMarginText(c.margin).GetNarrow(), before);
	}
}

TEST_F(CameraBoundaryDialogTest, CameraUpDownsEditTheCurrentSetAndTellTheView)
{
	OpenOn(64, 64);
	struct Log : HintReceiver
	{
		void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override { hints.emplace_back(family, code); }
		std::vector<std::pair<uint32_t, int32_t>> hints;
	} log;
	m_hints.SetView(&log);
	ASSERT_EQ(AddNamed("North"), nullptr);
	ASSERT_TRUE(Dialog().MoveUpDown(M::CameraLeft, 3));
	EXPECT_EQ(std::string(Dialog().GetMarginText(M::CameraLeft).GetNarrow()), "3.00000");
	const CCameraBoundarySet* north = Sets().GetSet(0);
	EXPECT_EQ(north->GetMargin(CCameraBoundarySet::Left), 3.0f);
	EXPECT_EQ(Sets().GetDefaultSet()->GetMargin(CCameraBoundarySet::Left), 0.0f);
	EXPECT_EQ(log.hints.back(), (std::pair<uint32_t, int32_t>{9u, 63}));
	m_hints.SetView(nullptr);
}

TEST_F(CameraBoundaryDialogTest, AddRenameAndDeleteRefuseNamesInUseAndTheDefaultName)
{
	OpenOn(64, 64);
	// A new world registers the default set's name like any other.
	EXPECT_STREQ(AddNamed("DEFAULT_CAMERA_BOUNDARY"), M::NameInUseMessage);
	// It is refused even where no item has it registered.
	Document().GetScriptNames().Remove(L_String("DEFAULT_CAMERA_BOUNDARY"));
	EXPECT_STREQ(AddNamed("DEFAULT_CAMERA_BOUNDARY"), M::ReservedNameMessage);
	EXPECT_EQ(SetNames(), (std::vector<std::string>{"DEFAULT_CAMERA_BOUNDARY"}));
	EXPECT_FALSE(Document().IsModified());

	ASSERT_EQ(AddNamed("North"), nullptr);
	EXPECT_TRUE(Dialog().GetNameText().IsEmpty());
	EXPECT_TRUE(Document().IsModified());
	EXPECT_TRUE(Dialog().IsDeleteEnabled());
	EXPECT_FALSE(Dialog().IsRenameEnabled()); // the name edit is empty again

	// A camera path's name is a script name in use: refused.
	Document().GetScriptNames().Add(L_String("Flyover"));
	Dialog().SetNameText(L_String("Flyover"));
	EXPECT_STREQ(Dialog().Rename(), M::NameInUseMessage);
	Dialog().SetNameText(L_String("Northern"));
	EXPECT_EQ(Dialog().Rename(), nullptr);
	EXPECT_EQ(SetNames(), (std::vector<std::string>{"Northern", "DEFAULT_CAMERA_BOUNDARY"}));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("North")));

	// The active set deleted: the default set is active and current again.
	Dialog().ChooseActive(Dialog().GetCurrentId());
	Dialog().Delete();
	EXPECT_EQ(SetNames(), (std::vector<std::string>{"DEFAULT_CAMERA_BOUNDARY"}));
	EXPECT_TRUE(Sets().GetActiveSet()->IsDefault());
	EXPECT_FALSE(Dialog().IsDeleteEnabled());
	// With the default set chosen Delete does nothing.
	Dialog().Delete();
	EXPECT_EQ(Sets().GetSetCount(), 1u);
}

TEST_F(CameraBoundaryDialogTest, APassabilityMarginOfZeroStillBlocksTheBorderRow)
{
	OpenOn(32, 32);
	ASSERT_TRUE(Dialog().MoveUpDown(M::PassabilityLeft, 0));
	EXPECT_EQ(Document().GetWorld().PassabilityBoundary[0], 0.0f);
	const L_BitArray& grid = Document().GetDisplayCopy(CWedDoc::DisplayRawGrid);
	const uint32_t columns = Document().GetWorld().GetTerrain()->GetCellColumns();
	ASSERT_EQ(grid.GetBitCount(), columns * Document().GetWorld().GetTerrain()->GetCellRows());
	// On the flat new world column 0 of row 5 is blocked, column 5 open.
	EXPECT_FALSE(grid.Test(5 * columns + 0));
	EXPECT_TRUE(grid.Test(5 * columns + 5));
}
