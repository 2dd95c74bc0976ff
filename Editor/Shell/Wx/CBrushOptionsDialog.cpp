/*
 * Builds the Brush Options controls once and runs them modally for each call of Edit, which starts
 * the options model on the given brush and fills every control from it. After that each edit,
 * slider, check box and curve change goes to the model first, and the Changes it returns pass
 * through Apply, which touches just the controls they name. The edits and sliders sit in arrays
 * indexed by the model's own enums, so one handler serves each kind. The name alone is left in its
 * control until OK.
 */
#include "CBrushOptionsDialog.h"

#include "BrushPreviewPainting.h"
#include "CDialogCaption.h"
#include "CFalloffCurve.h"
#include "WxSliderSteps.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
using Model = BrushOptionsModel;

constexpr int SquareSide = 100; // the falloff curve and the preview
constexpr int SquareGap = 12; // beside a group's title
constexpr int FrameWidth = 1; // the line round the dialog

// The numeric edits take only digits from the keyboard; pasted text reaches the model, which
// holds it to its range.
void AcceptOnlyDigitKeys(wxTextCtrl* edit)
{
	// Skipping the event lets the edit have the key; returning without it swallows the key.
	// Backspace (8) and other codes outside 32 to 126, such as the arrows, are not counted as
	// printable and pass, as do Ctrl and Alt combinations, so editing and shortcuts still work.
	// '5' passes as a digit, while 'a' and '-' stop here.
	edit->Bind(wxEVT_CHAR, [](wxKeyEvent& event)
		{
			const int key = event.GetKeyCode();
			const bool printable = key >= 32 && key < 127 && !event.ControlDown() && !event.AltDown();
			if (!printable || (key >= '0' && key <= '9'))
				event.Skip(); });
}
}

// Bare (a simple border: no decoration from the window manager, whose caption could not report a
// double click), with a caption of its own. Resizable for the toolkit, which keeps a fixed-size
// window at its contents' size and so would not let it roll up; its size hints keep it at the
// size it is given.
CBrushOptionsDialog::CBrushOptionsDialog(wxWindow* owner)
	: wxDialog(owner, wxID_ANY, "Brush Options", wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxRESIZE_BORDER)
{
	SetName("BrushOptions");
	// Its own caption, whose double click rolls the dialog up to it and back.
	m_caption = new CDialogCaption(this, GetTitle());
	// The callback reads m_rolledUp at the time of the double click, so each one asks for the
	// opposite of the present state.
	m_caption->SetDoubleClickCallback([this]
		{ RollUp(!m_rolledUp); });
	struct Row
	{
		const char* label;
		int labelId, editId, sliderId;
		Model::Edit edit;
		Model::Slider slider;
	};
	// One row for each edit with its slider. The width and height labels need no id of their own,
	// since they are never looked up or greyed.
	const Row rows[] = {
		{"Brush &Width", wxID_ANY, IdWidthEdit, IdWidthSlider, Model::EditWidth, Model::SliderWidth},
		{"Brush &Height", wxID_ANY, IdHeightEdit, IdHeightSlider, Model::EditHeight, Model::SliderHeight},
		{"&Softness", IdSoftnessLabel, IdSoftnessEdit, IdSoftnessSlider, Model::EditSoftness, Model::SliderSoftness},
		{"Opacity, Speed, Strength", IdStrengthLabel, IdStrengthEdit, IdStrengthSlider, Model::EditStrength, Model::SliderStrength},
	};
	// Three columns of label, edit and slider; only the slider column takes up spare width.
	auto* grid = new wxFlexGridSizer(3, 4, 6);
	grid->AddGrowableCol(2);
	for (const Row& row : rows)
	{
		auto* label = new wxStaticText(this, row.labelId, row.label);
		// These two labels are kept because ShowModel greys them together with their edit and
		// slider for a smoothing brush.
		if (row.labelId == IdSoftnessLabel)
			m_softnessLabel = label;
		if (row.labelId == IdStrengthLabel)
			m_strengthLabel = label;
		wxTextCtrl* edit = new wxTextCtrl(this, row.editId, wxString(), wxDefaultPosition, wxSize(48, -1));
		AcceptOnlyDigitKeys(edit);
		m_edits[row.edit] = edit;
		const Model::Range range = Model::GetRange(row.slider);
		// The slider starts at the low end of its range merely to be valid; ShowModel sets the
		// real position before each opening.
		wxSlider* slider = new wxSlider(this, row.sliderId, range.low, range.low, range.high, wxDefaultPosition, wxSize(140, -1));
		m_sliders[row.slider] = slider;
		grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
		grid->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
		grid->Add(slider, 1, wxEXPAND);
		// Copied into a local for the handler to capture by value: the rows are gone once the
		// constructor returns, long before any text event comes.
		const Model::Edit which = row.edit;
		edit->Bind(wxEVT_TEXT, [this, which](wxCommandEvent&)
			{ OnText(which); });
		const Model::Slider moved = row.slider;
		BindSliderSteps(slider, [this, moved](SliderStep step, int position)
			{ Apply(m_model.OnSlider(moved, step, position)); });
		// The check box gets a grid row of its own under the height. The spacers fill the first
		// and third cells; without both, the controls that follow would slip into the wrong
		// columns.
		if (row.edit == Model::EditHeight)
		{
			m_constrain = new wxCheckBox(this, IdConstrain, "&Constrain Proportions");
			grid->AddSpacer(0);
			grid->Add(m_constrain, 0, wxALIGN_CENTER_VERTICAL);
			grid->AddSpacer(0);
		}
	}
	m_constrain->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event)
		{ Apply(m_model.OnConstrain(event.IsChecked())); });

	auto* smoothingBox = new wxStaticBox(this, IdSmoothingGroup, "Smoothing Rate");
	m_smoothingGroup = smoothingBox;
	auto* smoothing = new wxStaticBoxSizer(smoothingBox, wxVERTICAL);
	// The group is narrower than its title otherwise: the title would be cut.
	smoothing->SetMinSize(wxSize(smoothingBox->GetTextExtent(smoothingBox->GetLabel()).x + 2 * SquareGap, -1));
	m_faster = new wxStaticText(smoothingBox, IdFaster, "Faster");
	const Model::Range smoothingRange = Model::GetRange(Model::SliderSmoothing);
	// A vertical wxSlider has its minimum at the top, so the low end of the smoothing range lies
	// beside "Faster" and the high end beside "Slower".
	m_sliders[Model::SliderSmoothing] = new wxSlider(smoothingBox, IdSmoothingSlider, smoothingRange.low, smoothingRange.low, smoothingRange.high, wxDefaultPosition,
		wxSize(-1, 110), wxSL_VERTICAL);
	m_slower = new wxStaticText(smoothingBox, IdSlower, "Slower");
	smoothing->Add(m_faster, 0, wxALIGN_CENTER_HORIZONTAL);
	smoothing->Add(m_sliders[Model::SliderSmoothing], 1, wxALIGN_CENTER_HORIZONTAL);
	smoothing->Add(m_slower, 0, wxALIGN_CENTER_HORIZONTAL);
	BindSliderSteps(m_sliders[Model::SliderSmoothing], [this](SliderStep step, int position)
		{ Apply(m_model.OnSlider(Model::SliderSmoothing, step, position)); });

	auto* top = new wxBoxSizer(wxHORIZONTAL);
	top->Add(grid, 1, wxEXPAND | wxALL, 6);
	top->Add(smoothing, 0, wxEXPAND | wxALL, 6);

	m_curve = new CFalloffCurve(this, IdFalloffCurve, wxSize(SquareSide, SquareSide));
	m_curve->SetChangeCallback([this](float falloff)
		{ Apply(m_model.OnFalloffChanged(falloff)); });
	m_preview = new wxWindow(this, IdPreview, wxDefaultPosition, wxSize(SquareSide, SquareSide));
	// wxAutoBufferedPaintDC needs this style: the paint handler then covers the whole window
	// itself and no separate erase makes it flicker.
	m_preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
	m_preview->Bind(wxEVT_PAINT, &CBrushOptionsDialog::OnPaintPreview, this);
	auto* pictures = new wxBoxSizer(wxHORIZONTAL);
	for (auto [caption, window] : {std::pair<const char*, wxWindow*>{"Softness Falloff", m_curve}, {"Brush Preview", m_preview}})
	{
		auto* column = new wxBoxSizer(wxVERTICAL);
		column->Add(new wxStaticText(this, wxID_ANY, caption));
		column->Add(window, 0, wxTOP, 2);
		pictures->Add(column, 0, wxALL, 6);
	}

	auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
	nameRow->Add(new wxStaticText(this, wxID_ANY, "Brush Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
	m_name = new wxTextCtrl(this, IdName);
	m_name->SetMaxLength(Model::NameLimit);
	nameRow->Add(m_name, 1);

	auto* main = new wxBoxSizer(wxVERTICAL);
	main->Add(m_caption, 0, wxEXPAND);
	main->Add(top, 0, wxEXPAND);
	main->Add(pictures, 0);
	main->Add(nameRow, 0, wxEXPAND | wxALL, 6);
	main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
	// Inside a frame of its own, which the window manager does not draw for a bare dialog.
	auto* framed = new wxBoxSizer(wxVERTICAL);
	// The border of FrameWidth keeps the contents off the outermost pixels, where the paint
	// handler below draws its line; without it the children would cover the line.
	framed->Add(main, 1, wxEXPAND | wxALL, FrameWidth);
	SetSizerAndFit(framed);
	Bind(wxEVT_PAINT, [this](wxPaintEvent&)
		{
			wxPaintDC dc(this);
			dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), FrameWidth));
			dc.SetBrush(*wxTRANSPARENT_BRUSH);
			dc.DrawRectangle(GetClientRect()); });
	Bind(wxEVT_BUTTON, &CBrushOptionsDialog::OnOk, this, wxID_OK);
}

// The model must be started before anything reads it. The curve is given the address of the
// model's own brush, not a copy, so m_model has to outlive its use there. Whatever ends the dialog
// other than OK gives false, and the caller then has to ignore the brush in the model.
bool CBrushOptionsDialog::Edit(const CEditBrush& brush, bool smoothingBrush)
{
	m_model.Start(brush, smoothingBrush);
	m_curve->SetBrush(&m_model.GetBrush());
	ShowModel();
	// Every opening starts whole, at the size it rolls back to.
	RollUp(false);
	// Taken only after the roll-back above. If the last opening was closed while rolled up,
	// measuring earlier would record the caption's height as the whole size.
	m_wholeClientSize = GetClientSize();
	// Equal minimum and maximum hints hold the size in spite of the resizable border.
	SetSizeHints(GetSize(), GetSize());
	CentreOnParent();
	return ShowModal() == wxID_OK;
}

// Switches between two fixed sizes and keeps the top left corner in place. The caption's height
// plus the frame's line above and below gives the rolled-up client height: a caption of 26 gives
// 26 + 2 * 1 = 28.
void CBrushOptionsDialog::RollUp(bool up)
{
	// Besides saving work, this keeps the first opening away from m_wholeClientSize, which Edit
	// has not yet filled when it first calls here.
	if (up == m_rolledUp)
		return;
	// Rolled up it keeps its width and its corner and shows its caption alone in its frame.
	const wxPoint corner = GetPosition();
	const wxSize whole = ClientToWindowSize(m_wholeClientSize);
	const wxSize size = up ? wxSize(GetSize().x, ClientToWindowSize(wxSize(0, m_caption->GetSize().y + 2 * FrameWidth)).y) : whole;
	// The hints change before the size, since the old pair would still pin the window to the size
	// it is leaving.
	SetSizeHints(size, size);
	SetSize(wxRect(corner, size));
	m_rolledUp = up;
}

// ChangeValue, unlike SetValue on a text control, sends no text event, so filling the edits does
// not come back through OnText and alter the model.
void CBrushOptionsDialog::ShowModel()
{
	for (int edit = 0; edit < Model::EditCount; ++edit)
		m_edits[edit]->ChangeValue(m_model.GetEditText(Model::Edit(edit)));
	for (int slider = 0; slider < Model::SliderCount; ++slider)
		m_sliders[slider]->SetValue(m_model.GetSliderPosition(Model::Slider(slider)));
	m_constrain->SetValue(m_model.GetBrush().constrainProportions != 0);
	m_name->ChangeValue(ToWx(m_model.GetBrush().name));

	// The strength and softness controls and the smoothing group are enabled in opposition:
	// exactly one of the two sets is live, according to the kind of brush Edit was started with.
	const bool smoothing = m_model.IsSmoothing();
	for (wxWindow* window : {static_cast<wxWindow*>(m_sliders[Model::SliderStrength]), static_cast<wxWindow*>(m_edits[Model::EditStrength]),
			 static_cast<wxWindow*>(m_strengthLabel), static_cast<wxWindow*>(m_sliders[Model::SliderSoftness]),
			 static_cast<wxWindow*>(m_edits[Model::EditSoftness]), static_cast<wxWindow*>(m_softnessLabel)})
		window->Enable(!smoothing);
	for (wxWindow* window : {static_cast<wxWindow*>(m_sliders[Model::SliderSmoothing]), static_cast<wxWindow*>(m_slower), m_smoothingGroup,
			 static_cast<wxWindow*>(m_faster)})
		window->Enable(smoothing);
	m_curve->Refresh();
	m_preview->Refresh();
}

// Carries out the model's answer to one change. An edit that is not marked for rewriting is left
// alone, so the text and the caret stay as the user has them while typing.
void CBrushOptionsDialog::Apply(const BrushOptionsModel::Changes& changes)
{
	for (int edit = 0; edit < Model::EditCount; ++edit)
		if (changes.rewrite[edit])
		{
			m_edits[edit]->ChangeValue(m_model.GetEditText(Model::Edit(edit)));
			// Replacing the text moves the caret, so it is put at the end, where the next digit
			// typed belongs.
			m_edits[edit]->SetInsertionPointEnd();
		}
	for (int slider = 0; slider < Model::SliderCount; ++slider)
		if (changes.move[slider])
			m_sliders[slider]->SetValue(m_model.GetSliderPosition(Model::Slider(slider)));
	if (changes.repaint)
		m_preview->Refresh(false);
}

// The model is also told whether this edit has the focus, which separates a user typing in it from
// a change made while the focus is elsewhere.
void CBrushOptionsDialog::OnText(BrushOptionsModel::Edit edit)
{
	wxTextCtrl* control = m_edits[edit];
	Apply(m_model.OnEditChanged(edit, control->GetValue().ToStdString(), FindFocus() == control));
}

void CBrushOptionsDialog::OnOk(wxCommandEvent&)
{
	// Accept comes before EndModal because the caller reads the model's brush as soon as Edit
	// returns.
	m_model.Accept(FromWx(m_name->GetValue()));
	EndModal(wxID_OK);
}

void CBrushOptionsDialog::OnPaintPreview(wxPaintEvent&)
{
	wxAutoBufferedPaintDC dc(m_preview);
	// Copied afresh at each paint, so the preview follows the model while the drawing leaves the
	// model's brush alone.
	m_previewBrush = m_model.GetBrush();
	DrawBrushPreview(dc, m_preview->GetClientRect(), m_previewBrush, *wxBLACK);
}
