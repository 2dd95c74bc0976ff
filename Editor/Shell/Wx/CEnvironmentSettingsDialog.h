// The Map menu's "Environment Settings" dialog: weather, wind, sky, fog of war and grass of the
// world, live as the controls move. Its rules are EnvironmentSettingsDialog's; this window only
// lays the controls out, forwards their events and shows the model back. Cancel is hidden, so
// the close box and Escape close it like OK, keeping every change.
#pragma once

#include "EnvironmentSettingsDialog.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>

class CColorSwatch;
class CWedDoc;
class L_MFC_AngleSlider;
class UpdateHints;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxTextCtrl;

class CEnvironmentSettingsDialog final : public wxDialog
{
public:
	enum ControlId
	{
		IdDisableClouds = 1260,
		IdMinHumidity = 1278,
		IdMaxHumidity = 1282,
		IdInitialHumidity = 1276,
		IdPrecipitationType = 1430,
		IdPrecipitationNote = 1393,
		IdMinWindSpeed = 1274,
		IdMaxWindSpeed = 1272,
		IdInitialWindSpeed = 1275,
		IdDirection = 1013,
		IdVariance = 1014,
		IdWindType = 1432,
		IdLowLightLevel = 1609,
		IdHighLightLevel = 1610,
		IdUseSkyBox = 1781,
		IdUseSkyDome = 1803,
		IdSkyList = 1620,
		IdWrapU = 1694,
		IdWrapV = 1712,
		IdSkyColor = 1804,
		IdFogOfWarColor = 1403,
		IdFogDefault = 1012,
		IdFogOfWarAlpha = 1015,
		IdUseGrass = 1732,
		IdGrassTint = 1733,
		IdGrassAnimation = 1621,
		IdGrassDensity = 1719,
		IdGrassSpringiness = 1717,
		IdGrassMotionResistance = 1716,
		IdGrassWindResponse = 1718,
		IdGrassObjectResponse = 1720,
		IdGrassHeight = 1727,
		IdDensityEdit = 1682,
		IdSpringinessEdit = 1687,
		IdMotionResistanceEdit = 1688,
		IdWindResponseEdit = 1689,
		IdObjectResponseEdit = 1690,
		IdHeightEdit = 1691
	};
	// The trackbar of each of the model's trackbars, in its order.
	static const int TrackbarIds[EnvironmentSettingsDialog::TrackbarCount];

	explicit CEnvironmentSettingsDialog(wxWindow* parent);

	// Shows the dialog modally over the document; every change is already in the world when
	// it returns.
	void Run(CWedDoc& document, UpdateHints& hints);
	EnvironmentSettingsDialog* GetModel() { return m_model.get(); }

private:
	void ShowModel();
	void OnScroll(wxScrollEvent& event, bool dragging);
	void OnGrassEditLeft(wxFocusEvent& event);
	void OnWrapEditLeft(wxFocusEvent& event);
	void OnSwatch(wxCommandEvent& event);

	std::unique_ptr<EnvironmentSettingsDialog> m_model;
	wxTimer m_grassTimer;
	wxSlider* m_trackbars[EnvironmentSettingsDialog::TrackbarCount] = {};
	wxTextCtrl* m_grassEdits[EnvironmentSettingsDialog::GrassHeight - EnvironmentSettingsDialog::GrassDensity + 1] = {};
	wxChoice* m_precipitation = nullptr;
	wxChoice* m_windTypes = nullptr;
	wxChoice* m_sky = nullptr;
	wxChoice* m_grassAnimations = nullptr;
	L_MFC_AngleSlider* m_direction = nullptr;
	L_MFC_AngleSlider* m_variance = nullptr;
	wxCheckBox* m_disableClouds = nullptr;
	wxRadioButton* m_useSkyBox = nullptr;
	wxRadioButton* m_useSkyDome = nullptr;
	wxTextCtrl* m_wraps[2] = {};
	CColorSwatch* m_skyColor = nullptr;
	CColorSwatch* m_fogColor = nullptr;
	CColorSwatch* m_grassTint = nullptr;
	wxCheckBox* m_useGrass = nullptr;
};
