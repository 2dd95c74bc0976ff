// What the shell's tests share: a document on the sample content whose world can be marked
// loaded without building one, a frame window that records what the commands ask of it, a
// receiver that records the hints it gets, and the messages presented.
#pragma once

#include "CWedDoc.h"
#include "DocumentController.h"
#include "DocumentPrompts.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "L_Startup.h"
#include "MainFrameWindow.h"
#include "MessagePresenter.h"
#include "UpdateHints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A document whose world the test declares made or not.
class ShellTestDocument : public CWedDoc
{
public:
	using CWedDoc::CWedDoc;
	using CWedDoc::SetWorldLoaded;
};

struct RecordedHint
{
	uint32_t family;
	int32_t code;
	bool operator==(const RecordedHint& other) const { return family == other.family && code == other.code; }
};

inline std::ostream& operator<<(std::ostream& out, const RecordedHint& hint)
{
	return out << "(" << hint.family << ", " << hint.code << ")";
}

class HintRecorder : public HintReceiver
{
public:
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override { hints.push_back({family, code}); }
	bool Got(int32_t code) const
	{
		for (const RecordedHint& hint : hints)
			if (hint.code == code)
				return true;
		return false;
	}

	std::vector<RecordedHint> hints;
};

class RecordingFrameWindow : public MainFrameWindow
{
public:
	void SuspendViewInput() override { ++suspends; }
	bool ShowToolPanel(int32_t command) override
	{
		panels.push_back(command);
		return panelsCanBeMade;
	}
	void ShowToolBar(bool show) override { toolBarShown.push_back(show); }
	void ShowPropertiesBar(bool show) override { propertiesShown.push_back(show); }
	void ViewSwitchChanged(int32_t command, bool on) override { viewSwitches.push_back({command, on}); }
	bool IsHistoryWindowShown() const override { return historyShown; }
	void ShowHistoryWindow(bool show) override { historyShown = show; }
	void RebuildMinimap() override { ++minimapRebuilds; }
	void RunViewCommand(int32_t command) override { viewCommands.push_back(command); }
	bool HasDialog(int32_t) const override { return false; }
	void RunDialog(int32_t) override {}
	void ShowAbout() override {}
	bool AskOpenPath(L_String&) override { return false; }
	bool OpenWithDefaultApplication(const L_String& path) override
	{
		opened.push_back(path.GetNarrow());
		return canOpen;
	}
	void CloseFrame() override {}

	int suspends = 0;
	bool panelsCanBeMade = true;
	std::vector<int32_t> panels;
	std::vector<bool> toolBarShown;
	std::vector<bool> propertiesShown;
	std::vector<std::pair<int32_t, bool>> viewSwitches;
	bool historyShown = false;
	int minimapRebuilds = 0;
	std::vector<int32_t> viewCommands;
	std::vector<std::string> opened;
	bool canOpen = false;
};

// Answers the document's questions: No to saving, no path, Cancel on New Level.
class RefusingPrompts : public DocumentPrompts
{
public:
	Answer AskYesNoCancel(const L_String&) override { return AnswerNo; }
	bool AskSavePath(const L_String&, L_String&) override { return false; }
	bool AskNewLevel(CNewLevelAnswers&) override
	{
		++newLevelAsked;
		return false;
	}

	int newLevelAsked = 0;
};

inline std::vector<std::u16string>& ShellMessages()
{
	static std::vector<std::u16string> messages;
	return messages;
}

inline void RecordShellMessage(const char16_t* text, const char16_t*, uint32_t)
{
	ShellMessages().push_back(text);
}

// A document's setup on the sample content, and what a test that made one there gives back: the
// database, the archives and the folder the document made current.
inline CWedDocSetup SampleDocumentSetup()
{
	CWedDocSetup setup;
	setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
	return setup;
}

inline void ReleaseSampleContent(const std::filesystem::path& startFolder)
{
	GetResourceDatabase().Clear();
	L_ArchiveRegistry::Instance().Clear();
	std::error_code ignored;
	std::filesystem::current_path(startFolder, ignored);
}

// A document on the sample content, made as the program makes it.
class ShellDocumentTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		ShellMessages().clear();
		m_previousPresenter = SetMessagePresenter(&RecordShellMessage);
		m_startFolder = std::filesystem::current_path();
		m_document = std::make_unique<ShellTestDocument>(SampleDocumentSetup());
		m_controller = std::make_unique<DocumentController>(*m_document, m_prompts, nullptr);
		m_controller->Start();
	}

	void TearDown() override
	{
		m_controller.reset();
		m_document.reset();
		ReleaseSampleContent(m_startFolder);
		SetMessagePresenter(m_previousPresenter);
	}

	ShellTestDocument& Document() { return *m_document; }

	RefusingPrompts m_prompts;
	std::unique_ptr<ShellTestDocument> m_document;
	std::unique_ptr<DocumentController> m_controller;
	std::filesystem::path m_startFolder;
	MessagePresenterFn m_previousPresenter = nullptr;
};
