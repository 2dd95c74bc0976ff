/*
 * Builds a fixed dialog from nested sizers: picture beside the text, OK button below.
 */
#include "CAboutDialog.h"

#include "ToolBarImages.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

CAboutDialog::CAboutDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "About the Tovara World Editor")
{
	SetName("AboutDialog");
	wxBoxSizer* text = new wxBoxSizer(wxVERTICAL);
	text->Add(new wxStaticText(this, wxID_ANY, "Tovara World Editor"), 0, wxBOTTOM, 6);
	wxBoxSizer* build = new wxBoxSizer(wxHORIZONTAL);
	build->Add(new wxStaticText(this, wxID_ANY, "Build:"), 0, wxRIGHT, 6);
	// The build text has its own id, so it can be found apart from the other labels.
	build->Add(new wxStaticText(this, BuildTextId, "2.11.0"));
	text->Add(build);

	wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
	row->Add(new wxStaticBitmap(this, wxID_ANY, MakeToolBarImage(ToolBarImageTerrain)), 0, wxRIGHT, 12);
	row->Add(text, 1);
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(row, 0, wxALL, 12);
	// The standard wxID_OK lets wxDialog close itself without a handler here.
	wxButton* ok = new wxButton(this, wxID_OK, "OK");
	ok->SetDefault();
	all->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
	// Fitting sets the final size, so it has to come before the centring, which depends on it.
	SetSizerAndFit(all);
	CentreOnParent();
}
