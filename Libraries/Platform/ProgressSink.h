// Where long operations report how far they are (New, Open and Save of a world): the editor
// installs a progress dialog, tests install a recorder, and with none installed nothing is
// shown. An operation begins with its caption and number of stages, names each stage as it
// starts it, and ends once, whether it succeeded or not; ProgressScope keeps that promise.
#pragma once

#include <cstdint>

class ProgressSink
{
public:
	virtual ~ProgressSink() = default;

	virtual void Begin(const char16_t* caption, uint32_t stageCount) = 0;
	// stage counts from 0; text says what runs now.
	virtual void Stage(uint32_t stage, const char16_t* text) = 0;
	virtual void End() = 0;
};

// Installs a sink (null: none) and returns the previous one. The sink must outlive its use.
ProgressSink* SetProgressSink(ProgressSink* sink);
ProgressSink* GetProgressSink();

// One operation's report to the installed sink: begun on construction, ended on destruction,
// so that every way out of the operation ends it.
class ProgressScope
{
public:
	ProgressScope(const char16_t* caption, uint32_t stageCount);
	~ProgressScope();
	ProgressScope(const ProgressScope&) = delete;
	ProgressScope& operator=(const ProgressScope&) = delete;

	// The next stage.
	void Stage(const char16_t* text);

private:
	ProgressSink* m_sink;
	uint32_t m_next = 0;
};
