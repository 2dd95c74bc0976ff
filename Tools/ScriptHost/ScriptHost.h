// The stand-in for the game program: it loads a plug-in, fills an interface object with the
// plug-in's entry points and drives it (Setup, events, timers, Save and Load) the way the game
// does, answering every interface call from a small world model, virtual clocks and a trigger
// store, and recording each call in a trace. Tests configure answers per method.
//
// Events never re-enter the plug-in: a wait inside an entry point only moves the clocks, and
// whatever falls due is delivered after the entry point has returned.
#pragma once

#include "BattleScriptInterface.h"
#include "ScriptCall.h"
#include "ScriptPlugin.h"
#include "ScriptTrace.h"
#include "ScriptTriggers.h"
#include "ScriptWorld.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What the game keeps of a running mission when it saves: the plug-in's block and the host's
// own state (world, registrations, timers, clocks).
struct ScriptSavedGame
{
	std::vector<uint8_t> block;
	ScriptWorld world;
	ScriptTriggers triggers;
	int64_t gameMs = 0;
	int64_t systemMs = 0;
	bool paused = false;
	int64_t heldGameWaitMs = 0;
	int scriptStatus = 0;
};

// Damaged blocks for tests of Load: the first size bytes (all when size is larger), or the
// block with bytes written from offset on (growing it when they run past its end).
std::vector<uint8_t> TruncateBlock(const std::vector<uint8_t>& block, size_t size);
std::vector<uint8_t> PatchBlock(const std::vector<uint8_t>& block, size_t offset, const std::vector<uint8_t>& bytes);
// A little-endian 32-bit value as the four bytes a block holds.
std::vector<uint8_t> BlockWord(uint32_t value);

class ScriptHost
{
public:
	// An answer gives the values for a call's out-parameters in order, then its result.
	using Answer = std::vector<double>;
	using Callback = std::function<void(ScriptCall&)>;

	ScriptHost();
	~ScriptHost();
	ScriptHost(const ScriptHost&) = delete;
	ScriptHost& operator=(const ScriptHost&) = delete;

	// The host behind an interface object, or null for an object no host made.
	static ScriptHost* FromInterface(const BattleScriptInterface* game);

	// Plug-in. Load first unloads the current one; Unload is false when the object stayed
	// mapped. Reload loads the same file again with fresh globals.
	bool LoadPlugin(const std::string& path);
	bool UnloadPlugin();
	bool ReloadPlugin();
	// Keeps the plug-in's globals as they stand (right after LoadPlugin: fresh), for
	// RestoreGameInPlace.
	bool KeepPluginGlobals() { return m_plugin.KeepGlobals(m_lastError); }
	const std::string& LastError() const { return m_lastError; }
	BattleScriptInterface& Interface() { return m_interface; }
	const ScriptPlugin& Plugin() const { return m_plugin; }

	// World and answers. Answers are per method name and cover all its overloads; they are
	// applied after the host's own handling, so a registration still arms.
	ScriptWorld& World() { return m_world; }
	void Respond(const std::string& method, const Answer& answer); // every call
	void RespondQueue(const std::string& method, const std::vector<Answer>& answers); // one per call, then the default
	void RespondWith(const std::string& method, Callback callback);
	// One answer for the next call only; several queue up, and all come before the method's
	// other answer (or its default). Respond, RespondQueue and RespondWith drop them.
	void RespondOnce(const std::string& method, const Answer& answer);
	void ClearResponses() { m_responses.clear(); }

	// Entry points. Each records an '@' line, runs, then delivers what fell due meanwhile.
	void Setup();
	void Skip();
	void Abort();
	// Save into a memory file; false when the plug-in's Save is false.
	bool Save(std::vector<uint8_t>& block);
	// Load from a memory file holding block. LoadStoppedAt is where the plug-in's Load left the
	// file: after the last field it read whole, when it refused a cut block.
	bool Load(const std::vector<uint8_t>& block);
	uint64_t LoadStoppedAt() const { return m_loadStoppedAt; }

	// Saved games: SaveGame keeps the block and a snapshot of the host; RestoreGame puts the
	// snapshot back, reloads the plug-in fresh and calls Load with the block (or another one,
	// to try a truncated or altered block). Both return the plug-in's result.
	bool SaveGame(ScriptSavedGame& saved);
	bool RestoreGame(const ScriptSavedGame& saved);
	bool RestoreGame(const ScriptSavedGame& saved, const std::vector<uint8_t>& block);
	// The same without reloading: ResetInPlace, then Load. ResetInPlace puts back the host's
	// part of the saved game and the globals KeepPluginGlobals kept, and empties the trace and
	// the errors and clears the runaway guard: a fresh run at a fraction of a reload's cost (the
	// load fuzz target runs each input so). False, with an error recorded, when no globals were
	// kept.
	bool ResetInPlace(const ScriptSavedGame& saved);
	bool RestoreGameInPlace(const ScriptSavedGame& saved, const std::vector<uint8_t>& block);

	// Events. FireArmed consumes the oldest registration of the code (with that p1) and
	// delivers it with its two numbers; false when none is armed or the code is switched off
	// (the registration then stays). A timer that falls due while its code is off is lost.
	// FireRaw delivers any code and numbers, armed or not.
	bool FireArmed(int code);
	bool FireArmed(int code, uint32_t p1);
	void FireRaw(int code, uint32_t p1, uint32_t p2);
	const ScriptTriggers& Triggers() const { return m_triggers; }

	// Time. Advance moves the system clock, and the game clock unless paused, delivering the
	// timers in order as they fall due. More than RunawayDeliveries timers delivered before the
	// clocks catch up (steps that re-arm themselves faster than they end) are an error, after
	// which no timer is delivered; one long wait is not. While paused the game clock stands still, also for a
	// WaitGameTime: its time is held and passes when the game resumes.
	void Advance(float seconds);
	void SetPaused(bool paused);
	bool Paused() const { return m_paused; }
	int64_t HeldGameWaitMs() const { return m_heldGameWaitMs; }
	int64_t GameTimeMs() const { return m_gameMs; }
	int64_t SystemTimeMs() const { return m_systemMs; }
	// The plug-in's GetTickCount while this host holds it: the start plus the system clock's
	// milliseconds, so Advance and waits move it. The start is fixed unless a test sets it, so
	// missions that seed their random generator from it play the same way every run.
	static constexpr uint32_t DefaultTickCountStart = 0;
	void SetTickCount(uint32_t start) { m_tickCountStart = start; }
	uint32_t TickCount() const { return m_tickCountStart + uint32_t(m_systemMs); }

	// Record.
	ScriptTrace& Trace() { return m_trace; }
	const std::vector<std::string>& Errors() const { return m_errors; }

	// Called by the recording stubs.
	void Dispatch(ScriptCall& call);

private:
	struct Response
	{
		enum Kind
		{
			Fixed,
			Queue,
			Function,
		} kind = Fixed;
		Answer fixed;
		std::deque<Answer> queue;
		std::deque<Answer> once; // used first, whatever the kind
		Callback callback;
	};

	void PutBack(const ScriptSavedGame& saved); // the host's own part of a saved game
	void Enter(const std::string& line);
	void Leave();
	void CallEntry(const char* line, void (*entry)(BattleScriptInterface*));
	void DeliverDue();
	void Deliver(int code, uint32_t p1, uint32_t p2);
	void MoveClocks(int64_t systemMs);
	void AdvanceMs(int64_t milliseconds);
	void HandleDefault(ScriptCall& call);
	void ApplyResponse(ScriptCall& call);
	// The id of the call's first argument, a script name; an unknown name is an error.
	uint32_t LookUpName(const ScriptCall& call, ScriptNameSpace space);

	BattleScriptInterface m_interface;
	ScriptPlugin m_plugin;
	std::string m_pluginPath;
	std::string m_lastError;
	ScriptWorld m_world;
	ScriptTriggers m_triggers;
	ScriptTrace m_trace;
	std::vector<std::string> m_errors;
	std::map<std::string, Response> m_responses;

	int64_t m_gameMs = 0;
	int64_t m_systemMs = 0;
	uint32_t m_tickCountStart = DefaultTickCountStart;
	bool m_paused = false;
	int64_t m_heldGameWaitMs = 0; // game time of waits begun while paused, still to pass
	int m_scriptStatus = 0;
	int m_depth = 0; // entry points running
	bool m_delivering = false;
	static constexpr uint32_t RunawayDeliveries = 10000; // timers delivered in one stretch before the clocks catch up
	bool m_runaway = false;
	uint64_t m_loadStoppedAt = 0;
};
