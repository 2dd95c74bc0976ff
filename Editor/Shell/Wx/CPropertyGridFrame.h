// The Properties bar's grid: one property a row kind of the page model, grouped under the
// model's categories, with the row's description below. An edit is vetoed as it ends and handed
// to the bar; the text the model then holds is set afterwards, so the grid never changes a row
// from inside its own change event.
#pragma once

#include "PropertyPageModel.h"

#include <wx/propgrid/manager.h>

#include <array>

class CPropertiesBar;

class CPropertyGridFrame final : public wxPropertyGridManager
{
public:
	// The smallest size the grid is laid out at.
	static constexpr int GridSmallestWidth = 100;
	static constexpr int GridSmallestHeight = 100;

	CPropertyGridFrame(CPropertiesBar& bar, wxWindow* parent);

	// The width that shows the name of every row of every page whole and leaves the values a
	// column wide enough for a place on the map, with room for the grid's vertical bar.
	int GetWholeWidth() const;

	// Makes the grid show the model's rows: rows gone or re-inserted are deleted, new ones
	// inserted, changed texts set, inside one freeze.
	void SyncFrom(const PropertyPageModel& model);
	void DeleteAllRows();
	// Commits the value in an open editor, if any, as if the designer had left the row, and
	// closes the editor.
	void EndEdit();
	wxPGProperty* GetRowProperty(PropertyRow row) const { return m_properties[size_t(row)]; }

private:
	void OnChanging(wxPropertyGridEvent& event);
	void ForgetDescriptionOfNoRow(); // the description pane empty while no row is selected
	// The name column that holds the widest label any row has, as the grid lays labels out.
	int MeasureNameColumn();
	wxPGProperty* CategoryFor(const L_String& name);
	void RemoveEmptyCategories();

	CPropertiesBar& m_bar;
	std::array<wxPGProperty*, PropertyRowCount> m_properties{};
	std::array<uint32_t, PropertyRowCount> m_insertions{};
	uint32_t m_syncedRevision = 0;
	int m_nameWidth = 0;
};
