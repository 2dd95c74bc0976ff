// The Level Settings and player dialogs over a world and player slots of the test's own, with
// game modes, clans and team colours made here: the text-resource ids pass through, only the
// first 16 game modes set a bit, the colour lists hold the valid colours and store the chosen
// one's own index, the alliances keep a player's stances once another player is selected, and
// every dialog that changes the world or the players marks the document modified.
#include "LevelSettingsDialog.h"
#include "PlayerDialogs.h"
#include "World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Rows must come in ascending id order: the id range is taken from the last row alone, so a larger
// id earlier in the list would fall outside it. Ids 0, 3, 16 and 32 give a range of 33 with four
// rows filled; an empty list gives a range of 0.
CIdIndexedTable<DatabaseNameRecord> NameTable(const std::vector<std::pair<uint32_t, const char*>>& rows)
{
	CIdIndexedTable<DatabaseNameRecord> table;
	table.BeginRows(rows.empty() ? 0 : rows.back().first + 1, DatabaseNameRecord(), uint32_t(rows.size()));
	for (const auto& [id, name] : rows)
	{
		DatabaseNameRecord& record = table.AddRow(id);
		record.rowName = L_String(name);
		record.text = L_String(name);
		// The dialogs list only rows marked present, so each row made here can be chosen.
		record.present = 1;
	}
	table.EndRows();
	return table;
}

// Owns the world, the slots and the tables that the dialogs edit through plain pointers. Each test
// declares it before its dialogs, so it is destroyed after them.
struct Fixture
{
	Fixture()
	{
		// The tests rely on what Reset leaves: a slot not in use, with neutral stances towards the
		// others.
		for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
			players[i].Reset();
		// Three team colours, the second not valid.
		teamColors.BeginRows(3, TeamColorRecord(), 3);
		const struct
		{
			const char* name;
			uint8_t present;
			int32_t red, green, blue;
		} colors[] = {{"Red", 1, 255, 0, 0}, {"Broken", 0, 1, 2, 3}, {"Blue", 1, 0x110, 0x20, 0x1FF}};
		for (uint32_t i = 0; i < 3; ++i)
		{
			TeamColorRecord& record = teamColors.AddRow(i);
			record.rowName = L_String(colors[i].name);
			record.present = colors[i].present;
			record.red = colors[i].red;
			record.green = colors[i].green;
			record.blue = colors[i].blue;
		}
		teamColors.EndRows();
	}
	// Hands out pointers into this fixture and callbacks that capture it, so the result is valid
	// only while the fixture lives and stays where it is.
	MapSettingsDocument Target()
	{
		MapSettingsDocument target;
		target.world = &world;
		target.players = players;
		target.gameModes = &gameModes;
		target.clans = &clans;
		target.teamColors = &teamColors;
		// Counted, not flagged, so a test can tell a single application from repeated ones and
		// Cancel's zero from both.
		target.applyTeamColors = [this]
		{ ++colorApplications; };
		target.markModified = [this]
		{ modified = true; };
		return target;
	}

	World world;
	CPlayerSettings players[CPlayerSettings::PlayerSlotCount];
	// Ids 0 and 3 have a bit in the 16-bit mask; 16 is the first without one, and 32 has the same
	// low five bits as 0.
	CIdIndexedTable<DatabaseNameRecord> gameModes = NameTable({{0, "Skirmish"}, {3, "Conquest"}, {16, "Siege"}, {32, "Relic"}});
	CIdIndexedTable<DatabaseNameRecord> clans = NameTable({{0, "Light"}, {1, "Dark"}});
	CIdIndexedTable<TeamColorRecord> teamColors;
	int colorApplications = 0;
	bool modified = false;
};

// Sets every item's flag, so a mode not named is cleared even if Open had selected it. Items are
// matched by mode id because the list is sorted by name. Call it after Open, which fills the list.
void SelectModes(LevelSettingsDialog& dialog, std::initializer_list<uint32_t> modes)
{
	for (LevelSettingsDialog::GameTypeItem& item : dialog.GetGameTypes())
		item.selected = std::find(modes.begin(), modes.end(), item.mode) != modes.end();
}
}

TEST(LevelPlayerDialogsTest, TextResourceIdsPassThroughOrStayZero)
{
	struct Case
	{
		uint32_t nameId, descriptionId;
		bool flagShown;
		uint32_t savedName, savedDescription;
	};
	// The flag follows the name id: with 0 and 13 it opens unset, and Accept then stores both ids
	// as zero. The last pair lies above 2147483647, so the ids would not survive a trip through a
	// signed 32-bit value.
	const Case cases[] = {
		{12, 13, true, 12, 13},
		{0, 0, false, 0, 0},
		{0, 13, false, 0, 0}, // a description id without a name id is not used by the game
		{4000000000u, 4294967295u, true, 4000000000u, 4294967295u}, // whole unsigned ids
	};
	for (const Case& c : cases)
	{
		Fixture fixture;
		fixture.world.MapNameTextId = c.nameId;
		fixture.world.MapDescriptionTextId = c.descriptionId;
		LevelSettingsDialog dialog;
		dialog.Open(fixture.Target());
		EXPECT_EQ(dialog.useTextResources, c.flagShown) << c.nameId;
		dialog.Accept();
		EXPECT_EQ(fixture.world.MapNameTextId, c.savedName) << c.nameId;
		EXPECT_EQ(fixture.world.MapDescriptionTextId, c.savedDescription) << c.nameId;
	}
}

TEST(LevelPlayerDialogsTest, OnlyGameModesBelowIndex16SetABit)
{
	struct Case
	{
		std::initializer_list<uint32_t> selected;
		uint16_t mask;
	};
	// Modes 0 and 3 give 1 + 8 = 0x0009. Modes 16 and 32 can be selected in the list but add
	// nothing to the mask.
	const Case cases[] = {
		{{0, 3}, 0x0009},
		{{16, 32}, 0x0000}, // 32 & 31 would have claimed mode 0
		{{0, 32}, 0x0001},
		{{}, 0x0000},
	};
	for (const Case& c : cases)
	{
		Fixture fixture;
		LevelSettingsDialog dialog;
		dialog.Open(fixture.Target());
		SelectModes(dialog, c.selected);
		dialog.Accept();
		EXPECT_EQ(fixture.world.GameTypes, c.mask) << c.selected.size();
	}
}

TEST(LevelPlayerDialogsTest, GameTypeListShowsValidModesSortedAndTheWorldsSelection)
{
	Fixture fixture;
	fixture.world.GameTypes = 0x0008 | 0x0001;
	// Mode 1 is not valid.
	fixture.gameModes.BeginRows(17, DatabaseNameRecord(), 4);
	const struct
	{
		uint32_t id;
		const char* name;
		uint8_t present;
	} modes[] = {{0, "skirmish", 1}, {1, "Broken", 0}, {3, "Conquest", 1}, {16, "Siege", 1}};
	// Replaces the fixture's modes, so Relic is gone. Only the text is filled in, not rowName, so
	// the names expected below can come only from the text.
	for (const auto& mode : modes)
	{
		DatabaseNameRecord& record = fixture.gameModes.AddRow(mode.id);
		record.text = L_String(mode.name);
		record.present = mode.present;
	}
	fixture.gameModes.EndRows();
	LevelSettingsDialog dialog;
	dialog.Open(fixture.Target());
	const std::vector<LevelSettingsDialog::GameTypeItem>& items = dialog.GetGameTypes();
	// Must stop the test on a wrong count, because the loop below indexes the three expected rows
	// by the list's size.
	ASSERT_EQ(items.size(), 3u);
	// The order is by name, not id: 3, 16, 0. Siege cannot open selected, since the 16-bit mask
	// has no bit for mode 16.
	const struct
	{
		const char* name;
		uint32_t mode;
		bool selected;
	} expected[] = {{"Conquest", 3, true}, {"Siege", 16, false}, {"skirmish", 0, true}};
	for (size_t i = 0; i < items.size(); ++i)
	{
		EXPECT_STREQ(items[i].name.GetNarrow(), expected[i].name);
		EXPECT_EQ(items[i].mode, expected[i].mode);
		EXPECT_EQ(items[i].selected, expected[i].selected);
	}
}

TEST(LevelPlayerDialogsTest, LevelSettingsMarkTheDocumentModifiedOnlyWhenTheWorldChanges)
{
	struct Case
	{
		const char* name;
		bool modified;
	};
	const Case cases[] = {{"Old Name", false}, {"New Name", true}};
	for (const Case& c : cases)
	{
		// A new fixture for each case, because its modified flag is never set back to false.
		Fixture fixture;
		fixture.world.MapName = L_String("Old Name");
		LevelSettingsDialog dialog;
		dialog.Open(fixture.Target());
		EXPECT_STREQ(dialog.mapName.GetNarrow(), "Old Name");
		EXPECT_STREQ(dialog.GetWidthText().GetNarrow(), "0.00000"); // no terrain
		// The first case assigns an equal string, so the modified mark has to depend on the value
		// and not on the assignment.
		dialog.mapName = L_String(c.name);
		dialog.Accept();
		EXPECT_STREQ(fixture.world.MapName.GetNarrow(), c.name);
		EXPECT_EQ(fixture.modified, c.modified) << c.name;
	}
}

TEST(LevelPlayerDialogsTest, ColourListsHoldTheValidColoursAndStoreTheChosenOnesIndex)
{
	Fixture fixture;
	fixture.players[4].teamColor = 1; // the invalid colour: no choice shown
	fixture.players[5].teamColor = 2;
	PlayerPropertiesDialog dialog;
	dialog.Open(fixture.Target());
	const std::vector<PlayerPropertiesDialog::ColorItem>& colors = dialog.GetColors();
	ASSERT_EQ(colors.size(), 2u);
	EXPECT_STREQ(colors[0].name.GetNarrow(), "Red");
	// Red sits in the lowest byte and blue in the third, so 255, 0, 0 reads 0x0000FF.
	EXPECT_EQ(colors[0].colorRef, 0x0000FFu);
	EXPECT_STREQ(colors[1].name.GetNarrow(), "Blue");
	EXPECT_EQ(colors[1].colorRef, 0xFF2010u); // each channel by its low byte
	EXPECT_EQ(dialog.colorSelection[4], -1);
	// A selection is a position in the shown list, not a colour index: Broken is left out, so
	// colour 2 stands at position 1.
	EXPECT_EQ(dialog.colorSelection[5], 1);

	// Position 1 is Blue, which must be stored as its table index 2; storing the position would
	// pick the invalid colour.
	dialog.colorSelection[0] = 1;
	dialog.Accept();
	EXPECT_EQ(fixture.players[0].teamColor, 2);
	EXPECT_EQ(fixture.players[4].teamColor, 1); // no choice keeps the colour
	EXPECT_EQ(fixture.colorApplications, 1);
	EXPECT_TRUE(fixture.modified);
}

TEST(LevelPlayerDialogsTest, PropertiesOkWritesTheRowsAndSetsUpTheComputerPlayer)
{
	Fixture fixture;
	// A leftover start position, which has to be back at zero after OK: player 9 is set up afresh,
	// not just marked as the computer's.
	fixture.players[9].startPosition.x = 5.0f;
	PlayerPropertiesDialog dialog;
	dialog.Open(fixture.Target());
	ASSERT_EQ(dialog.GetClans().size(), 2u);
	dialog.inUse[2] = true;
	dialog.clanSelection[2] = 1;
	dialog.controlSelection[2] = CPlayerSettings::ControlHuman;
	dialog.Accept();
	const CPlayerSettings& player = fixture.players[2];
	EXPECT_EQ(player.inUse, 1);
	EXPECT_EQ(player.clan, 1);
	EXPECT_EQ(player.control, CPlayerSettings::ControlHuman);
	const CPlayerSettings& computer = fixture.players[9];
	EXPECT_EQ(computer.playerIndex, 9);
	EXPECT_EQ(computer.startPosition.x, 0.0f);
	EXPECT_TRUE(fixture.modified);
}

// Open itself writes player 9 into the document as in use, clan 0 and AI controlled, and Cancel
// does not take that back. Cancel must therefore still leave the document marked modified when
// those values differ from what was there.
TEST(LevelPlayerDialogsTest, CancelKeepsWhatOpeningSetForPlayer9)
{
	struct Case
	{
		uint8_t inUse;
		int32_t clan, control;
		bool modified;
	};
	const Case cases[] = {
		{0, 1, CPlayerSettings::ControlHuman, true},
		{1, 0, CPlayerSettings::ControlAI, false}, // already the computer's: nothing changed
	};
	for (const Case& c : cases)
	{
		Fixture fixture;
		fixture.players[9].inUse = c.inUse;
		fixture.players[9].clan = c.clan;
		fixture.players[9].control = c.control;
		PlayerPropertiesDialog dialog;
		dialog.Open(fixture.Target());
		dialog.inUse[1] = true; // dropped by Cancel
		dialog.Cancel();
		EXPECT_EQ(fixture.players[9].inUse, 1);
		EXPECT_EQ(fixture.players[9].clan, 0);
		EXPECT_EQ(fixture.players[9].control, CPlayerSettings::ControlAI);
		// Edits to the rows wait in the dialog until Accept, so slot 1 is untouched.
		EXPECT_EQ(fixture.players[1].inUse, 0);
		EXPECT_EQ(fixture.colorApplications, 0);
		EXPECT_EQ(fixture.modified, c.modified);
	}
}

TEST(LevelPlayerDialogsTest, AlliancesKeepAPlayersStancesOnceAnotherIsSelected)
{
	Fixture fixture;
	PlayerPropertiesDialog properties;
	properties.Open(fixture.Target());
	PlayerAlliancesDialog alliances;
	// The alliances work on the slots the properties dialog hands out, which are the document's
	// own, so what they store does not wait for that dialog's OK.
	alliances.Open(properties.GetPlayers());
	EXPECT_EQ(alliances.GetSelectedPlayer(), 0);
	EXPECT_EQ(alliances.stances[3], CPlayerSettings::StanceNeutral);
	alliances.stances[3] = CPlayerSettings::StanceEnemy;
	// Selecting another player stores the stances shown for player 0 before loading those of
	// player 1.
	alliances.SelectPlayer(1);
	alliances.stances[0] = CPlayerSettings::StanceAllied; // shown, never stored: Cancel follows
	// Cancel of both dialogs.
	properties.Cancel();
	EXPECT_EQ(fixture.players[0].stances[3], CPlayerSettings::StanceEnemy);
	EXPECT_EQ(fixture.players[1].stances[0], CPlayerSettings::StanceNeutral);
	EXPECT_TRUE(fixture.modified);

	// Accept stores the stances of the player still shown, here player 1, and they reach the
	// document although the properties dialog was already cancelled.
	alliances.Accept();
	EXPECT_EQ(fixture.players[1].stances[0], CPlayerSettings::StanceAllied);
}
