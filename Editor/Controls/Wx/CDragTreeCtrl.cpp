/*
 * Turns mouse events into calls on the drag model and shows the drag on screen. A press gives the
 * model its time, the toolkit's begin-drag event asks it to start, motion offers it the hovered
 * item, and the release drops. The picture, the mouse capture and the highlight belong to this
 * control and end with the drag, whether it is dropped or abandoned.
 */
#include "CDragTreeCtrl.h"

#include "PlatformTime.h"
#include "TreeClicks.h"

#include <wx/dcmemory.h>
#include <wx/generic/dragimgg.h>

namespace
{
// Where the cursor holds the dragged item's picture.
const wxPoint DragHotSpot(15, 15);
}

CDragTreeCtrl::CDragTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
	: wxTreeCtrl(parent, id, position, size, style), m_access(*this, false), m_model(m_access),
	  m_clock([]
		  { return uint32_t(MonotonicMilliseconds()); })
{
	Bind(wxEVT_LEFT_DOWN, &CDragTreeCtrl::OnLeftDown, this);
	Bind(wxEVT_LEFT_DCLICK, &CDragTreeCtrl::OnSelectingPress, this);
	Bind(wxEVT_RIGHT_DOWN, &CDragTreeCtrl::OnSelectingPress, this);
	Bind(wxEVT_TREE_BEGIN_DRAG, &CDragTreeCtrl::OnBeginDrag, this);
	Bind(wxEVT_MOTION, &CDragTreeCtrl::OnMotion, this);
	Bind(wxEVT_LEFT_UP, &CDragTreeCtrl::OnLeftUp, this);
	Bind(wxEVT_MOUSE_CAPTURE_LOST, &CDragTreeCtrl::OnCaptureLost, this);
}

CDragTreeCtrl::~CDragTreeCtrl()
{
	// The picture and the capture must not outlive the window they refer to.
	EndDragImage();
	if (HasCapture())
		ReleaseMouse();
}

void CDragTreeCtrl::OnLeftDown(wxMouseEvent& event)
{
	// The press is timed before the selection changes, so the time spent on selecting is not left
	// out of the drag's delay.
	m_model.Pressed(m_clock());
	OnSelectingPress(event);
}

void CDragTreeCtrl::OnSelectingPress(wxMouseEvent& event)
{
	SelectItemUnderPress(*this, event.GetPosition());
	event.Skip();
}

void CDragTreeCtrl::OnBeginDrag(wxTreeEvent& event)
{
	// The toolkit's own drag stays off (the event is not allowed); this one is the model's.
	if (!m_model.BeginDrag(ItemOf(event.GetItem()), m_clock()))
		return;
	wxTreeItemId dragged = event.GetItem();
	m_dragImage = std::make_unique<wxGenericDragImage>(*this, dragged);
	if (!m_dragImage->BeginDrag(DragHotSpot, this))
	{
		m_dragImage.reset();
		// The model has already accepted the drag, so it must be told that no picture could be
		// started.
		m_model.AbandonDrag();
		return;
	}
	m_dragImage->Move(event.GetPoint());
	m_dragImage->Show();
	// With the capture, motion and the button's release still arrive when the pointer leaves the
	// tree.
	if (!HasCapture())
		CaptureMouse();
}

void CDragTreeCtrl::OnMotion(wxMouseEvent& event)
{
	if (!m_model.IsDragging())
	{
		event.Skip();
		return;
	}
	if (m_dragImage != nullptr)
		m_dragImage->Move(event.GetPosition());
	int flags = 0;
	const wxTreeItemId hovered = HitTest(event.GetPosition(), flags);
	const TreeItem item = hovered.IsOk() ? ItemOf(hovered) : nullptr;
	// Hover is asked only when the item differs from the current target, so small moves within one
	// row cause no repainting.
	if (item != m_model.GetDropTarget() && m_model.Hover(item))
	{
		// The picture is hidden while the highlight changes, so that the tree is not repainted
		// underneath it.
		if (m_dragImage != nullptr)
			m_dragImage->Hide();
		ShowDropTarget(m_model.GetDropTarget());
		if (m_dragImage != nullptr)
			m_dragImage->Show();
	}
}

void CDragTreeCtrl::ShowDropTarget(TreeItem target)
{
	// The highlight marks the branch the item would go into.
	if (m_highlighted != nullptr)
		SetItemDropHighlight(IdOf(m_highlighted), false);
	m_highlighted = target;
	if (target != nullptr)
		SetItemDropHighlight(IdOf(target), true);
	// Paints at once, before the caller shows the picture again.
	Update();
}

void CDragTreeCtrl::EndDragImage()
{
	if (m_dragImage == nullptr)
		return;
	m_dragImage->Hide();
	m_dragImage->EndDrag();
	m_dragImage.reset();
}

void CDragTreeCtrl::OnLeftUp(wxMouseEvent& event)
{
	event.Skip();
	if (!m_model.IsDragging())
		return;
	EndDragImage();
	if (HasCapture())
		ReleaseMouse();
	// The highlight goes before the drop, because a move can delete items and leave the remembered
	// handle stale.
	ShowDropTarget(nullptr);
	m_model.Drop();
}

void CDragTreeCtrl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
	// The capture is already gone here, so it is not released; the drag ends without a drop.
	EndDragImage();
	ShowDropTarget(nullptr);
	m_model.AbandonDrag();
}
