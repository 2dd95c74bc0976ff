// "Terrain shadow calculation": the shadow colour, the smoothing level stepped by its arrows,
// and "Start calculation", which warns, bakes the terrain's shadows with the frame's progress
// dialog and closes. It mirrors ShadowDialogModel.
#pragma once

#include "TerrainShadows.h"

#include <wx/dialog.h>

class CWedDoc;
class L_MFC_ColorStatic;
class UpdateHints;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class CShadowPropertyDialog final : public wxDialog
{
public:
	static constexpr int ColorId = 1708;
	static constexpr int LevelTextId = 1694;
	static constexpr int LevelArrowsId = 1709;
	static constexpr int StartButtonId = 1012;

	CShadowPropertyDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

private:
	void OnArrows(wxSpinEvent& event);
	void OnStart(wxCommandEvent& event);
	void OnMove(wxMoveEvent& event);
	void ShowLevel();

	CWedDoc& m_document;
	UpdateHints& m_hints;
	ShadowDialogModel m_model;
	L_MFC_ColorStatic* m_color = nullptr;
	wxTextCtrl* m_level = nullptr;
	wxSpinButton* m_arrows = nullptr;
};

// Registers "Calculate shadows..." and "Clear shadows" with the frame's menus.
void RegisterShadowCommands();
