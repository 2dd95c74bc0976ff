// What picking asks of the shell's Properties bar. The shell fills it; without one picking
// asks nothing.
#pragma once

#include "L_PointerList.h"

class CPropertiesBarHook
{
public:
	virtual void EndInPlaceEdit() = 0; // before a pick changes the selection
	virtual void ShowSelection(const L_PointerList& selection) = 0;

protected:
	~CPropertiesBarHook() = default;
};
