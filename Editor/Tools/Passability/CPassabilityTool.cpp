/*
 * Translates mouse input into the start, continuation and end of a passability stroke on the
 * document. m_stroking ties the three together: Press sets it, Move paints only while it is set,
 * and EndDrag clears it.
 */
#include "CPassabilityTool.h"

#include "CWedDoc.h"
#include "PassabilityStrokes.h"
#include "ShellCommands.h"

#include <memory>

namespace
{
std::unique_ptr<ViewTool> MakePassabilityTool(ViewToolContext& context)
{
	return std::make_unique<CPassabilityTool>(context);
}
} // namespace

void CPassabilityTool::Press(const ToolInput& input)
{
	m_stroking = true;
	PassabilityStrokeStart(m_context.document, input.ctrl);
}

void CPassabilityTool::EndDrag()
{
	// A release that follows no press of this tool must not end a stroke.
	if (!m_stroking)
		return;
	m_stroking = false;
	PassabilityStrokeEnd(m_context.document);
}

void CPassabilityTool::Move(const ToolInput& input)
{
	// The press's own tick already painted where the cursor is.
	if (m_stroking && input.left && input.leftBefore)
		PassabilityStrokeContinue(m_context.document, input.ctrl);
}

void RegisterPassabilityTool()
{
	RegisterViewTool(ModePassability, CWedDoc::SubModePlace, &MakePassabilityTool);
}
