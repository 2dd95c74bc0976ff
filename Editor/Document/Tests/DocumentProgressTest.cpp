// New, Open and Save report their stages to the installed progress sink: each begins once,
// names its stages in order within the count it announced, and ends once, a failed open
// included; an open refused before it starts reports nothing. What a failed Open or Save says
// names the file in the system's form, the one a user can paste into a shell.
#include "L_CodePage.h"
#include "ProgressSink.h"
#include "SmallLevelDocument.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class ProgressRecorder : public ProgressSink
{
public:
	void Begin(const char16_t* caption, uint32_t stageCount) override
	{
		events.push_back("begin " + std::to_string(stageCount));
		(void)caption;
	}
	void Stage(uint32_t stage, const char16_t*) override { events.push_back("stage " + std::to_string(stage)); }
	void End() override { events.push_back("end"); }

	std::vector<std::string> events;
};

class DocumentProgressTest : public SmallLevelDocumentTest
{
protected:
	void SetUp() override
	{
		SmallLevelDocumentTest::SetUp();
		m_previousSink = SetProgressSink(&m_progress);
	}

	void TearDown() override
	{
		SetProgressSink(m_previousSink);
		SmallLevelDocumentTest::TearDown();
	}

	// The events of one operation: a begin with n stages, stages 0 to n - 1 in order, an end.
	static std::vector<std::string> Whole(uint32_t stages)
	{
		std::vector<std::string> events{"begin " + std::to_string(stages)};
		for (uint32_t i = 0; i < stages; ++i)
			events.push_back("stage " + std::to_string(i));
		events.push_back("end");
		return events;
	}

	ProgressRecorder m_progress;
	ProgressSink* m_previousSink = nullptr;
};
}

TEST_F(DocumentProgressTest, NewOpenAndSaveReportEveryStageInOrder)
{
	ASSERT_TRUE(m_controller->NewDocument());
	EXPECT_EQ(m_progress.events, Whole(2));

	m_progress.events.clear();
	ASSERT_TRUE(m_controller->OpenDocument(L_String("Sample.wor")));
	EXPECT_EQ(m_progress.events, Whole(3));

	m_progress.events.clear();
	ASSERT_TRUE(Document().OnSaveDocument(m_files.Program("Saved.wor")));
	EXPECT_EQ(m_progress.events, Whole(4));
}

TEST_F(DocumentProgressTest, AFailedOpenEndsItsProgressAndARefusedOneReportsNothing)
{
	// A file that is no world: the open starts, reads and fails.
	m_files.MakeFile("Broken.wor", std::vector<uint8_t>{0x7D, 0x00, 0x00, 0x00, 0x01});
	EXPECT_FALSE(m_controller->OpenDocument(m_files.Program("Broken.wor")));
	ASSERT_GE(m_progress.events.size(), 2u);
	EXPECT_EQ(m_progress.events.front(), "begin 3");
	EXPECT_EQ(m_progress.events.back(), "end");
	int begins = 0, ends = 0;
	for (const std::string& event : m_progress.events)
	{
		begins += event.rfind("begin", 0) == 0;
		ends += event == "end";
	}
	EXPECT_EQ(begins, ends);
	// The message names the world and why.
	ASSERT_FALSE(PresentedMessages().empty());
	const std::u16string& message = PresentedMessages().back().text;
	EXPECT_NE(message.find(u"Broken.wor could not be opened."), std::u16string::npos);

	m_progress.events.clear();
	EXPECT_FALSE(m_controller->OpenDocument(m_files.Program("Missing.wor")));
	EXPECT_TRUE(m_progress.events.empty());
	EXPECT_NE(PresentedMessages().back().text.find(u"Missing.wor could not be opened.\nThe file does not exist"), std::u16string::npos);
}

TEST_F(DocumentProgressTest, MessagesOfOpenAndSaveNameTheFileInTheSystemsForm)
{
	ASSERT_TRUE(m_controller->NewDocument());
	// A folder whose name needs more than ASCII, and holds a '%' that must stay text.
	const std::string folder = "Gr\xC3\xBC\xC3\x9F"
							   "e 100%d";
	m_files.MakeFile(folder + "/Broken.wor", std::vector<uint8_t>{0x7D, 0x00, 0x00, 0x00, 0x01});
	m_files.MakeFile(folder + "/plain.txt");
	const struct
	{
		const char* what;
		bool save;
		L_String path; // as the program holds it
		std::string shown; // the system's form, as the test made it
		int times; // in the message: the document's sentence, and the file system's reason
	} cases[] = {
		{"a missing world", false, m_files.Program("Gr\xFC\xDF"
												   "e 100%d\\Missing.wor"),
			m_files.System(folder + "/Missing.wor"), 1},
		{"a file that is no world", false, m_files.Program("Gr\xFC\xDF"
														   "e 100%d\\Broken.wor"),
			m_files.System(folder + "/Broken.wor"), 1},
		{"a relative name", false, L_String("Sub\\no-such.wor"), "Sub/no-such.wor", 1},
		{"a save under a file", true, m_files.Program("Gr\xFC\xDF"
													  "e 100%d\\plain.txt\\x.wor"),
			m_files.System(folder + "/plain.txt/x.wor"), 2},
		{"a save where no file can be made", true, L_String("\\proc\\x.wor"), "/proc/x.wor", 2},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		PresentedMessages().clear();
		const bool done = c.save ? Document().OnSaveDocument(c.path) : m_controller->OpenDocument(c.path);
		EXPECT_FALSE(done);
		const auto failure = std::find_if(PresentedMessages().begin(), PresentedMessages().end(), [](const PresentedMessage& message)
			{ return message.text.find(u"could not be") != std::u16string::npos; });
		ASSERT_NE(failure, PresentedMessages().end());
		const std::u16string& text = failure->text;
		const std::u16string shown = Utf8ToWide(c.shown.c_str());
		const std::u16string sentence = c.save ? u"The world could not be saved to " + shown + u"." : u"The world " + shown + u" could not be opened.";
		EXPECT_EQ(text.find(sentence), 0u) << WideToUtf8(text.c_str());
		int times = 0;
		for (size_t at = text.find(shown); at != std::u16string::npos; at = text.find(shown, at + 1))
			++times;
		EXPECT_EQ(times, c.times) << WideToUtf8(text.c_str());
		EXPECT_EQ(text.find(u'\\'), std::u16string::npos) << WideToUtf8(text.c_str());
		// A failed open may leave no world for the saves that follow.
		ASSERT_TRUE(c.save || m_controller->NewDocument());
	}
}
