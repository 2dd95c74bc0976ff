// A list box's rows refilled in place. A list the window system draws lays out new rows only at
// its next idle pass; a click it is handling meanwhile finds no row under the pointer. A panel
// refills its list when the document says what it shows has changed, and that can happen inside
// a click on the list itself (the Properties bar's edit is applied as the pointer goes down
// there), so only the rows whose text changed are written, and rows are added or taken away at
// the end: the rows already laid out stay, and the click lands on its row.
#pragma once

#include <wx/arrstr.h>

#include <vector>

class wxListBox;

void SetListRows(wxListBox& list, const wxArrayString& rows);
// Each row chosen or not as the model says (rows past its end not chosen), changed only where
// it differs.
void SetListSelections(wxListBox& list, const std::vector<bool>& selected);
