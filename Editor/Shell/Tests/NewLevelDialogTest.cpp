// The New Level dialog's rules: the custom size is checked in metres (too small, then too
// large, then not a multiple of 4, each over both values); the "Custom Size" box and the size
// choice outlive a Cancel while the edits start at 100 again; the texture sets come from the
// database and a new set selects its first tile.
#include "CDocumentTables.h"
#include "NewLevelDialog.h"
#include "ShellTestSupport.h"

namespace
{
bool TwoTiles(const L_String& set, std::vector<NewLevelDialog::TileItem>& tiles)
{
	tiles = {{L_String(set.GetNarrow()), 3}, {L_String("Rock"), 7}};
	return true;
}

bool Unreadable(const L_String&, std::vector<NewLevelDialog::TileItem>&)
{
	return false;
}

using NewLevelDialogTest = ShellDocumentTest;
}

TEST_F(NewLevelDialogTest, CustomSizesAreCheckedInOrderOverBothValues)
{
	struct Case
	{
		int32_t width, height;
		uint32_t refusal; // 0: accepted
	};
	const Case cases[] = {
		{100, 100, 0},
		{512, 512, 0},
		{96, 100, 61261},
		{516, 100, 61264},
		{102, 100, 61239},
		{100, 102, 61239},
		{96, 516, 61261}, // too small is said first
		{516, 96, 61261},
	};
	for (const Case& c : cases)
	{
		NewLevelDialog dialog;
		dialog.Open(Document().GetTables());
		dialog.ToggleCustom();
		dialog.SetCustomSize(c.width, c.height);
		CNewLevelAnswers answers;
		EXPECT_EQ(dialog.Accept(answers), c.refusal) << c.width << " x " << c.height;
		if (c.refusal == 0)
		{
			EXPECT_EQ(answers.sizeChoice, CNewLevelAnswers::SizeCustom);
			EXPECT_EQ(answers.customWidth, c.width);
			EXPECT_EQ(answers.customHeight, c.height);
		}
	}
}

TEST_F(NewLevelDialogTest, TheBoxOutlivesCancelWhileTheEditsStartAgain)
{
	NewLevelDialog dialog;
	dialog.Open(Document().GetTables());
	EXPECT_TRUE(dialog.IsSizeListEnabled());
	EXPECT_FALSE(dialog.AreCustomEditsEnabled());
	dialog.ToggleCustom();
	dialog.SetCustomSize(300, 200);
	EXPECT_FALSE(dialog.IsSizeListEnabled());
	EXPECT_TRUE(dialog.AreCustomEditsEnabled());
	// Cancel, then the dialog opens again.
	dialog.Open(Document().GetTables());
	EXPECT_TRUE(dialog.IsCustom());
	EXPECT_FALSE(dialog.IsSizeListEnabled());
	EXPECT_EQ(dialog.GetCustomWidth(), 100);
	EXPECT_EQ(dialog.GetCustomHeight(), 100);
}

TEST_F(NewLevelDialogTest, APresetSizeAndTheTextureSetAreAnswered)
{
	NewLevelDialog dialog;
	dialog.Open(Document().GetTables());
	ASSERT_FALSE(dialog.GetTextureSets().empty());
	EXPECT_EQ(dialog.GetTextureSetSelection(), 0);
	dialog.SelectSize(CNewLevelAnswers::SizeVeryLarge);
	CNewLevelAnswers answers;
	ASSERT_EQ(dialog.Accept(answers), 0u);
	EXPECT_EQ(answers.sizeChoice, CNewLevelAnswers::SizeVeryLarge);
	EXPECT_EQ(std::u16string(answers.textureSetName.GetText()), std::u16string(dialog.GetTextureSets()[0].name.GetText()));
	EXPECT_EQ(answers.textureSetRow, int32_t(dialog.GetTextureSets()[0].rowId));
	int32_t width = 0, height = 0;
	GetLevelSize(answers, width, height);
	// 512 metres: 256 units of two metres, 512 cells.
	EXPECT_EQ(width, 256);
	EXPECT_EQ(height, 256);
}

TEST_F(NewLevelDialogTest, ANewTextureSetSelectsItsFirstTileAndAnUnreadableOneKeepsTheList)
{
	NewLevelDialog dialog;
	dialog.SetTileReader(&TwoTiles);
	dialog.Open(Document().GetTables());
	ASSERT_EQ(dialog.GetTiles().size(), 2u);
	dialog.SelectTile(1);
	CNewLevelAnswers answers;
	ASSERT_EQ(dialog.Accept(answers), 0u);
	EXPECT_EQ(answers.defaultTile, 7);
	dialog.SelectTextureSet(0);
	EXPECT_EQ(dialog.GetTileSelection(), 0);

	dialog.SetTileReader(&Unreadable);
	dialog.SelectTextureSet(0);
	EXPECT_EQ(dialog.GetTiles().size(), 2u);
}
