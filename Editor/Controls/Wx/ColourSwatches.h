// The two clickable colour swatches: CColorSwatch, which the editor's panels and dialogs use,
// and the engine's L_MFC_ColorStatic. Each fills itself with its colour and opens the program's
// colour chooser on a left click, then tells its owner with a button event under its id
// (whether or not the colour changed); the owner reads the colour then.
#pragma once

#include "ColourSwatchModel.h"

#include <wx/window.h>

class ColourSwatchWindow : public wxWindow
{
public:
	ColourSwatchWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

	ColourSwatchModel& GetModel() { return m_model; }
	const ColourSwatchModel& GetModel() const { return m_model; }

private:
	void OnPaint(wxPaintEvent& event);
	void OnLeftDown(wxMouseEvent& event);

	ColourSwatchModel m_model;
};

class CColorSwatch final : public ColourSwatchWindow
{
public:
	CColorSwatch(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(32, 20))
		: ColourSwatchWindow(parent, id, position, size)
	{
	}

	void SetColor(uint32_t colorRef);
	void SetColorValue(const L_Color& color);
	void GetColorValue(L_Color& color) const { GetModel().GetColorValue(color); }
	uint32_t GetColor() const { return GetModel().GetColor(); }
};

class L_MFC_ColorStatic final : public ColourSwatchWindow
{
public:
	L_MFC_ColorStatic(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(32, 20))
		: ColourSwatchWindow(parent, id, position, size)
	{
	}

	// The colour, 0x00BBGGRR.
	uint32_t GetColour() const { return GetModel().GetColor(); }
	void SetColour(uint32_t colorRef);
};
