// The document controller with scripted answers over a document on the sample content whose
// New, Open and Save are scripted too: when it asks to save changes and what each answer does,
// the recovery after a failed open, and paths and titles kept exactly as given.
#include "CWedDoc.h"
#include "DocumentController.h"
#include "DocumentObserver.h"
#include "DocumentPrompts.h"
#include "EditorProcess.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
// New builds a world after the first call; Open and Save do what the script says.
class ScriptedDocument : public CWedDoc
{
public:
	using CWedDoc::CWedDoc;

	bool OnNewDocument() override
	{
		if (IsFirstNew())
			return CWedDoc::OnNewDocument();
		++newWorlds;
		SetWorldLoaded(true);
		SetModifiedFlag(false);
		return true;
	}
	bool OnOpenDocument(const L_String& path) override
	{
		opened.push_back(path.GetNarrow());
		// An open marks the document modified before it reads, as reading throws the old
		// world away.
		if (openTouches)
			SetModifiedFlag(true);
		if (!openSucceeds)
			return false;
		SetOpenedPath(path);
		SetWorldLoaded(true);
		SetModifiedFlag(false);
		return true;
	}
	bool OnSaveDocument(const L_String& path) override
	{
		saved.push_back(path.GetNarrow());
		if (saveSucceeds)
			SetModifiedFlag(false);
		return saveSucceeds;
	}

	bool openSucceeds = true;
	bool openTouches = false;
	bool saveSucceeds = true;
	int newWorlds = 0;
	std::vector<std::string> opened;
	std::vector<std::string> saved;
};

class ScriptedPrompts : public DocumentPrompts
{
public:
	Answer AskYesNoCancel(const L_String& question) override
	{
		questions.push_back(question.GetNarrow());
		return answer;
	}
	bool AskSavePath(const L_String& suggestedName, L_String& path) override
	{
		suggested.push_back(suggestedName.GetNarrow());
		path.SetNarrow(savePath.c_str());
		return !savePath.empty();
	}

	Answer answer = AnswerCancel;
	std::string savePath; // empty: the designer refuses
	std::vector<std::string> questions;
	std::vector<std::string> suggested;
};

class TitleObserver : public DocumentObserver
{
public:
	void TitleChanged(const L_String& title) override { titles.push_back(title.GetNarrow()); }
	void UpdateViews(ViewHint, uint32_t) override {}
	void RefillHistory() override {}
	void RepaintHistory() override {}
	void InvalidateView() override {}
	void CentreViewOnMap() override {}
	void RefreshMinimap() override {}
	void RefreshBrushWindow() override {}

	std::vector<std::string> titles;
};

class DocumentControllerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		StartEditorProcess();
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_owned = std::make_unique<ScriptedDocument>(setup);
		m_document = static_cast<ScriptedDocument*>(m_owned.get());
		m_controller = std::make_unique<DocumentController>(*m_document, m_prompts, &m_observer);
		ASSERT_TRUE(m_controller->Start());
	}
	void TearDown() override
	{
		m_controller.reset();
		StopEditorProcess(m_owned);
	}

	std::unique_ptr<CWedDoc> m_owned;
	ScriptedDocument* m_document = nullptr;
	ScriptedPrompts m_prompts;
	TitleObserver m_observer;
	std::unique_ptr<DocumentController> m_controller;
};

TEST_F(DocumentControllerTest, StartLeavesAnUntitledCleanDocumentWithoutAWorld)
{
	EXPECT_EQ(m_observer.titles, std::vector<std::string>{"Untitled"});
	EXPECT_TRUE(m_controller->GetPathName().IsEmpty());
	EXPECT_FALSE(m_document->IsWorldLoaded());
	EXPECT_FALSE(m_document->IsModified());
	EXPECT_EQ(m_document->newWorlds, 0);
}

TEST_F(DocumentControllerTest, ModifiedWithoutAWorldClosesWithoutAsking)
{
	m_document->SetModifiedFlag(true);
	EXPECT_TRUE(m_controller->CloseForExit());
	EXPECT_TRUE(m_prompts.questions.empty());
	EXPECT_FALSE(m_document->IsModified());
}

TEST_F(DocumentControllerTest, CancelKeepsEverything)
{
	ASSERT_TRUE(m_controller->OpenDocument(L_String("\\Levels\\Gorge.wor")));
	m_document->SetModifiedFlag(true);
	m_prompts.answer = DocumentPrompts::AnswerCancel;

	EXPECT_FALSE(m_controller->NewDocument());
	EXPECT_FALSE(m_controller->OpenDocument(L_String("\\Levels\\Other.wor")));
	EXPECT_FALSE(m_controller->CloseForExit());

	EXPECT_EQ(m_prompts.questions.size(), 3u);
	EXPECT_EQ(m_prompts.questions[0], "Save changes to Gorge.wor?");
	EXPECT_EQ(m_document->opened.size(), 1u); // the second open never started
	EXPECT_EQ(m_document->newWorlds, 0);
	EXPECT_TRUE(m_document->saved.empty());
	EXPECT_TRUE(m_document->IsModified());
	EXPECT_TRUE(m_document->IsWorldLoaded());
	EXPECT_STREQ(m_controller->GetPathName().GetNarrow(), "\\Levels\\Gorge.wor");
	EXPECT_STREQ(m_controller->GetTitle().GetNarrow(), "Gorge.wor");
}

TEST_F(DocumentControllerTest, YesOnAnUnnamedDocumentAsksForAPath)
{
	ASSERT_TRUE(m_controller->NewDocument());
	ASSERT_EQ(m_document->newWorlds, 1);
	m_prompts.answer = DocumentPrompts::AnswerYes;

	// Refused: nothing saved, the document stays modified and the new one is not made.
	m_document->SetModifiedFlag(true);
	EXPECT_FALSE(m_controller->NewDocument());
	EXPECT_EQ(m_prompts.questions, std::vector<std::string>{"Save changes to Untitled?"});
	EXPECT_EQ(m_prompts.suggested, std::vector<std::string>{"Untitled"});
	EXPECT_TRUE(m_document->saved.empty());
	EXPECT_TRUE(m_document->IsModified());
	EXPECT_EQ(m_document->newWorlds, 1);

	// A save that fails keeps it too.
	m_prompts.savePath = "\\Levels\\Mine.wor";
	m_document->saveSucceeds = false;
	EXPECT_FALSE(m_controller->NewDocument());
	EXPECT_TRUE(m_document->IsModified());
	EXPECT_TRUE(m_controller->GetPathName().IsEmpty());

	// A path longer than any fixed buffer is saved to and kept whole.
	std::string longPath = "\\Levels";
	while (longPath.size() < 300)
		longPath += "\\a folder with a long name";
	longPath += "\\Mine.wor";
	m_prompts.savePath = longPath;
	m_document->saveSucceeds = true;
	EXPECT_TRUE(m_controller->NewDocument());
	EXPECT_EQ(m_document->saved.back(), longPath);
	EXPECT_EQ(m_document->newWorlds, 2);
	EXPECT_TRUE(m_controller->GetPathName().IsEmpty()); // the new document has no path yet
}

TEST_F(DocumentControllerTest, PathsAndTitlesAreKeptAsGiven)
{
	std::string longPath = "\\Levels";
	while (longPath.size() < 300)
		longPath += "\\folder";
	longPath += "\\100% %s %1 done.wor";
	ASSERT_TRUE(m_controller->OpenDocument(L_String(longPath.c_str())));
	EXPECT_EQ(m_document->opened.back(), longPath);
	EXPECT_STREQ(m_controller->GetPathName().GetNarrow(), longPath.c_str());
	EXPECT_EQ(m_observer.titles.back(), "100% %s %1 done.wor");

	m_document->SetModifiedFlag(true);
	m_prompts.answer = DocumentPrompts::AnswerYes;
	EXPECT_TRUE(m_controller->SaveModified());
	EXPECT_EQ(m_prompts.questions.back(), "Save changes to 100% %s %1 done.wor?");
	EXPECT_EQ(m_document->saved.back(), longPath); // a named document saves without asking for a path
	EXPECT_TRUE(m_prompts.suggested.empty());
}

TEST_F(DocumentControllerTest, AFailedOpenEitherKeepsTheDocumentOrStartsAFreshOne)
{
	ASSERT_TRUE(m_controller->OpenDocument(L_String("\\Levels\\Gorge.wor")));
	m_document->openSucceeds = false;

	// An open that failed before touching the document leaves it as it was, flag included.
	m_document->SetModifiedFlag(true);
	m_prompts.answer = DocumentPrompts::AnswerNo;
	EXPECT_FALSE(m_controller->OpenDocument(L_String("\\Levels\\Broken.wor")));
	EXPECT_TRUE(m_document->IsModified());
	EXPECT_STREQ(m_controller->GetTitle().GetNarrow(), "Gorge.wor");

	// One that threw the old document away leaves an untitled one, made by a New.
	m_document->openTouches = true;
	EXPECT_FALSE(m_controller->OpenDocument(L_String("\\Levels\\Broken.wor")));
	EXPECT_TRUE(m_controller->GetPathName().IsEmpty());
	EXPECT_EQ(m_observer.titles.back(), "Untitled");
	EXPECT_EQ(m_document->newWorlds, 1);
	EXPECT_FALSE(m_document->IsModified());
}
}
