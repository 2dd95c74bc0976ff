// A document on the sample content whose New makes a small Grassland world without asking, under
// a controller that has started, with the lakes' manager up and a temporary folder to save in.
// Open answers "No" to every question.
#pragma once

#include "CatalogFixture.h"
#include "DocumentController.h"
#include "DocumentPrompts.h"
#include "L_LakeManager.h"
#include "TempFolder.h"

#include <memory>

class SmallLevelPrompts : public DocumentPrompts
{
public:
	Answer AskYesNoCancel(const L_String&) override { return AnswerNo; }
	bool AskSavePath(const L_String&, L_String&) override { return false; }
	bool AskNewLevel(CNewLevelAnswers& answers) override
	{
		answers.sizeChoice = CNewLevelAnswers::SizeSmall;
		answers.textureSetName = "Grassland";
		answers.textureSetRow = 0;
		return true;
	}
};

class SmallLevelDocumentTest : public CatalogTest
{
protected:
	void SetUp() override
	{
		CatalogTest::SetUp();
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
		m_controller = std::make_unique<DocumentController>(Document(), m_prompts, nullptr);
		m_controller->Start();
	}
	void TearDown() override
	{
		m_controller.reset();
		L_LakeManager::Kill();
		CatalogTest::TearDown();
	}

	SmallLevelPrompts m_prompts;
	std::unique_ptr<DocumentController> m_controller;
	TempFolder m_files;
};
