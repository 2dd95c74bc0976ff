/*
 * Brings a list box into line with wanted rows and choices, comparing before it writes.
 */
#include "ListRows.h"

#include <wx/listbox.h>

void SetListRows(wxListBox& list, const wxArrayString& rows)
{
	const unsigned int count = unsigned(rows.size());
	while (list.GetCount() > count)
		list.Delete(list.GetCount() - 1);
	// The list now has at most count rows, so rows[n] exists: 5 rows against 3 wanted leave 0 to
	// 2.
	for (unsigned int n = 0; n < list.GetCount(); ++n)
		if (list.GetString(n) != rows[n])
			list.SetString(n, rows[n]);
	for (unsigned int n = list.GetCount(); n < count; ++n)
		list.Append(rows[n]);
}

void SetListSelections(wxListBox& list, const std::vector<bool>& selected)
{
	for (unsigned int n = 0; n < list.GetCount(); ++n)
	{
		const bool chosen = n < selected.size() && selected[n];
		if (chosen != list.IsSelected(int(n)))
			chosen ? list.SetSelection(int(n)) : list.Deselect(int(n));
	}
}
