/*
 * Holds the installed sink in a plain global; each scope captures it at construction, so replacing
 * the sink midway cannot split one operation's Begin, Stage and End between two sinks.
 */
#include "ProgressSink.h"

namespace
{
ProgressSink* g_sink = nullptr;
}

ProgressSink* SetProgressSink(ProgressSink* sink)
{
	ProgressSink* previous = g_sink;
	g_sink = sink;
	return previous;
}

ProgressSink* GetProgressSink()
{
	return g_sink;
}

ProgressScope::ProgressScope(const char16_t* caption, uint32_t stageCount) : m_sink(g_sink)
{
	if (m_sink != nullptr)
		m_sink->Begin(caption, stageCount);
}

ProgressScope::~ProgressScope()
{
	if (m_sink != nullptr)
		m_sink->End();
}

void ProgressScope::Stage(const char16_t* text)
{
	if (m_sink != nullptr)
		m_sink->Stage(m_next++, text);
}
