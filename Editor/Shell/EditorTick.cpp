/*
 * Turns each timer tick into calls on the host, with the document's tool mode and settings
 * deciding which are made.
 */
#include "EditorTick.h"

#include "CWedDoc.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "UpdateHints.h"

void EditorTick::OnTimer(EditorTimer timer)
{
	if (m_document == nullptr || !m_host.HasView())
		return;
	m_host.UpdateSounds();
	if (m_document->GetToolMode() == int32_t(ModeSounds))
		m_hints.UpdateAllViews(nullptr, FrameHintFamily, HintSoundTick);

	if (timer == TimerPicture)
	{
		m_host.RefreshToolBar();
		m_host.StepCloth(ClothStepMs);
		m_host.StepCameraPathPreview();
		const CEditorSettings& settings = m_document->GetSettings();
		// Both settings are needed: hidden water is not animated, and shown water stands still
		// while the world's animation is off.
		if (settings.showWater != 0 && settings.animateWorld != 0)
			m_host.AnimateWater(m_host.GetTickCount());
		m_host.InvalidateView();
	}
	else if (timer == TimerInput)
		m_host.ProcessViewInput();

	// The click that follows does not act as a stroke: it only activates the view.
	if (!m_host.IsViewActive() && m_host.IsCursorOverView())
	{
		m_host.ActivateView();
		m_host.SuspendViewInput();
	}
}
