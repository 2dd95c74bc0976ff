// The engine's filtered edit box: a text box that takes only the characters of one kind of
// value (free text, signed or unsigned integers, floating point, identifiers), typed or pasted
// by any road (Ctrl+V, the context menu, the middle button). The rules are FilterEditModel's.
#pragma once

#include "FilterEditModel.h"

#include <wx/textctrl.h>

class wxClipboardTextEvent;

class L_MFC_FilterEdit : public wxTextCtrl
{
public:
	L_MFC_FilterEdit(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

	FilterEditModel& GetModel() { return m_model; }
	void SetKind(FilterEditModel::Kind kind); // empties the text

	// The value as text, with the box's decimals for floats; each only for its own kind.
	void SetInt(int32_t value);
	void SetUnsigned(uint32_t value);
	void SetFloat(float value);
	int32_t GetInt() const;
	uint32_t GetUnsigned() const;
	float GetFloat() const;
	bool HasText() const { return !GetValue().empty(); }

private:
	void OnChar(wxKeyEvent& event);
	void OnPaste(wxClipboardTextEvent& event);
	void OnMiddleDown(wxMouseEvent& event);
	void SetText(const L_String& text);

	FilterEditModel m_model;
};
