// The passability tool of the 3D view in the place sub-mode: the press paints the stroke's
// first dab, every move with the left button held paints one more into the same entry, and the
// button coming up (over the ground or not) computes the layers again from the painted masks.
#pragma once

#include "ViewTool.h"

#include <cstdint>

class CPassabilityTool final : public ViewTool
{
public:
	explicit CPassabilityTool(ViewToolContext& context) : m_context(context) {}

	void Press(const ToolInput& input) override;
	void Move(const ToolInput& input) override;
	void EndDrag() override;

private:
	ViewToolContext& m_context;
	bool m_stroking = false;
};

// Registers the tool for the passability mode's place sub-mode.
void RegisterPassabilityTool();
