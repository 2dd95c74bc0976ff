// The Player Properties and Player Alliances dialogs without their windows. Properties edits
// which of players 0 to 8 take part, with their clan, team colour and control, and writes only
// on OK; player 9 is always the computer's. Alliances, opened from Properties, writes a player's
// stances as soon as another player is selected, so those writes outlive a Cancel.
#pragma once

#include "CPlayerSettings.h"
#include "L_String.h"
#include "MapSettingsDocument.h"

#include <cstdint>
#include <vector>

class PlayerPropertiesDialog
{
public:
	static constexpr uint32_t RowCount = 9; // players 0 to 8; player 9 is not shown
	static constexpr uint32_t ComputerPlayer = 9;

	struct ClanItem
	{
		L_String name;
		int32_t clan; // the clan's list index
	};
	struct ColorItem
	{
		L_String name;
		uint32_t colorRef; // 0x00BBGGRR
		int32_t teamColor; // the team colour's list index
	};

	// Opening: player 9 in use, clan 0 and "AI"; the rows show players 0 to 8. Without players
	// nothing is filled and neither Accept nor Cancel writes.
	void Open(const MapSettingsDocument& document);

	// The lists every row offers: all clans in list order, the valid team colours in list order.
	const std::vector<ClanItem>& GetClans() const { return m_clans; }
	const std::vector<ColorItem>& GetColors() const { return m_colors; }
	static constexpr const char* ControlItems[2] = {"Human", "AI"};

	// The controls of each row: -1 selects nothing.
	bool inUse[RowCount] = {};
	int32_t clanSelection[RowCount] = {};
	int32_t colorSelection[RowCount] = {};
	int32_t controlSelection[RowCount] = {};

	// OK: the rows go to players 0 to 8 (a list showing no choice keeps the player's value),
	// player 9 is set up as the computer's, and units and buildings take their colours again.
	void Accept();
	// Cancel or the close box: the rows are dropped; what opening and the alliances dialog
	// wrote stays.
	void Cancel();

	CPlayerSettings* GetPlayers() const { return m_document.players; }

private:
	void MarkModifiedIfChanged();

	MapSettingsDocument m_document;
	std::vector<ClanItem> m_clans;
	std::vector<ColorItem> m_colors;
	CPlayerSettings m_before[CPlayerSettings::PlayerSlotCount];
};

class PlayerAlliancesDialog
{
public:
	static constexpr const char* StanceItems[3] = {"A", "E", "N"};

	// Opening: player 0 selected, its ten stances shown.
	void Open(CPlayerSettings* players);

	int32_t GetSelectedPlayer() const { return m_selected; }
	// The ten stance lists: -1 shows no choice.
	int32_t stances[CPlayerSettings::PlayerSlotCount] = {};

	// The "Player" selector: the shown stances go to the player selected before, then the
	// new player's are shown.
	void SelectPlayer(int32_t player);
	// OK: the shown stances go to the selected player.
	void Accept();

private:
	void StoreShown();
	void ShowSelected();

	CPlayerSettings* m_players = nullptr;
	int32_t m_selected = -1;
};
