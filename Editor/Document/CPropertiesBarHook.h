// What picking asks of the shell's Properties bar. The shell fills it; without one picking
// asks nothing.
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

protected:
	~CPropertiesBarHook() = default;
};
