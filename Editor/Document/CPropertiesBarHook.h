// What the document's lists and the tools ask of the shell's Properties bar: whatever changes a
// selection, or the values its page shows, tells it. The shell fills it; without one nothing is
// asked.
#pragma once

#include "L_PointerList.h"

#include <cstdint>

// The tool whose list hands a selection to the bar: each list holds items of its own class.
enum class SelectionOwner : uint8_t
{
	Objects,
	Markers,
	Sounds,
	Lights,
	CameraPoints
};

class CPropertiesBarHook
{
public:
	virtual void EndInPlaceEdit() = 0; // before a pick changes the selection
	virtual void ShowSelection(const L_PointerList& selection, SelectionOwner owner) = 0;
	// A tool mode without a page is in force: nothing shown, nothing to type into.
	virtual void ClearPage() = 0;

protected:
	~CPropertiesBarHook() = default;
};
