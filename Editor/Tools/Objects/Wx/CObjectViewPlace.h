// The object tool's panel in the frame's left column (F4), titled "Placeable Objects Panel": the
// tree of types to place ("Available objects"), the tree of placed items ("Used objects", kept
// in step with the 3D view's selection), the placement options, the three-state lock box,
// "Identify locked items", the translation, rotation and scaling choices and "Join Object". What
// the controls decide is ObjectPanelModel's; the panel shows the document after every hint and
// on idle, so keys in the 3D view (Alt+X, "[" and "]") show here too.
#pragma once

#include "CFormView.h"
#include "ObjectPanelModel.h"
#include "UpdateHints.h"

#include <wx/treectrl.h>

#include <cstdint>

class CWedDoc;
class L_MFC_MultiTreeCtrl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSpinButton;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

class CPreviewWindow;

class CObjectViewPlace final : public CFormView, public HintReceiver
{
public:
	static constexpr int AvailableTreeId = 1472;
	static constexpr int UsedTreeId = 1471;
	static constexpr int RandomRotationId = 1477;
	static constexpr int RandomScaleId = 1478;
	static constexpr int RandomVariantId = 1260;
	static constexpr int VariantLabelId = 1515;
	static constexpr int VariantEditId = 1479;
	static constexpr int VariantSpinId = 1480;
	static constexpr int IgnoreBoxesId = 1739;
	static constexpr int LockId = 1800;
	static constexpr int IdentifyLockedId = 1792;
	static constexpr int TranslationId = 1485;
	static constexpr int RotationId = 1494;
	static constexpr int ScalingId = 1500;
	static constexpr int JoinId = 1729;

	CObjectViewPlace(wxWindow* parent, CWedDoc& document, UpdateHints& hints);
	~CObjectViewPlace() override;

	// HintReceiver: items placed, deleted, restored or renamed, the selection, the variant, the
	// locked items' marking and the sub-mode.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	ObjectPanelModel& GetModel() { return m_model; }
	// "Used objects" filled again from the document, the selected items selected.
	void RebuildUsedTree();

private:
	void FillAvailableTree();
	// A placed item's row added under its kind's node, which is expanded and counts it; the row
	// alone selected and scrolled into view.
	void ShowPlacedItem(const ObjectPanelModel::PlacedRow& placed);
	void EnableOptions();
	void ShowSelectionState(); // the tree's selection, "Join Object", the combos
	void ShowSelectionOptions(); // "Join Object" and the combos only
	void ShowDocumentState(); // the boxes and the variant
	void OnTypeChosen(wxTreeEvent& event);
	void OnUsedActivated(wxTreeEvent& event);
	void OnUsedKey(wxTreeEvent& event);
	void OnVariantSpin(wxSpinEvent& event);
	void OnRandomRotation(wxCommandEvent& event);
	void OnRandomScale(wxCommandEvent& event);
	void OnRandomVariant(wxCommandEvent& event);
	void OnIgnoreBoxes(wxCommandEvent& event);
	void OnLock(wxCommandEvent& event);
	void OnIdentifyLocked(wxCommandEvent& event);
	void OnChoice(wxCommandEvent& event);
	void OnJoin(wxCommandEvent& event);
	void OnMouseMove(wxMouseEvent& event);
	void OnIdle(wxIdleEvent& event);
	void RepaintView();
	// The frame's preview window: set up for objects, and zoomed to the chosen type.
	CPreviewWindow* PreviewWindow() const;
	void SetUpPreview();
	void ZoomPreview();

	ObjectPanelModel m_model;
	CWedDoc& m_document;
	UpdateHints& m_hints;
	wxTreeCtrl* m_available = nullptr;
	L_MFC_MultiTreeCtrl* m_used = nullptr;
	wxCheckBox* m_randomRotation = nullptr;
	wxCheckBox* m_randomScale = nullptr;
	wxCheckBox* m_randomVariant = nullptr;
	wxStaticText* m_variantLabel = nullptr;
	wxTextCtrl* m_variant = nullptr;
	wxSpinButton* m_variantSpin = nullptr;
	wxCheckBox* m_ignoreBoxes = nullptr;
	wxCheckBox* m_lock = nullptr;
	wxCheckBox* m_identifyLocked = nullptr;
	wxChoice* m_translation = nullptr;
	wxChoice* m_rotation = nullptr;
	wxChoice* m_scaling = nullptr;
	wxButton* m_join = nullptr;
	ObjectPanelModel::LockState m_lockShown = ObjectPanelModel::Unlocked;
	bool m_filling = false; // the trees are being filled: their selection events are ours
	bool m_previewSetUp = false; // the frame's preview window has the panel's caption and ranges
};

// Registers the object tool with the view and its panel and the Join Object dialog with the
// frame.
void RegisterObjectTools();
