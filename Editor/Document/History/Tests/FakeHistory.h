// Fakes for the history tests: actions that record their calls in a log and report a chosen
// size, and a host that counts what the history asks of the document and refills a History
// window model as the window would.
#pragma once

#include "CHistoryEntry.h"
#include "CHistoryListModel.h"
#include "CUndoHistory.h"
#include "HistoryHost.h"

#include <string>
#include <vector>

using Log = std::vector<std::string>;

class FakeAction : public CHistoryEntry
{
public:
	FakeAction(Log& log, const char* name, uint32_t size = 8, int32_t category = 2)
		: m_log(log), m_label(name), m_size(size)
	{
		SetName(name);
		SetCategory(category);
	}
	~FakeAction() override { m_log.push_back("delete " + m_label); }

	bool Do() override
	{
		m_log.push_back("do " + m_label);
		DoChildren();
		return m_succeeds;
	}
	bool Undo() override
	{
		UndoChildren();
		m_log.push_back("undo " + m_label);
		return m_succeeds;
	}
	uint32_t GetSize() const override { return m_size; }

	void Fail() { m_succeeds = false; }

private:
	Log& m_log;
	std::string m_label;
	uint32_t m_size;
	bool m_succeeds = true;
};

class FakeHost : public HistoryHost
{
public:
	void AfterHistoryWalk() override { ++walks; }
	void RefillHistoryWindow() override
	{
		++refills;
		model.Refresh(history);
	}
	void RepaintHistoryWindow() override { ++repaints; }

	CUndoHistory* history = nullptr;
	CHistoryListModel model;
	int walks = 0;
	int refills = 0;
	int repaints = 0;
};

// A history started as the document starts it, with the fake host attached. The log is
// declared first: entries still report their deletion while the history goes.
struct StartedHistory
{
	StartedHistory()
	{
		host.history = &history;
		history.SetHost(&host);
		history.ResetHistory(false);
	}

	Log log;
	FakeHost host;
	CUndoHistory history;
};
