/*
 * Shows camera paths and their nodes in a tree with a popup menu for each of the two levels. A
 * right click selects the row under the pointer and opens the menu that PopupFor picks by depth;
 * the chosen command comes back to OnCommand, which sends it on to the parent window. The menus
 * are built once in the constructor and reused until the destructor.
 */
#include "CCameraPathTree.h"

#include "TreeClicks.h"
#include "WxCommandIds.h"

#include <wx/menu.h>

namespace
{
struct PopupEntry
{
	int32_t command; // 0 for a separator
	const char* text;
};

const PopupEntry PathPopup[] = {
	{CommandInsertNodeAtEnd, "Insert Node At &End"},
	{CommandInsertNodeAtFront, "Insert Node At &Front"},
	{CommandPreviewPath, "&Preview Path"},
	{CommandDeletePath, "&Delete Path"},
	{0, ""},
	{CommandPathProperties, "Properties"},
};

const PopupEntry NodePopup[] = {
	{CommandInsertNodeAfter, "Insert Node After"},
	{CommandMoveNodeUp, "Move Up"},
	{CommandMoveNodeDown, "Move Down"},
	{CommandMoveNodeToCamera, "Move Node To Camera"},
	{CommandDeleteNode, "Delete Node"},
	{0, ""},
	{CommandNodeProperties, "Properties"},
};

// The array's length is deduced from the argument, so a table can grow without a count to update.
// The caller owns the menu returned.
template <size_t Count>
wxMenu* MakePopup(const PopupEntry (&entries)[Count])
{
	wxMenu* menu = new wxMenu;
	for (const PopupEntry& entry : entries)
	{
		if (entry.command == 0)
			menu->AppendSeparator();
		else
			menu->Append(WxIdOfCommand(entry.command), wxString::FromUTF8(entry.text));
	}
	return menu;
}
}

CCameraPathTree::CCameraPathTree(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
	: wxTreeCtrl(parent, id, position, size, style), m_pathMenu(MakePopup(PathPopup)), m_nodeMenu(MakePopup(NodePopup))
{
	Bind(wxEVT_RIGHT_DOWN, &CCameraPathTree::OnRightDown, this);
	Bind(wxEVT_LEFT_DOWN, &CCameraPathTree::OnLeftDown, this);
	Bind(wxEVT_LEFT_DCLICK, &CCameraPathTree::OnDoubleClick, this);
	// One binding covers a range of ids: a popup command outside these two ends would not reach
	// OnCommand.
	Bind(wxEVT_MENU, &CCameraPathTree::OnCommand, this, WxIdOfCommand(CommandInsertNodeAtEnd), WxIdOfCommand(CommandNodeProperties));
}

CCameraPathTree::~CCameraPathTree()
{
	m_doubleClicked = nullptr;
	// The menus are attached to no menu bar, so the tree has to delete them itself.
	delete m_pathMenu;
	delete m_nodeMenu;
}

wxTreeItemId CCameraPathTree::RowAt(const wxPoint& point) const
{
	// Rows of the items shown, whole width; the first whose row holds the point.
	const int width = GetClientSize().x;
	for (wxTreeItemId item = GetFirstVisibleItem(); item.IsOk(); item = GetNextVisible(item))
	{
		wxRect row;
		if (!GetBoundingRect(item, row))
			continue;
		// Both edges count, so a point on the border of two touching rows goes to the upper one:
		// with rows 0 to 20 and 20 to 40, y = 20 gives the first.
		if (point.x >= 0 && point.x <= width && point.y >= row.y && point.y <= row.y + row.height)
			return item;
	}
	return wxTreeItemId();
}

wxMenu* CCameraPathTree::PopupFor(const wxTreeItemId& item) const
{
	const wxTreeItemId root = GetRootItem();
	if (!item.IsOk() || item == root)
		return nullptr;
	// Depth decides: a child of the root is a path, anything deeper gets the node menu.
	return GetItemParent(item) == root ? m_pathMenu : m_nodeMenu;
}

void CCameraPathTree::OnRightDown(wxMouseEvent& event)
{
	const wxTreeItemId hit = RowAt(event.GetPosition());
	if (hit.IsOk())
		SelectItem(hit);
	if (!hit.IsOk())
		return;
	// The selection is asked for again instead of using the hit, so the menu fits the item that is
	// really selected even if the change was refused.
	if (wxMenu* popup = PopupFor(GetSelection()))
	{
		PopupMenu(popup, event.GetPosition());
		Refresh();
	}
}

void CCameraPathTree::OnLeftDown(wxMouseEvent& event)
{
	SelectItemUnderPress(*this, event.GetPosition());
	// Skipping lets the tree's own handling of the press run as well.
	event.Skip();
}

void CCameraPathTree::OnDoubleClick(wxMouseEvent& event)
{
	const wxTreeItemId hit = RowAt(event.GetPosition());
	if (!hit.IsOk())
		return;
	SelectItem(hit);
	if (m_doubleClicked)
		m_doubleClicked(GetSelection());
	else
		event.Skip();
}

void CCameraPathTree::OnCommand(wxCommandEvent& event)
{
	// The panel that owns the tree decides what each command does.
	wxWindow* parent = GetParent();
	if (parent == nullptr)
		return;
	// A fresh event keeps the command's id but names the tree as its source, so the parent can
	// tell where it came from.
	wxCommandEvent forwarded(wxEVT_MENU, event.GetId());
	forwarded.SetEventObject(this);
	parent->GetEventHandler()->ProcessEvent(forwarded);
}
