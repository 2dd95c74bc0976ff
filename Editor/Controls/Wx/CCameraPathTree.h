// The camera panel's tree of camera paths (under the root) and their nodes. A right click on a
// path or a node shows its popup menu, whose commands go on to the tree's parent as menu
// commands from the tree; a double click calls the owner back instead of opening the item.
#pragma once

#include <wx/treectrl.h>

#include <cstdint>
#include <functional>

class wxMenu;

// The popups' commands.
enum CameraPathCommand : int32_t
{
	CommandInsertNodeAtEnd = 32848,
	CommandInsertNodeAtFront = 32849,
	CommandPreviewPath = 32850,
	CommandDeletePath = 32851,
	CommandPathProperties = 32852,
	CommandInsertNodeAfter = 32853,
	CommandMoveNodeUp = 32854,
	CommandMoveNodeDown = 32855,
	CommandMoveNodeToCamera = 32856,
	CommandDeleteNode = 32857,
	CommandNodeProperties = 32858,
};

class CCameraPathTree : public wxTreeCtrl
{
public:
	static constexpr long DefaultStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE;

	CCameraPathTree(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
		long style = DefaultStyle);
	~CCameraPathTree() override;

	// Called with the item double-clicked; while set, a double click opens nothing.
	void SetDoubleClickCallback(std::function<void(const wxTreeItemId& item)> callback) { m_doubleClicked = std::move(callback); }
	// The popup a right click on item shows: the path menu, the node menu, or null (the root).
	wxMenu* PopupFor(const wxTreeItemId& item) const;
	// The item whose row holds point (client pixels, edges included); none below the last.
	wxTreeItemId RowAt(const wxPoint& point) const;

private:
	void OnRightDown(wxMouseEvent& event);
	void OnLeftDown(wxMouseEvent& event);
	void OnDoubleClick(wxMouseEvent& event);
	void OnCommand(wxCommandEvent& event);

	wxMenu* m_pathMenu; // "CAMERAPATHPOPUP"
	wxMenu* m_nodeMenu; // "CAMERAPATHNODEPOPUP"
	std::function<void(const wxTreeItemId& item)> m_doubleClicked;
};
