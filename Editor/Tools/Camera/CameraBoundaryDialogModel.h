// What the "Camera and Passability Boundaries" dialog shows and does, without a window: the
// boundary sets (the list and "Active Boundary:" carry each set's id), Add, Rename and Delete
// with their refusals, the current set's four camera margins and the world's four passability
// margins with their up-downs. Every change marks the document modified and asks the 3D view to
// draw again (hint 63 of family 9); nothing here goes into the history.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class CCameraBoundarySet;
class CWedDoc;
class UpdateHints;

class CameraBoundaryDialogModel
{
public:
	static constexpr const char* ErrorCaption = "TovaraEditor Error";
	static constexpr const char* NameInUseMessage = "Scriptname already exists, please try another.";
	static constexpr const char* ReservedNameMessage = "Invalid boundary set name, please try another.";
	static constexpr uint32_t HintFamilyView = 9;
	static constexpr int32_t HintBoundariesChanged = 63;

	// The eight margins in the dialog's order.
	enum Margin : uint32_t
	{
		CameraLeft,
		CameraRight,
		CameraTop,
		CameraBottom,
		PassabilityLeft,
		PassabilityRight,
		PassabilityTop,
		PassabilityBottom,
		MarginCount
	};

	struct Entry
	{
		L_String name;
		uint32_t id;
	};

	CameraBoundaryDialogModel(CWedDoc* document, UpdateHints* hints) : m_document(document), m_hints(hints) {}

	// The dialog opens: the active set becomes current and is shown. False without a document
	// or a world: the set controls stay disabled and nothing is shown.
	bool Open();
	bool IsOpen() const { return m_open; }

	// The sets in the manager's order; the widgets sort them by name.
	const std::vector<Entry>& GetSets() const { return m_sets; }
	uint32_t GetCurrentId() const;
	uint32_t GetActiveId() const;
	bool IsAddEnabled() const { return m_open && !m_nameText.IsEmpty(); }
	bool IsRenameEnabled() const;
	bool IsDeleteEnabled() const;

	// A margin's edit text (5 decimals), its up-down's position and the highest position the
	// up-down takes: half the cells across for Left and Right, half the cells down for Top and
	// Bottom.
	L_String GetMarginText(Margin margin) const;
	int32_t GetPosition(Margin margin) const;
	int32_t GetLimit(Margin margin) const;

	// The name edit's text changed.
	void SetNameText(const L_String& text) { m_nameText = text; }
	const L_String& GetNameText() const { return m_nameText; }
	// Add and Rename with the name edit's text: null on success (the edit is emptied), else
	// the message to show under ErrorCaption, with nothing changed.
	const char* Add();
	const char* Rename();
	// Delete the current set; nothing for the default set.
	void Delete();
	// The list's selection: the set of that id becomes current.
	void SelectSet(uint32_t id);
	// "Active Boundary:": the set of that id becomes active.
	void ChooseActive(uint32_t id);
	// An up-down moved to value (its position plus the change): a value below 0 or above the
	// limit changes nothing (false).
	bool MoveUpDown(Margin margin, int32_t value);

private:
	const char* RefuseName(const L_String& name) const;
	void RefillSets();
	void Changed();
	CCameraBoundarySet* Current() const;

	CWedDoc* m_document;
	UpdateHints* m_hints;
	bool m_open = false;
	std::vector<Entry> m_sets;
	L_String m_nameText;
};
