// "Set Lake Water Level": the level in an edit with an up-down of 0.1 steps, over
// WaterLevelModel.
#pragma once

#include "LakePropertiesModel.h"

#include <wx/dialog.h>

class wxSpinEvent;
class wxTextCtrl;

class CSetWaterLevelDialog final : public wxDialog
{
public:
	static constexpr int LevelEditId = 1694;
	static constexpr int LevelSpinId = 1709;

	CSetWaterLevelDialog(wxWindow* parent, float level);
	float GetLevel() const { return m_model.GetLevel(); }

private:
	void OnSpin(wxSpinEvent& event);
	void OnLevelKillFocus(wxFocusEvent& event);
	bool TransferDataFromWindow() override;

	WaterLevelModel m_model;
	wxTextCtrl* m_edit = nullptr;
};
