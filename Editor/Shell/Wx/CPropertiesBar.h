// The docking "Properties" bar: the page model's rows in a property grid with its description
// area. Picking asks it to end an in-place edit and to show the selection; an edited row goes to
// the model's write-back, and the grid then shows what the model holds, changed by its
// difference only.
#pragma once

#include "CPropertiesBarHook.h"
#include "PropertyPageModel.h"

#include <wx/panel.h>
#include <wx/string.h>

#include <array>
#include <functional>
#include <memory>

class CPropertyGridFrame;
class CWedDoc;
class UpdateHints;

class CPropertiesBar final : public wxPanel, public CPropertiesBarHook
{
public:
	CPropertiesBar(wxWindow* parent, CWedDoc& document, UpdateHints* hints);
	~CPropertiesBar() override;

	void EndInPlaceEdit() override;
	// A mouse button pressed, or the keyboard focus given, in that window: outside the bar, the
	// designer has left the row being edited, which is applied before the press or the key acts.
	void OnInputElsewhere(const wxWindow* window);
	void ShowSelection(const L_PointerList& selection, SelectionOwner owner) override;
	void ClearPage() override;

	// After an edit was written back: the 3D view is drawn again.
	void SetViewRefresh(std::function<void()> refresh) { m_viewRefresh = std::move(refresh); }

	PropertyPageModel& GetModel() { return m_model; }
	CPropertyGridFrame* GetGrid() const { return m_grid; }

private:
	friend class CPropertyGridFrame;
	void OnRowEdited(PropertyRow row, const L_String& newText);
	void ShowPage(); // the grid and the caption show the model's page
	void ShowTitle();

	PropertyPageModel m_model;
	std::unique_ptr<PropertyWriteBackHandler> m_writeBack;
	CPropertyGridFrame* m_grid = nullptr;
	std::function<void()> m_viewRefresh;
	wxString m_title; // the caption the pane shows
	bool m_writingBack = false; // inside the grid's change event
	bool m_pageChanged = false; // while writing back
};
