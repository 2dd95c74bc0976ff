// A rasterizer started on a recording system, with every presented message kept.
#pragma once

#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Both texts are owned copies, so a message can still be checked after the caller's strings are
// gone.
struct PresentedMessage
{
	std::u16string text;
	std::u16string caption;
	uint32_t style;
};

// The function-local static gives every file that includes this header the same list. It outlives
// each test, which is why SetUp empties it.
inline std::vector<PresentedMessage>& PresentedMessages()
{
	static std::vector<PresentedMessage> messages;
	return messages;
}

inline void RecordPresentedMessage(const char16_t* text, const char16_t* caption, uint32_t style)
{
	PresentedMessages().push_back({text, caption, style});
}

// Each char becomes one UTF-16 unit with no decoding, so the result is right for ASCII text only.
inline std::u16string Widen(const std::string& text)
{
	return std::u16string(text.begin(), text.end());
}

class RasterizerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		PresentedMessages().clear();
		m_previousPresenter = SetMessagePresenter(RecordPresentedMessage);
		m_system = new RecordingSystem;
		// The factory must be set before Start, so that Init finds the recording system.
		SetRenderSystemFactory(&RasterizerTest::HandOut, m_system);
		m_settings.displayMode = 1;
		m_settings.windowed = true;
		m_settings.depthFormat = D3DFMT_D24S8;
	}

	void TearDown() override
	{
		L_Rasterizer::Kill();
		L_Rasterizer::deviceRestoredCallback = nullptr;
		L_Rasterizer::deviceRestoredUserData = nullptr;
		SetRenderSystemFactory(nullptr, nullptr);
		// Gives up the reference that new made in SetUp. Kill runs first, while the system and the
		// recording presenter are both still in place.
		m_system->Release();
		SetMessagePresenter(m_previousPresenter);
	}

	// The test keeps its own reference: the rasterizer's release at Kill does not end it.
	static RenderSystem* HandOut(void* system)
	{
		static_cast<RecordingSystem*>(system)->AddRef();
		return static_cast<RecordingSystem*>(system);
	}

	bool Start() { return L_Rasterizer::Init(m_settings, m_window); }
	RecordingLog& Log() { return m_system->Log(); }
	RecordingDevice& Device() { return *m_system->Device(); }

	// The codes shown so far, read back from the table texts that start each message.
	std::vector<uint32_t> ReportedCodes() const
	{
		// A message gives the lowest code whose text it begins with, and one that matches no text
		// adds nothing.
		std::vector<uint32_t> codes;
		for (const PresentedMessage& message : PresentedMessages())
			for (uint32_t code = 0; code < RasterizerErrorCount; ++code)
				if (message.text.rfind(Widen(L_Rasterizer::GetErrorText(code)), 0) == 0)
				{
					codes.push_back(code);
					break;
				}
		return codes;
	}

	RecordingSystem* m_system = nullptr;
	L_DisplaySettings m_settings;
	int m_windowObject = 0;
	// The address of a member serves as a non-null handle; no real window is opened.
	WindowHandle m_window = &m_windowObject;
	MessagePresenterFn m_previousPresenter = nullptr;
};
