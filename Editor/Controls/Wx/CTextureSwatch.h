// One of the terrain panel's texture swatches: the tileset texture it holds, shown as a picture
// of the texture's pixels. A click picks texture painting; the focus makes its texture the one
// painted. The owner hears both (to check its painting button, and of the focus).
#pragma once

#include "TextureSwatchModel.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>

class CTextureSwatch : public wxWindow
{
public:
	CTextureSwatch(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(46, 46));

	TextureSwatchModel& GetModel() { return m_model; }
	void SetDocument(CWedDoc* document) { m_model.SetDocument(document); }
	void SetTexture(const CTileType* entry);
	void SetClickCallback(std::function<void()> clicked) { m_clicked = std::move(clicked); }
	void SetFocusCallback(std::function<void()> focused) { m_focused = std::move(focused); }

	bool AcceptsFocus() const override { return true; }

private:
	void OnPaint(wxPaintEvent& event);
	void OnSize(wxSizeEvent& event);
	void OnLeftDown(wxMouseEvent& event);
	void OnSetFocus(wxFocusEvent& event);
	void OnKillFocus(wxFocusEvent& event);
	void MakePicture();

	TextureSwatchModel m_model;
	wxBitmap m_picture; // the texture at the window's size; none without a texture
	std::function<void()> m_clicked;
	std::function<void()> m_focused;
};
