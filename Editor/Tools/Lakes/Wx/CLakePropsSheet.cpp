/*
 * Shows one lake's properties in a dialog and applies edits as they are made, through
 * LakePropertiesModel. The sheet holds a single page; the page builds its controls, binds them and
 * then fills them from the lake. Each handler passes the new value to the model, and those that
 * alter the picture repaint the main view behind the dialog. The lake is looked up by id each time
 * it is needed, so a lake that no longer exists simply ends the call. Some controls are created
 * but kept hidden, and they are filled and bound like the visible ones.
 */
#include "CLakePropsSheet.h"

#include "CLakeManager.h"
#include "CMainFrame.h"
#include "COpenResourceDialog.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "ColourSwatches.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

namespace
{
// The lake's 0xAARRGGBB and the swatch's 0x00BBGGRR.
uint32_t ToColorRef(L_Color colour)
{
	// Swaps red and blue and drops alpha: 0xFF102030 becomes 0x00302010.
	const uint32_t v = colour.value;
	return ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
}

L_Color FromColorRef(uint32_t ref, L_Color keepAlpha)
{
	// The swatch has no alpha, so it is taken from keepAlpha: 0x00302010 with an alpha of 0x80
	// gives 0x80102030.
	return L_Color((keepAlpha.value & 0xFF000000u) | ((ref & 0xFFu) << 16) | (ref & 0xFF00u) | ((ref >> 16) & 0xFFu));
}

// Ties a model slider to its control id and caption. OnSlider finds the slider by the id, and the
// page stores the control under the model's slider number.
struct SliderInfo
{
	LakePropertiesModel::Slider slider;
	int id;
	const char* label;
};

// The visible sliders of the page; the amplitudes, frequency and random interval stay hidden as
// in the template.
constexpr SliderInfo VisibleSliders[] = {
	{LakePropertiesModel::Reflectivity, 1692, "Reflectivity"},
	{LakePropertiesModel::Viscosity, 1451, "Viscosity"},
	{LakePropertiesModel::Dampening, 1018, "Dampening"},
	{LakePropertiesModel::UpdateInterval, 1020, "Update Int."},
	{LakePropertiesModel::BottomStartRange, 1444, "Start Range"},
	{LakePropertiesModel::BottomEndRange, 1445, "End Range"},
};

// The template's hidden sliders: the random ripples' amplitudes, frequency and interval, and the
// depth fog's ranges and alphas.
constexpr SliderInfo HiddenSliders[] = {
	{LakePropertiesModel::MinAmplitude, 1013, "Min Amp."},
	{LakePropertiesModel::MaxAmplitude, 1015, "Max Amp."},
	{LakePropertiesModel::Frequency, 1017, "Frequency"},
	{LakePropertiesModel::RandomInterval, 1019, "Random Update Int."},
	{LakePropertiesModel::FogStartRange, 1448, "Fog Start Range"},
	{LakePropertiesModel::FogEndRange, 1449, "Fog End Range"},
	{LakePropertiesModel::FogStartAlpha, 1466, "Fog Start Alpha"},
	{LakePropertiesModel::FogEndAlpha, 1467, "Fog End Alpha"},
};

wxString Narrow(const L_String& text)
{
	return wxString::FromUTF8(text.GetNarrow());
}
} // namespace

CLakePropsGeneral::CLakePropsGeneral(wxWindow* parent, CWedDoc& document, uint32_t lakeId, LakePanelModel* panel)
	: wxPanel(parent, wxID_ANY), m_document(document), m_lakeId(lakeId), m_model(document, lakeId, panel)
{
	SetName("GeneralProperties");
	// Two columns, filled in order: a caption, then its control. A control added without its
	// partner would shift all the following rows.
	wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 8);
	const auto label = [&](const char* text)
	{ grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL); };
	label("Script Name");
	m_name = new wxTextCtrl(this, NameId);
	m_name->SetName("ScriptName");
	grid->Add(m_name, 1, wxEXPAND);
	label("Surface Color");
	m_surface = new L_MFC_ColorStatic(this, SurfaceColorId);
	m_surface->SetName("SurfaceColor");
	grid->Add(m_surface);
	label("Scale Factor( X, Y )");
	wxBoxSizer* scale = new wxBoxSizer(wxHORIZONTAL);
	m_scale = new wxTextCtrl(this, ScaleFactorId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
	scale->Add(m_scale, 1);
	wxSpinButton* spin = new wxSpinButton(this, ScaleSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
	// The handler uses only the direction of a step and never the spin button's own value, so the
	// range just has to leave room both ways.
	spin->SetRange(-1000, 1000);
	scale->Add(spin);
	grid->Add(scale, 1, wxEXPAND);
	label("Surface Texture Animation");
	wxBoxSizer* animation = new wxBoxSizer(wxHORIZONTAL);
	m_animation = new wxTextCtrl(this, TextureAnimationId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
	animation->Add(m_animation, 1);
	wxButton* choose = new wxButton(this, TextureAnimationButtonId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
	animation->Add(choose);
	grid->Add(animation, 1, wxEXPAND);
	for (const SliderInfo& info : VisibleSliders)
	{
		label(info.label);
		const LakePropertiesModel::Range range = m_model.GetRange(info.slider);
		// The upper end is kept at least one above the lower, so a range of 0 to 0 becomes 0 to 1
		// and the slider never gets an empty range.
		wxSlider* slider = new wxSlider(this, info.id, range.low, range.low, std::max(range.high, range.low + 1));
		slider->SetName(info.label);
		// Bound on the slider itself, so an id that the lake panel also uses, such as 1013, cannot
		// mix up the two.
		slider->Bind(wxEVT_SLIDER, &CLakePropsGeneral::OnSlider, this);
		grid->Add(slider, 1, wxEXPAND);
		m_sliders[info.slider] = slider;
	}
	m_ripples = new wxCheckBox(this, RipplesId, "Enable Water Ripples");
	m_random = new wxCheckBox(this, RandomRipplesId, "Enable Random Ripples");
	// The two check boxes carry their own text and share one row, so no caption is added for them.
	grid->Add(m_ripples);
	grid->Add(m_random);
	label("Start Color");
	m_bottomStart = new L_MFC_ColorStatic(this, BottomStartColorId);
	grid->Add(m_bottomStart);
	label("End Color");
	m_bottomEnd = new L_MFC_ColorStatic(this, BottomEndColorId);
	grid->Add(m_bottomEnd);
	grid->AddGrowableCol(1);
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(grid, 1, wxEXPAND);
	// Must run before FillFromLake, which writes to the fog swatches and the bump map text box
	// without testing for null.
	AddHiddenControls(column);
	SetSizer(column);

	m_name->Bind(wxEVT_KILL_FOCUS, &CLakePropsGeneral::OnNameKillFocus, this);
	// Button events travel up from the swatches to this page, where the id tells them apart. The
	// bump map button is bound the same way because its pointer is local to AddHiddenControls.
	Bind(wxEVT_BUTTON, &CLakePropsGeneral::OnColour, this, SurfaceColorId);
	Bind(wxEVT_BUTTON, &CLakePropsGeneral::OnColour, this, BottomStartColorId);
	Bind(wxEVT_BUTTON, &CLakePropsGeneral::OnColour, this, BottomEndColorId);
	Bind(wxEVT_BUTTON, &CLakePropsGeneral::OnColour, this, FogStartColorId);
	Bind(wxEVT_BUTTON, &CLakePropsGeneral::OnColour, this, FogEndColorId);
	Bind(wxEVT_BUTTON, &CLakePropsGeneral::OnBumpMapAnimation, this, BumpMapAnimationButtonId);
	choose->Bind(wxEVT_BUTTON, &CLakePropsGeneral::OnTextureAnimation, this);
	m_ripples->Bind(wxEVT_CHECKBOX, &CLakePropsGeneral::OnCheck, this);
	m_random->Bind(wxEVT_CHECKBOX, &CLakePropsGeneral::OnCheck, this);
	spin->Bind(wxEVT_SPIN_UP, &CLakePropsGeneral::OnScaleSpin, this);
	spin->Bind(wxEVT_SPIN_DOWN, &CLakePropsGeneral::OnScaleSpin, this);
	// Comes after all controls exist; until now the sliders stand at the low end of their ranges.
	FillFromLake();
}

void CLakePropsGeneral::AddHiddenControls(wxSizer* column)
{
	wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 8);
	std::vector<wxWindow*> hidden;
	// Puts a control in the grid and notes it for hiding in one step. Controls that sit in a
	// nested sizer are noted by hand below, since a sizer is not a window and cannot join the
	// list.
	const auto add = [&](wxWindow* control)
	{
		grid->Add(control, 1, wxEXPAND);
		hidden.push_back(control);
	};
	for (const SliderInfo& info : HiddenSliders)
	{
		add(new wxStaticText(this, wxID_ANY, info.label));
		const LakePropertiesModel::Range range = m_model.GetRange(info.slider);
		wxSlider* slider = new wxSlider(this, info.id, range.low, range.low, std::max(range.high, range.low + 1));
		slider->SetName(info.label);
		slider->Bind(wxEVT_SLIDER, &CLakePropsGeneral::OnSlider, this);
		add(slider);
		m_sliders[info.slider] = slider;
	}
	add(new wxStaticText(this, wxID_ANY, "Depth Fog Color"));
	wxBoxSizer* fog = new wxBoxSizer(wxHORIZONTAL);
	m_fogStart = new L_MFC_ColorStatic(this, FogStartColorId);
	m_fogEnd = new L_MFC_ColorStatic(this, FogEndColorId);
	fog->Add(m_fogStart);
	fog->Add(m_fogEnd);
	grid->Add(fog);
	hidden.push_back(m_fogStart);
	hidden.push_back(m_fogEnd);
	add(new wxStaticText(this, wxID_ANY, "Bumpmap UV Animation (High LOD only)"));
	wxBoxSizer* bump = new wxBoxSizer(wxHORIZONTAL);
	m_bumpAnimation = new wxTextCtrl(this, BumpMapAnimationId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
	wxButton* choose = new wxButton(this, BumpMapAnimationButtonId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
	bump->Add(m_bumpAnimation, 1);
	bump->Add(choose);
	grid->Add(bump, 1, wxEXPAND);
	hidden.push_back(m_bumpAnimation);
	hidden.push_back(choose);
	for (wxWindow* control : hidden)
	{
		// A hidden control takes no room in the sizer, and disabling it as well keeps it from
		// taking input.
		control->Hide();
		control->Disable();
	}
	column->Add(grid, 0, wxEXPAND);
}

void CLakePropsGeneral::FillFromLake()
{
	// The model is refreshed first because the scale factor and the sliders are read from it, not
	// from the lake.
	m_model.Fill();
	const CLake* lake = m_document.GetLakes().GetLake(m_lakeId);
	if (lake == nullptr)
		return;
	// ChangeValue sets the text without sending a text event, so filling the page does not look
	// like typing.
	m_name->ChangeValue(Narrow(lake->GetName()));
	m_surface->SetColour(ToColorRef(lake->Look().SurfaceColor));
	m_bottomStart->SetColour(ToColorRef(lake->GetBottomStartColor()));
	m_bottomEnd->SetColour(ToColorRef(lake->GetBottomEndColor()));
	m_fogStart->SetColour(ToColorRef(lake->GetFog().start));
	m_fogEnd->SetColour(ToColorRef(lake->GetFog().end));
	m_ripples->SetValue(lake->Look().RipplesEnabled != 0);
	m_random->SetValue(lake->GetRipples().randomRipples != 0);
	m_scale->ChangeValue(wxString::Format("%u", m_model.GetScaleFactor()));
	const int32_t animation = lake->GetSurfaceTextureAnimation();
	const auto& table = m_document.GetTables().GetTextureAnimations();
	// A negative number stands for no animation and is tested before the cast to unsigned. A
	// number with no row in the table also gives an empty box.
	m_animation->ChangeValue(animation >= 0 && table.Find(uint32_t(animation)) != nullptr ? Narrow(table.Find(uint32_t(animation))->rowName) : wxString());
	const int32_t bump = lake->GetBumpMapAnimation();
	const auto& uvas = m_document.GetTables().GetUVAnimations();
	m_bumpAnimation->ChangeValue(bump >= 0 && uvas.Find(uint32_t(bump)) != nullptr ? Narrow(uvas.Find(uint32_t(bump))->rowName) : wxString());
	ShowSliders();
}

void CLakePropsGeneral::ShowSliders()
{
	// Goes over every slider the model knows and skips those without a control. The range is set
	// before the value so that the value is placed within the new limits.
	for (int n = 0; n < LakePropertiesModel::SliderCount; ++n)
		if (m_sliders[n] != nullptr)
		{
			const LakePropertiesModel::Range range = m_model.GetRange(LakePropertiesModel::Slider(n));
			m_sliders[n]->SetRange(range.low, std::max(range.high, range.low + 1));
			m_sliders[n]->SetValue(m_model.GetSlider(LakePropertiesModel::Slider(n)));
		}
}

void CLakePropsGeneral::RepaintView()
{
	// The dialog is a top-level window itself, so a search from the page would stop there. Going
	// two parents up, past the sheet to the window that opened it, lets the search reach the main
	// frame.
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(GetParent()->GetParent()));
	if (frame != nullptr && frame->GetView() != nullptr)
		frame->GetView()->Refresh(false);
}

void CLakePropsGeneral::OnNameKillFocus(wxFocusEvent& event)
{
	// Lets the text control finish its own handling of the lost focus.
	event.Skip();
	// A name the model refuses brings the focus back with the whole text selected, ready to be
	// typed over.
	if (!m_model.CommitName(L_String(m_name->GetValue().utf8_str().data())))
	{
		m_name->SetFocus();
		m_name->SelectAll();
	}
}

void CLakePropsGeneral::OnSlider(wxCommandEvent& event)
{
	// Both tables are searched, and since their ids are all different just one entry can match.
	// The value is read from the control stored for that entry.
	const auto move = [&](const SliderInfo& info)
	{
		if (info.id == event.GetId())
			m_model.MoveSlider(info.slider, m_sliders[info.slider]->GetValue());
	};
	std::for_each(std::begin(VisibleSliders), std::end(VisibleSliders), move);
	std::for_each(std::begin(HiddenSliders), std::end(HiddenSliders), move);
	// All sliders are read back from the model, so any limit or value it adjusted after the move
	// shows at once.
	ShowSliders();
	RepaintView();
}

void CLakePropsGeneral::OnColour(wxCommandEvent& event)
{
	// The current colours supply the alpha that the swatches cannot hold, so without the lake
	// there is nothing to build from.
	const CLake* lake = m_document.GetLakes().GetLake(m_lakeId);
	if (lake == nullptr)
		return;
	switch (event.GetId())
	{
	case SurfaceColorId:
		m_model.SetSurfaceColor(FromColorRef(m_surface->GetColour(), lake->Look().SurfaceColor));
		break;
	case BottomStartColorId:
		m_model.SetBottomStartColor(FromColorRef(m_bottomStart->GetColour(), lake->GetBottomStartColor()));
		break;
	case FogStartColorId:
		// The fog colours are passed on with alpha 0; the fog's start and end alphas have sliders
		// of their own.
		m_model.SetFogStartColor(FromColorRef(m_fogStart->GetColour(), L_Color(0u)));
		break;
	case FogEndColorId:
		m_model.SetFogEndColor(FromColorRef(m_fogEnd->GetColour(), L_Color(0u)));
		break;
	// Five ids are bound to this handler and four have a case, which leaves the bottom's end
	// colour here.
	default:
		m_model.SetBottomEndColor(FromColorRef(m_bottomEnd->GetColour(), lake->GetBottomEndColor()));
		break;
	}
	RepaintView();
}

void CLakePropsGeneral::OnCheck(wxCommandEvent& event)
{
	if (event.GetId() == RipplesId)
		m_model.SetRipplesEnabled(event.IsChecked());
	else
		m_model.SetRandomRipples(event.IsChecked());
}

void CLakePropsGeneral::OnScaleSpin(wxSpinEvent& event)
{
	// The arrow up makes the factor larger.
	m_model.SpinScaleFactor(event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1);
	// The box is read-only, so the model's factor is the one source and is shown again after each
	// step.
	m_scale->ChangeValue(wxString::Format("%u", m_model.GetScaleFactor()));
}

void CLakePropsGeneral::OnTextureAnimation(wxCommandEvent&)
{
	COpenResourceDialog dialog(this);
	dialog.SetType(L_String("TextureAnimations"));
	if (!dialog.Run())
		return;
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(GetParent()->GetParent()));
	// The model also receives the frame's tick count, or 0 when the sheet was not opened from a
	// main frame.
	m_model.ChooseTextureAnimation(dialog.GetChosenRow(), frame != nullptr ? frame->GetTickCount() : 0);
	// Refilling the page shows the chosen row's name as the lake now has it.
	FillFromLake();
	RepaintView();
}

void CLakePropsGeneral::OnBumpMapAnimation(wxCommandEvent&)
{
	COpenResourceDialog dialog(this);
	dialog.SetType(L_String("UVAs"));
	if (!dialog.Run())
		return;
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(GetParent()->GetParent()));
	m_model.ChooseBumpMapAnimation(dialog.GetChosenRow(), frame != nullptr ? frame->GetTickCount() : 0);
	// Reads the name back through the UV animation table, which is separate from the one for
	// texture animations.
	FillFromLake();
	RepaintView();
}

CLakePropsSheet::CLakePropsSheet(wxWindow* parent, CWedDoc& document, uint32_t lakeId, LakePanelModel* panel)
	: wxDialog(parent, wxID_ANY, "Lake Properties", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY, "General Properties"), 0, wxALL, 6);
	// The page fills itself while it is constructed, so the dialog can be fitted to its final
	// contents below. As a child window it is destroyed with the sheet.
	m_page = new CLakePropsGeneral(this, document, lakeId, panel);
	column->Add(m_page, 1, wxEXPAND | wxALL, 6);
	// These standard buttons end the modal loop with wxID_OK or wxID_CANCEL, the result the caller
	// of ShowModal tests.
	column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
	SetSizerAndFit(column);
	Centre();
	Bind(wxEVT_MOVE, &CLakePropsSheet::OnMove, this);
}

void CLakePropsSheet::OnMove(wxMoveEvent& event)
{
	event.Skip();
	// The sheet starts one parent up, at the window that opened it, because it is a top-level
	// window and would find itself. Repainting on each move redraws the part of the view the
	// dialog has uncovered.
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(GetParent()));
	if (frame != nullptr && frame->GetView() != nullptr)
		frame->GetView()->Refresh(false);
}
