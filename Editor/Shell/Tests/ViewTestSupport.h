// What the 3D view's tests share: the view's logic started on the recording device with the
// program's document over the sample content and the sample level open, a window that records
// what the view asks of it, and scripted input through the state the event filter keeps.
#pragma once

#include "CWedDoc.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "RasterViewCore.h"
#include "RasterizerFixture.h"
#include "ShellCommands.h"
#include "ShellTestSupport.h"
#include "UpdateHints.h"
#include "ViewWindow.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RecordingViewWindow : public ViewWindow
{
public:
	void GetClientSize(uint32_t& w, uint32_t& h) const override
	{
		w = width;
		h = height;
	}
	bool HasKeyboardFocus() const override { return focused; }
	bool IsInputHeldElsewhere() const override { return heldElsewhere; }
	void Invalidate(bool erase) override { (erase ? erasingRepaints : repaints)++; }
	void SetStatusText(int pane, const char* text) override { status[pane] = text; }
	void RunFrameCommand(int32_t command) override
	{
		frameCommands.push_back(command);
		if (commands != nullptr)
			commands->Execute(command);
	}

	uint32_t width = 800, height = 600;
	bool focused = true;
	bool heldElsewhere = false;
	int repaints = 0, erasingRepaints = 0;
	std::map<int, std::string> status;
	std::vector<int32_t> frameCommands;
	ShellCommands* commands = nullptr; // runs the frame's commands when set
};

// The view started on the recording device over the sample level.
class ViewTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_startFolder = std::filesystem::current_path();
		m_document = std::make_unique<ShellTestDocument>(SampleDocumentSetup());
		m_document->OnNewDocument(); // the first New, as the program starts
		m_core = std::make_unique<RasterViewCore>(m_viewWindow, m_hints);
		m_hints.SetView(m_core.get());
		m_hints.SetPanel(&m_panel);
		ViewLifeSetup life;
		life.window = RasterizerTest::m_window;
		m_core->InitialUpdate(*m_document, life);
		m_commands = std::make_unique<ShellCommands>(m_frame, m_hints);
		m_commands->SetDocument(m_document.get(), nullptr);
		m_viewWindow.commands = m_commands.get();
	}

	void TearDown() override
	{
		m_core.reset();
		m_document.reset();
		ReleaseSampleContent(m_startFolder);
		RasterizerTest::TearDown();
	}

	// The sample level opened as File Open opens it, the view's initial update following.
	void OpenSampleLevel()
	{
		ASSERT_TRUE(m_document->OnOpenDocument(L_String(u"Sample.wor")));
		m_core->InitialUpdate(*m_document, ViewLifeSetup());
	}

	CWedDoc& Document() { return *m_document; }
	RasterViewCore& View() { return *m_core; }
	ViewInputState& Input() { return m_core->GetInputState(); }
	L_Camera& Camera() { return m_core->GetCamera().Get(); }

	UpdateHints m_hints;
	HintRecorder m_panel;
	RecordingViewWindow m_viewWindow;
	RecordingFrameWindow m_frame;
	std::unique_ptr<ShellTestDocument> m_document;
	std::unique_ptr<RasterViewCore> m_core;
	std::unique_ptr<ShellCommands> m_commands;
	std::filesystem::path m_startFolder;
};
