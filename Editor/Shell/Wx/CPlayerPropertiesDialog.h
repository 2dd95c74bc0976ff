// Map, "Player Settings...": which of players 0 to 8 take part, with their clan, colour and
// control, and "Alliances" for the stances between players. Its rules are
// PlayerPropertiesDialog's and PlayerAlliancesDialog's.
#pragma once

#include "PlayerDialogs.h"

#include <wx/dialog.h>

class CColorComboBox;
class CWedDoc;
class wxCheckBox;
class wxChoice;

class CPlayerPropertiesDialog final : public wxDialog
{
public:
	static constexpr int IdAlliances = 1137;
	// Row r's controls: check box IdInUse + r, clan list ClanIds[r], colour list ColorIds[r],
	// control list ControlIds[r].
	static constexpr int IdInUse = 1222;
	static constexpr int ClanIds[PlayerPropertiesDialog::RowCount] = {1106, 1108, 1110, 1111, 1112, 1113, 1114, 1115, 1116};
	static constexpr int ColorIds[PlayerPropertiesDialog::RowCount] = {1107, 1127, 1128, 1129, 1130, 1131, 1132, 1133, 1134};
	static constexpr int ControlIds[PlayerPropertiesDialog::RowCount] = {1109, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125};

	explicit CPlayerPropertiesDialog(wxWindow* parent);

	// Shows the dialog modally over the document: true on OK, with the players written.
	bool Run(CWedDoc& document);

private:
	void ReadRows();

	PlayerPropertiesDialog m_model;
	wxCheckBox* m_inUse[PlayerPropertiesDialog::RowCount];
	wxChoice* m_clans[PlayerPropertiesDialog::RowCount];
	CColorComboBox* m_colors[PlayerPropertiesDialog::RowCount];
	wxChoice* m_controls[PlayerPropertiesDialog::RowCount];
};

class CPlayerAlliancesDialog final : public wxDialog
{
public:
	static constexpr int IdPlayer = 1149;
	static constexpr int StanceIds[CPlayerSettings::PlayerSlotCount] = {1138, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148};

	explicit CPlayerAlliancesDialog(wxWindow* parent);

	// Shows the dialog modally over the ten player slots: true on OK.
	bool Run(CPlayerSettings* players);

private:
	void ReadStances();
	void ShowStances();

	PlayerAlliancesDialog m_model;
	wxChoice* m_player;
	wxChoice* m_stances[CPlayerSettings::PlayerSlotCount];
};
