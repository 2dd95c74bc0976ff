/*
 * Runs the two-page tileset wizard and then applies its result to the document. Both pages work on
 * the one model owned by the wizard, and each page change refreshes the page being entered. Run
 * copies the target and mapping out, so the switch itself happens after the wizard is gone.
 */
#include "CSwitchTilesetsPropertySheet.h"

#include "CSwitchTilesetPage1.h"
#include "CSwitchTilesetPage2.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "DocumentStrings.h"
#include "EditableTerrain.h"
#include "MessagePresenter.h"

#include <wx/sizer.h>
#include <wx/utils.h>

CSwitchTilesetsPropertySheet::CSwitchTilesetsPropertySheet(wxWindow* parent, CWedDoc& document)
	: wxWizard(parent, wxID_ANY, "Switch Tileset Wizard"), m_document(document), m_model(document)
{
	SetName("SwitchTilesetWizard");
	m_page1 = new CSwitchTilesetPage1(this, m_model);
	m_page2 = new CSwitchTilesetPage2(this, m_model);
	// Links the pages both ways, so Back works as well as Next.
	wxWizardPageSimple::Chain(m_page1, m_page2);
	// Adding the pages to this sizer lets the wizard size itself to fit the larger of them.
	GetPageAreaSizer()->Add(m_page1);
	GetPageAreaSizer()->Add(m_page2);
	Bind(wxEVT_WIZARD_PAGE_CHANGED, &CSwitchTilesetsPropertySheet::OnPageChanged, this);
	Bind(wxEVT_MOVE, &CSwitchTilesetsPropertySheet::OnMoved, this);
}

bool CSwitchTilesetsPropertySheet::Run(L_String& targetName, TilesetMapping& mapping)
{
	CentreOnParent();
	// The model's Finish is reached only if the wizard was not cancelled, and targetName is
	// written only when both succeed.
	if (!RunWizard(m_page1) || !m_model.Finish(mapping))
		return false;
	targetName = m_model.GetTargetName();
	return true;
}

void CSwitchTilesetsPropertySheet::OnPageChanged(wxWizardEvent& event)
{
	// The event comes after the new page is up, including the first one, so each page sets its own
	// button state on entry.
	if (event.GetPage() == m_page2)
		m_page2->Shown();
	else
		m_page1->SetWizardButtons();
	event.Skip();
}

void CSwitchTilesetsPropertySheet::OnMoved(wxMoveEvent& event)
{
	// The view under the wizard is drawn again where the wizard was.
	if (DocumentObserver* observer = m_document.GetObserver())
		observer->InvalidateView();
	event.Skip();
}

void RunSwitchTilesetsWizard(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	// Without an editable terrain the wizard does not open at all.
	if (EditableTerrain(&document) == nullptr)
		return;
	L_String target;
	TilesetMapping mapping;
	{
		// The inner scope destroys the wizard before the switch begins; target and mapping are
		// declared outside it so that they outlive it.
		CSwitchTilesetsPropertySheet sheet(parent, document);
		if (!sheet.Run(target, mapping))
			return;
	}
	wxBusyCursor wait;
	if (!SwitchTilesets(document, target, mapping, &hints))
	{
		L_String message(GetDocumentString(StringFailedToLoadTileSet));
		message.Append(target);
		PresentMessage(message.GetText(), EditorMessageCaption, MB_OK);
	}
}
