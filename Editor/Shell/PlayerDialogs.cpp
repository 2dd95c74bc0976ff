/*
 * Copies player settings between the document's slots and the controls of two dialogs. The
 * properties dialog snapshots all slots on opening, writes its rows on Accept, and on Accept or
 * Cancel compares the slots with the snapshot to decide whether the document changed. The
 * alliances dialog edits the stances of one player at a time in the same slots and reports no
 * change itself; the snapshot comparison picks its writes up.
 */
#include "PlayerDialogs.h"

#include "L_Vector.h"

namespace
{
// Decides what counts as a change: the stances and the fields listed here. Start positions are
// compared exactly, without tolerance.
bool SamePlayer(const CPlayerSettings& a, const CPlayerSettings& b)
{
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
		if (a.stances[i] != b.stances[i])
			return false;
	return a.startPosition.x == b.startPosition.x && a.startPosition.y == b.startPosition.y &&
		a.startPosition.z == b.startPosition.z && a.playerIndex == b.playerIndex && a.clan == b.clan &&
		a.teamColor == b.teamColor && a.control == b.control && a.inUse == b.inUse;
}

// The position of the item whose value is wanted, -1 when none has it.
template <typename Item, typename Value>
int32_t PositionOf(const std::vector<Item>& items, Value Item::*member, Value wanted)
{
	for (size_t i = 0; i < items.size(); ++i)
		if (items[i].*member == wanted)
			return int32_t(i);
	return -1;
}
}

void PlayerPropertiesDialog::Open(const MapSettingsDocument& document)
{
	m_document = document;
	m_clans.clear();
	m_colors.clear();
	CPlayerSettings* players = document.players;
	if (players == nullptr)
		return;
	// Taken before player 9 is forced below, so a change made by opening alone also marks the
	// document modified, even after Cancel.
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
		m_before[i] = players[i];
	CPlayerSettings& computer = players[ComputerPlayer];
	computer.inUse = 1;
	computer.clan = 0;
	computer.control = CPlayerSettings::ControlAI;

	// Clans are offered by their rows; a list of the ids would let one row at a huge id make
	// millions of entries.
	if (document.clans != nullptr)
		for (uint32_t position = 0; position < document.clans->GetRowCount(); ++position)
			m_clans.push_back({document.clans->GetRow(position).text, int32_t(document.clans->GetRowId(position))});
	if (document.teamColors != nullptr)
		for (uint32_t position = 0; position < document.teamColors->GetRowCount(); ++position)
		{
			const TeamColorRecord& color = document.teamColors->GetRow(position);
			if (color.present == 0)
				continue;
			// Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
			const uint32_t colorRef = uint32_t(color.red & 0xFF) | uint32_t(color.green & 0xFF) << 8 | uint32_t(color.blue & 0xFF) << 16;
			m_colors.push_back({color.rowName, colorRef, int32_t(document.teamColors->GetRowId(position))});
		}
	for (uint32_t row = 0; row < RowCount; ++row)
	{
		const CPlayerSettings& player = players[row];
		inUse[row] = player.inUse != 0;
		// A clan or colour missing from the lists shows as -1, which Accept skips, so the unknown
		// value survives an OK.
		clanSelection[row] = PositionOf(m_clans, &ClanItem::clan, player.clan);
		colorSelection[row] = PositionOf(m_colors, &ColorItem::teamColor, player.teamColor);
		// Any other control value also shows as no choice instead of being replaced.
		const bool knownControl = player.control == CPlayerSettings::ControlHuman || player.control == CPlayerSettings::ControlAI;
		controlSelection[row] = knownControl ? player.control : -1;
	}
}

void PlayerPropertiesDialog::Accept()
{
	CPlayerSettings* players = m_document.players;
	if (players == nullptr)
		return;
	for (uint32_t row = 0; row < RowCount; ++row)
	{
		CPlayerSettings& player = players[row];
		player.inUse = inUse[row] ? 1 : 0;
		// The selections are public and may hold anything, so both bounds are checked before
		// indexing.
		if (clanSelection[row] >= 0 && clanSelection[row] < int32_t(m_clans.size()))
			player.clan = m_clans[clanSelection[row]].clan;
		if (colorSelection[row] >= 0 && colorSelection[row] < int32_t(m_colors.size()))
			player.teamColor = m_colors[colorSelection[row]].teamColor;
		if (controlSelection[row] == CPlayerSettings::ControlHuman || controlSelection[row] == CPlayerSettings::ControlAI)
			player.control = controlSelection[row];
	}
	// The rows end at player 8, so the computer's slot is set here whatever the controls hold. Its
	// stances are not touched.
	CPlayerSettings& computer = players[ComputerPlayer];
	computer.playerIndex = int32_t(ComputerPlayer);
	computer.clan = 0;
	computer.inUse = 1;
	computer.control = CPlayerSettings::ControlAI;
	computer.startPosition.x = computer.startPosition.y = computer.startPosition.z = 0.0f;
	// Runs on every Accept, even when nothing changed, and after all slots hold their new colours.
	if (m_document.applyTeamColors)
		m_document.applyTeamColors();
	MarkModifiedIfChanged();
}

// Nothing is restored from the snapshot; it serves only for the comparison.
void PlayerPropertiesDialog::Cancel()
{
	if (m_document.players != nullptr)
		MarkModifiedIfChanged();
}

// Compares with the state at opening, so a value changed and then changed back does not count. One
// differing slot is enough, and the callback runs at most once per call.
void PlayerPropertiesDialog::MarkModifiedIfChanged()
{
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
		if (!SamePlayer(m_before[i], m_document.players[i]))
		{
			if (m_document.markModified)
				m_document.markModified();
			return;
		}
}

// The pointer is kept, not the settings, so the slots must stay alive while the dialog is in use.
// With null, every list shows -1 and later calls write nothing.
void PlayerAlliancesDialog::Open(CPlayerSettings* players)
{
	m_players = players;
	m_selected = 0;
	ShowSelected();
}

void PlayerAlliancesDialog::SelectPlayer(int32_t player)
{
	if (m_players == nullptr || player < 0 || player >= int32_t(CPlayerSettings::PlayerSlotCount))
		return;
	// Stored while m_selected still names the old player; after the change the stances would land
	// in the new player's slot.
	StoreShown();
	m_selected = player;
	ShowSelected();
}

void PlayerAlliancesDialog::Accept()
{
	if (m_players != nullptr)
		StoreShown();
}

// The caller must have checked m_players. Only the selected player's own stances are written:
// setting player 0's stance towards 3 leaves player 3's towards 0 as it was.
void PlayerAlliancesDialog::StoreShown()
{
	// A list showing no choice keeps the stance it had.
	CPlayerSettings& player = m_players[m_selected];
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
		if (stances[i] >= CPlayerSettings::StanceAllied && stances[i] <= CPlayerSettings::StanceNeutral)
			player.stances[i] = stances[i];
}

void PlayerAlliancesDialog::ShowSelected()
{
	for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
	{
		const int32_t stance = m_players != nullptr ? m_players[m_selected].stances[i] : -1;
		// A stored stance outside the known range shows as -1, which StoreShown then skips, so
		// just viewing a player does not alter it.
		stances[i] = stance >= CPlayerSettings::StanceAllied && stance <= CPlayerSettings::StanceNeutral ? stance : -1;
	}
}
