/*
 * Builds the lake panel and passes what the user does in it to LakePanelModel, then shows the
 * state the model ends up with. List positions, tool choice and slider values go into the model,
 * and the list, the visible settings and the texture name are read back from it. Handlers that
 * affect the scene finish by asking the main frame's view to repaint. The list box and the model's
 * lake list must keep the same order, since a lake is addressed by its position in both.
 */
#include "CEditLakeView.h"

#include "CLakePropsSheet.h"
#include "CLakeTool.h"
#include "CMainFrame.h"
#include "COpenResourceDialog.h"
#include "CRasterView.h"
#include "CSetWaterLevelDialog.h"
#include "CWedDoc.h"
#include "LakePropertiesModel.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
CFormView* MakeLakeView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	// The parent window owns the panel and destroys it, as wx does with child windows, so nothing
	// here deletes it.
	return new CEditLakeView(parent, document, hints);
}

wxString FromLString(const L_String& text)
{
	return wxString::FromUTF8(text.GetNarrow());
}
} // namespace

CEditLakeView::CEditLakeView(wxWindow* parent, CWedDoc& document, UpdateHints&)
	: CFormView(parent), m_document(document), m_model(&document)
{
	SetName("LakeView");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY, "Current Lakes"), 0, wxLEFT | wxTOP, 4);
	m_lakes = new wxListBox(this, LakeListId, wxDefaultPosition, wxSize(ListWidth, 140));
	m_lakes->SetName("CurrentLakes");
	column->Add(m_lakes, 0, wxEXPAND | wxALL, 4);
	column->Add(new wxStaticText(this, wxID_ANY, "Tool"), 0, wxLEFT | wxTOP, 4);
	m_tool = new wxChoice(this, ToolListId);
	m_tool->SetName("Tool");
	// The entries keep the order of ToolNames, because the position in the choice is what
	// OnToolChanged hands to the model as the tool.
	for (const char* name : LakePanelModel::ToolNames)
		m_tool->Append(name);
	column->Add(m_tool, 0, wxEXPAND | wxALL, 4);
	// Adds a caption and a slider from 0 to 100 to the column. The caption is returned through the
	// reference so that UpdateToolControls can hide it along with its slider.
	const auto slider = [&](int id, const char* label, wxStaticText*& caption)
	{
		caption = new wxStaticText(this, wxID_ANY, label);
		column->Add(caption, 0, wxLEFT | wxTOP, 4);
		wxSlider* made = new wxSlider(this, id, 0, 0, 100);
		made->SetName(label);
		made->SetPageSize(20);
		made->Bind(wxEVT_SLIDER, &CEditLakeView::OnSlider, this);
		column->Add(made, 0, wxEXPAND | wxALL, 2);
		return made;
	};
	m_maximumDepth = slider(MaximumDepthId, "Maximum Depth", m_maximumDepthLabel);
	m_useFixed = new wxCheckBox(this, UseFixedId, "Use Fixed Value");
	column->Add(m_useFixed, 0, wxALL, 4);
	m_fixedValue = slider(FixedValueId, "Fixed Translucency Value", m_fixedValueLabel);
	m_roughenRange = slider(RoughenRangeId, "Roughen Range", m_roughenRangeLabel);
	m_reset = new wxButton(this, ResetId, "Reset Water Translucency");
	column->Add(m_reset, 0, wxALL, 4);
	// The reflected texture's name and its choice exist but stay hidden and disabled.
	wxBoxSizer* sky = new wxBoxSizer(wxHORIZONTAL);
	m_skyTexture = new wxTextCtrl(this, SkyTextureId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
	m_skyTexture->SetName("CubemapSkyTexture");
	sky->Add(m_skyTexture, 1);
	m_skyTextureButton = new wxButton(this, SkyTextureButtonId, "Cubemap (Sky) Texture");
	sky->Add(m_skyTextureButton);
	column->Add(sky, 0, wxEXPAND | wxALL, 4);
	// The casts give both entries one type, without which the braced list could not be deduced.
	for (wxWindow* hidden : {static_cast<wxWindow*>(m_skyTexture), static_cast<wxWindow*>(m_skyTextureButton)})
	{
		hidden->Hide();
		hidden->Disable();
	}
	SetSizer(column);

	m_lakes->Bind(wxEVT_LISTBOX, &CEditLakeView::OnLakeSelected, this);
	m_lakes->Bind(wxEVT_LISTBOX_DCLICK, &CEditLakeView::OnLakeDoubleClicked, this);
	m_lakes->Bind(wxEVT_CONTEXT_MENU, &CEditLakeView::OnContextMenu, this);
	m_tool->Bind(wxEVT_CHOICE, &CEditLakeView::OnToolChanged, this);
	m_useFixed->Bind(wxEVT_CHECKBOX, &CEditLakeView::OnUseFixedValue, this);
	m_reset->Bind(wxEVT_BUTTON, &CEditLakeView::OnReset, this);
	m_skyTextureButton->Bind(wxEVT_BUTTON, &CEditLakeView::OnSkyTexture, this);
	// The popup menu is opened by this window, so its commands arrive here and not at the list
	// box.
	Bind(wxEVT_MENU, &CEditLakeView::OnMenu, this);

	// The model is set up before any control reads from it. Setting the controls from code sends
	// no command events, so these values do not come back through the handlers.
	m_model.InitialUpdate();
	FillLakeList();
	m_tool->SetSelection(m_model.GetTool());
	m_useFixed->SetValue(m_model.IsUsingFixedValue());
	m_fixedValue->SetValue(m_model.GetFixedValueSlider());
	m_maximumDepth->SetValue(m_model.GetMaximumDepthSlider());
	m_roughenRange->SetValue(m_model.GetRoughenRangeSlider());
	m_skyTexture->ChangeValue(FromLString(m_model.GetSkyTextureName()));
	// Comes last, as it shows or hides controls that must all exist by now and lays the panel out
	// again.
	UpdateToolControls();
}

void CEditLakeView::OnSkyTexture(wxCommandEvent&)
{
	COpenResourceDialog dialog(this);
	dialog.SetType(L_String("Textures"));
	// Cancelling leaves both the model and the shown name as they were.
	if (!dialog.Run())
		return;
	m_model.ChooseSkyTexture(dialog.GetChosenRow());
	m_skyTexture->ChangeValue(FromLString(m_model.GetSkyTextureName()));
	RepaintView();
}

void CEditLakeView::OnUpdate(HintReceiver*, uint32_t, int32_t code)
{
	// The model decides whether a hint concerns the lakes; for other codes the list keeps its
	// contents.
	if (!m_model.OnUpdate(code))
		return;
	FillLakeList();
	RepaintView();
}

void CEditLakeView::FillLakeList()
{
	// Clearing also drops the list box's selection, so it is set again from the model. A negative
	// selection means no lake is chosen and leaves the list without a highlight.
	m_lakes->Clear();
	for (const LakePanelModel::Entry& entry : m_model.GetLakes())
		m_lakes->Append(FromLString(entry.name));
	if (m_model.GetSelection() >= 0)
		m_lakes->SetSelection(m_model.GetSelection());
}

void CEditLakeView::UpdateToolControls()
{
	const LakePanelModel::ToolControls shown = m_model.GetToolControls();
	m_maximumDepth->Show(shown.maximumDepth);
	m_maximumDepthLabel->Show(shown.maximumDepth);
	m_useFixed->Show(shown.useFixedValue);
	m_fixedValue->Show(shown.fixedValue);
	m_fixedValueLabel->Show(shown.fixedValue);
	// The fixed value can be visible yet greyed out, so showing and enabling are set separately.
	m_fixedValue->Enable(shown.fixedValueEnabled);
	m_fixedValueLabel->Enable(shown.fixedValueEnabled);
	m_roughenRange->Show(shown.roughenRange);
	m_roughenRangeLabel->Show(shown.roughenRange);
	m_reset->Show(shown.resetTranslucency);
	// Showing and hiding change the space the controls need, so the layout is redone after the
	// last of them.
	Refit();
}

void CEditLakeView::RepaintView()
{
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	// The cast gives null when the panel does not sit in a CMainFrame, and then there is nothing
	// to repaint. Refresh(false) queues a paint without erasing the background first.
	if (frame != nullptr && frame->GetView() != nullptr)
		frame->GetView()->Refresh(false);
}

void CEditLakeView::OnLakeSelected(wxCommandEvent&)
{
	m_model.Select(m_lakes->GetSelection());
	RepaintView();
}

void CEditLakeView::OnLakeDoubleClicked(wxCommandEvent&)
{
	// MoveCameraToLake is given only the camera, so the lake has to be selected first.
	m_model.Select(m_lakes->GetSelection());
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	if (frame != nullptr && frame->GetView() != nullptr && m_model.MoveCameraToLake(frame->GetView()->GetCore().GetCamera()))
		RepaintView();
}

void CEditLakeView::OnToolChanged(wxCommandEvent&)
{
	m_model.ChooseTool(m_tool->GetSelection());
	UpdateToolControls();
}

void CEditLakeView::OnUseFixedValue(wxCommandEvent& event)
{
	m_model.SetUsingFixedValue(event.IsChecked());
	UpdateToolControls();
}

void CEditLakeView::OnSlider(wxCommandEvent& event)
{
	// The last branch takes every other id, so a further slider bound to this handler needs a
	// branch of its own.
	if (event.GetId() == MaximumDepthId)
		m_model.MoveMaximumDepthSlider(m_maximumDepth->GetValue());
	else if (event.GetId() == FixedValueId)
		m_model.MoveFixedValueSlider(m_fixedValue->GetValue());
	else
		m_model.MoveRoughenRangeSlider(m_roughenRange->GetValue());
}

void CEditLakeView::OnReset(wxCommandEvent&)
{
	// Each UTF-16 unit becomes one wchar_t, which is exact for characters that take a single unit.
	const std::u16string question(ResetWaterTranslucencyQuestion);
	const int answer = wxMessageBox(wxString(std::wstring(question.begin(), question.end())), "TovaraEditor", wxYES_NO | wxICON_QUESTION, this);
	if (answer != wxYES)
		return;
	m_model.ResetWaterTranslucency();
	RepaintView();
}

void CEditLakeView::OnContextMenu(wxContextMenuEvent& event)
{
	// The event carries screen coordinates: HitTest wants them relative to the list box, PopupMenu
	// further down relative to this panel.
	const wxPoint point = m_lakes->ScreenToClient(event.GetPosition());
	if (!m_model.ContextMenuAt(m_lakes->HitTest(point)))
		return;
	// The model has taken the lake under the pointer as its selection; the list box follows so
	// that the menu visibly acts on that lake.
	m_lakes->SetSelection(m_model.GetSelection());
	RepaintView();
	wxMenu menu;
	menu.Append(CopyDataId, "&Copy Data");
	menu.Append(PasteDataId, "&Paste Data");
	menu.Append(PasteToAllId, "Paste Data To All");
	menu.AppendSeparator();
	menu.Append(ColorBottomId, "Color Lake Bottom");
	menu.Append(WaterLevelId, "Set Water Plane Height...");
	menu.AppendSeparator();
	menu.Append(PropertiesId, "P&roperties");
	// PopupMenu returns only once the menu is dismissed, so a menu on the stack lives long enough.
	PopupMenu(&menu, ScreenToClient(event.GetPosition()));
}

void CEditLakeView::OnMenu(wxCommandEvent& event)
{
	RunCommand(event.GetId());
}

void CEditLakeView::RunCommand(int id)
{
	switch (id)
	{
	case CopyDataId:
		m_model.CopyData();
		break;
	case PasteDataId:
		m_model.PasteData();
		break;
	case PasteToAllId:
		m_model.PasteDataToAll();
		break;
	case ColorBottomId:
		m_model.ColorLakeBottom();
		break;
	case WaterLevelId:
		OnSetWaterPlaneHeight();
		break;
	case PropertiesId:
		OnProperties();
		break;
	default:
		// An unknown id skips the repaint that follows each known command.
		return;
	}
	RepaintView();
}

void CEditLakeView::OnProperties()
{
	// Kept for the whole call, so that the same row can be selected again after the list is
	// refilled.
	const int32_t position = m_model.GetSelection();
	if (!m_model.BeginProperties())
		return;
	// A position of -1 would turn into a huge index here, so the lookup waits until
	// BeginProperties has accepted.
	const uint32_t id = m_model.GetLakes()[size_t(position)].id;
	bool ok = false;
	{
		// The inner block destroys the sheet and its controls before EndProperties learns whether
		// the user pressed OK.
		CLakePropsSheet sheet(this, m_document, id, &m_model);
		sheet.SetName("LakeProperties");
		ok = sheet.ShowModal() == wxID_OK;
	}
	m_model.EndProperties(ok);
	// The name may have been edited in the sheet, so the rows are rebuilt before the selection is
	// restored.
	FillLakeList();
	m_model.Select(position);
	m_lakes->SetSelection(position);
}

void CEditLakeView::OnSetWaterPlaneHeight()
{
	if (m_model.GetSelection() < 0)
		return;
	CSetWaterLevelDialog dialog(this, m_model.GetChosenLevel());
	if (dialog.ShowModal() == wxID_OK)
		m_model.SetWaterLevel(dialog.GetLevel());
}

void RegisterLakeTools()
{
	// The tool and its panel are registered separately; CommandModeLakes is the mode under which
	// the panel's factory is filed.
	RegisterLakeTool();
	RegisterToolPanel(CommandModeLakes, &MakeLakeView);
}
