/*
 * Plays the game's side of the battle script interface for a loaded plug-in. Entry points and
 * events go in through Enter and Leave, which track nesting; the plug-in's calls come back through
 * Dispatch, which applies a default effect on the simulated world, then any answer a test has set,
 * then records the call. Time is simulated with a system clock and a game clock that stops while
 * paused, and both move only through MoveClocks or by restoring a saved game. Timers that fall due
 * are delivered once the outermost entry point has returned.
 */
#include "ScriptHost.h"

#include "L_File.h"
#include "PlatformTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using M = BattleScriptMethod;

// Seconds as the game's timers and waits take them, in whole milliseconds. A negative or
// non-number delay is no delay; a huge one is capped so the clock arithmetic cannot overflow.
int64_t Milliseconds(float seconds)
{
	// Written as a negated comparison so that NaN, which compares false, also gives 0.
	if (!(seconds > 0.0f))
		return 0;
	constexpr double limit = 1e12;
	double ms = double(seconds) * 1000.0;
	return ms >= limit ? int64_t(limit) : int64_t(std::llround(ms));
}

// A countdown falls due at the next millisecond at the earliest, as the game's would at its next
// frame: a step that re-arms itself with no delay cannot hold the host in one instant.
int64_t CountdownMilliseconds(float seconds)
{
	// For example, 0.0004 seconds rounds to 0 ms and is raised to 1.
	int64_t ms = Milliseconds(seconds);
	return ms > 0 ? ms : 1;
}

constexpr uint32_t None = ScriptWorld::None;
}

std::vector<uint8_t> TruncateBlock(const std::vector<uint8_t>& block, size_t size)
{
	// A size beyond the end gives the whole block rather than reading past it.
	return std::vector<uint8_t>(block.begin(), block.begin() + std::min(size, block.size()));
}

std::vector<uint8_t> PatchBlock(const std::vector<uint8_t>& block, size_t offset, const std::vector<uint8_t>& bytes)
{
	std::vector<uint8_t> patched = block;
	// Grows the copy with zeros when the patch ends past it: two bytes at offset 6 of a four-byte
	// block give eight bytes, with bytes 4 and 5 zero. A patch inside the block leaves its size
	// alone.
	if (patched.size() < offset + bytes.size())
		patched.resize(offset + bytes.size());
	std::copy(bytes.begin(), bytes.end(), patched.begin() + offset);
	return patched;
}

std::vector<uint8_t> BlockWord(uint32_t value)
{
	// Lowest byte first, whatever the machine's own order: 0x01020304 gives 04 03 02 01.
	return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

ScriptHost::ScriptHost()
{
	ScriptHost* self = this;
	static_assert(sizeof self <= 2 * sizeof(unsigned int), "the host pointer fits in two game words");
	// Stores this object's address in the interface's game words, where FromInterface reads it
	// back. The host must therefore stay at the same address for as long as the interface is in
	// use.
	std::memcpy(m_interface.GetGameWords(), &self, sizeof self);
}

ScriptHost::~ScriptHost()
{
	UnloadPlugin();
}

ScriptHost* ScriptHost::FromInterface(const BattleScriptInterface* game)
{
	if (!game)
		return nullptr;
	ScriptHost* host = nullptr;
	std::memcpy(&host, game->GetGameWords(), sizeof host);
	return host;
}

namespace
{
void InstallHostTickCount(ScriptHost* host)
{
	// The lambda captures nothing and gets the host through the context argument, the same pointer
	// UnloadPlugin passes to remove the source.
	InstallTickCountSource([](void* context)
		{ return static_cast<ScriptHost*>(context)->TickCount(); },
		host);
}
}

bool ScriptHost::LoadPlugin(const std::string& path)
{
	if (!m_plugin.Load(path, m_lastError))
		return false;
	// Remembered only after a successful load, so ReloadPlugin goes back to the last plug-in that
	// worked.
	m_pluginPath = path;
	m_interface.SetEntryPoints(m_plugin.EntryPoints());
	InstallHostTickCount(this);
	return true;
}

bool ScriptHost::UnloadPlugin()
{
	// The entry points lead into the plug-in's code, so they and the tick source are cleared
	// before the plug-in is unloaded.
	m_interface.SetEntryPoints({});
	RemoveTickCountSource(this);
	return m_plugin.Unload(m_lastError);
}

bool ScriptHost::ReloadPlugin()
{
	// A copy, because LoadPlugin assigns m_pluginPath while its parameter is still in use.
	std::string path = m_pluginPath;
	return UnloadPlugin() && LoadPlugin(path);
}

void ScriptHost::Respond(const std::string& method, const Answer& answer)
{
	Response& response = m_responses[method];
	// Replaces everything set for this method, including answers waiting from RespondOnce.
	// One-time answers therefore have to be added after the lasting one; the same holds for
	// RespondQueue and RespondWith.
	response = Response();
	response.kind = Response::Fixed;
	response.fixed = answer;
}

void ScriptHost::RespondQueue(const std::string& method, const std::vector<Answer>& answers)
{
	Response& response = m_responses[method];
	response = Response();
	response.kind = Response::Queue;
	response.queue.assign(answers.begin(), answers.end());
}

void ScriptHost::RespondWith(const std::string& method, Callback callback)
{
	Response& response = m_responses[method];
	response = Response();
	response.kind = Response::Function;
	response.callback = std::move(callback);
}

void ScriptHost::RespondOnce(const std::string& method, const Answer& answer)
{
	// Adds to the one-time answers without touching the lasting response, which takes over again
	// when they run out.
	m_responses[method].once.push_back(answer);
}

// Entry points.

void ScriptHost::Enter(const std::string& line)
{
	m_trace.Add(line);
	++m_depth;
}

void ScriptHost::Leave()
{
	--m_depth;
	// Only the outermost return delivers timers, so an event never starts while another entry
	// point is still running.
	if (m_depth == 0)
		DeliverDue();
}

void ScriptHost::CallEntry(const char* line, void (*entry)(BattleScriptInterface*))
{
	// A plug-in without this entry point leaves no trace line and delivers no timers.
	if (!entry)
		return;
	Enter(line);
	entry(&m_interface);
	Leave();
}

void ScriptHost::Setup()
{
	CallEntry("@Setup", m_interface.GetSetupFunc());
}

void ScriptHost::Skip()
{
	CallEntry("@Skip", m_interface.GetSkipFunc());
}

void ScriptHost::Abort()
{
	CallEntry("@Abort", m_interface.GetAbortFunc());
}

bool ScriptHost::Save(std::vector<uint8_t>& block)
{
	// Cleared first, so a failure before the plug-in is called leaves an empty block and not an
	// earlier one.
	block.clear();
	auto save = m_interface.GetSaveFunc();
	L_File file;
	if (!save || !file.CreateMemory())
		return false;
	Enter("@Save");
	bool saved = save(&m_interface, file);
	Leave();
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	// Whatever was written is kept even when the plug-in reports failure, so a caller can look at
	// a partial block.
	if (file.GetMemoryBlock(data, size) && size > 0)
		block.assign(data, data + size);
	return saved;
}

bool ScriptHost::Load(const std::vector<uint8_t>& block)
{
	auto load = m_interface.GetLoadFunc();
	L_File file;
	if (!load || !file.OpenMemory(block.data(), block.size(), false))
		return false;
	Enter("@Load");
	bool loaded = load(&m_interface, file);
	Leave();
	// Records how far the plug-in read, so that a test can compare it with the block's size.
	if (!file.Tell(m_loadStoppedAt))
		m_loadStoppedAt = 0;
	return loaded;
}

bool ScriptHost::SaveGame(ScriptSavedGame& saved)
{
	// Runs before the copies below because the save entry point, and timers delivered when it
	// returns, can change the world and the clocks. The snapshot is taken even if saving failed.
	bool result = Save(saved.block);
	saved.world = m_world;
	saved.triggers = m_triggers;
	saved.gameMs = m_gameMs;
	saved.systemMs = m_systemMs;
	saved.paused = m_paused;
	saved.heldGameWaitMs = m_heldGameWaitMs;
	saved.scriptStatus = m_scriptStatus;
	return result;
}

bool ScriptHost::RestoreGame(const ScriptSavedGame& saved)
{
	return RestoreGame(saved, saved.block);
}

// The counterpart of SaveGame: a field added to one has to be added to the other. Responses and
// the trace are not part of a saved game.
void ScriptHost::PutBack(const ScriptSavedGame& saved)
{
	m_world = saved.world;
	m_triggers = saved.triggers;
	m_gameMs = saved.gameMs;
	m_systemMs = saved.systemMs;
	m_paused = saved.paused;
	m_heldGameWaitMs = saved.heldGameWaitMs;
	m_scriptStatus = saved.scriptStatus;
}

bool ScriptHost::RestoreGame(const ScriptSavedGame& saved, const std::vector<uint8_t>& block)
{
	// The world and clocks go back first, so the reloaded plug-in already meets the saved state
	// when Load calls it.
	PutBack(saved);
	if (!ReloadPlugin())
	{
		m_errors.push_back("reload failed: " + m_lastError);
		return false;
	}
	return Load(block);
}

// Returns to a saved state without unloading the plug-in: it puts the game's state back, empties
// the trace and errors, lifts the runaway stop and restores the plug-in's globals. It does not
// load the block.
bool ScriptHost::ResetInPlace(const ScriptSavedGame& saved)
{
	PutBack(saved);
	m_trace.Clear();
	m_errors.clear();
	m_runaway = false;
	InstallHostTickCount(this); // another host may have installed its own since
	if (m_plugin.ResetGlobals())
		return true;
	m_errors.push_back("no globals kept to restore in place");
	return false;
}

bool ScriptHost::RestoreGameInPlace(const ScriptSavedGame& saved, const std::vector<uint8_t>& block)
{
	// Load is skipped when the globals could not be restored.
	return ResetInPlace(saved) && Load(block);
}

// Events and time.

void ScriptHost::Deliver(int code, uint32_t p1, uint32_t p2)
{
	auto event = m_interface.GetEventFunc();
	if (!event)
		return;
	// The line is built only while recording, since composing text for each event costs time when
	// it is just counted. The other branch raises the depth itself to match the Leave below.
	if (m_trace.Recording())
		Enter("@Event(" + std::to_string(code) + ", " + FormatTraceUnsigned(p1) + ", " + FormatTraceUnsigned(p2) + ")");
	else
	{
		m_trace.Tally();
		++m_depth;
	}
	event(&m_interface, BSEvent(code), p1, p2);
	Leave();
}

void ScriptHost::DeliverDue()
{
	// Delivering calls Event, whose own return comes back here: the outer loop does the work.
	if (m_delivering || m_runaway)
		return;
	m_delivering = true;
	uint32_t delivered = 0;
	ScriptRegistration timer;
	// TakeDueTimer removes the timer it returns, so one whose event type is disabled is dropped
	// here and does not come back when the type is enabled again.
	while (m_triggers.TakeDueTimer(m_gameMs, m_systemMs, timer))
	{
		if (m_triggers.IsEnabled(timer.code))
			Deliver(timer.code, timer.p1, timer.p2);
		// Steps that re-arm themselves and wait longer than their delay never let the clocks
		// catch up: every step brings the next one due. Stop there with an error rather than
		// run (and record) for ever; no timer is delivered after that. One long wait is no such
		// loop, so the count of deliveries decides, not the time waited.
		if (++delivered > RunawayDeliveries)
		{
			m_runaway = true;
			m_errors.push_back("timers fall due faster than their steps end: " + std::to_string(RunawayDeliveries) +
				" timers delivered in one stretch before the clocks caught up; no timer is delivered from now on");
			break;
		}
	}
	m_delivering = false;
}

bool ScriptHost::FireArmed(int code)
{
	ScriptRegistration registration;
	// The order matters: Take removes the registration, so it must not run for a disabled event,
	// which stays armed.
	if (!m_triggers.IsEnabled(code) || !m_triggers.Take(code, registration))
		return false;
	Deliver(code, registration.p1, registration.p2);
	return true;
}

bool ScriptHost::FireArmed(int code, uint32_t p1)
{
	ScriptRegistration registration;
	// Takes a registration that matches the first parameter as well, for when several are armed
	// under one code.
	if (!m_triggers.IsEnabled(code) || !m_triggers.Take(code, p1, registration))
		return false;
	Deliver(code, registration.p1, registration.p2);
	return true;
}

void ScriptHost::FireRaw(int code, uint32_t p1, uint32_t p2)
{
	// Asks neither whether the event is enabled nor whether it is armed, and leaves registrations
	// as they are.
	Deliver(code, p1, p2);
}

// Takes an absolute system time and never moves back. The game clock gains the same difference
// unless paused: from system 1000 and game 800, moving to 1500 gives game 1300, or still 800 when
// paused.
void ScriptHost::MoveClocks(int64_t systemMs)
{
	if (systemMs <= m_systemMs)
		return;
	if (!m_paused)
		m_gameMs += systemMs - m_systemMs;
	m_systemMs = systemMs;
}

void ScriptHost::Advance(float seconds)
{
	AdvanceMs(Milliseconds(seconds));
}

void ScriptHost::SetPaused(bool paused)
{
	m_paused = paused;
	if (paused || m_heldGameWaitMs == 0)
		return;
	// The game runs again: a wait for game time begun while it was paused ends once that much
	// game time has passed, with what falls due meanwhile delivered as the clock moves (only
	// after the entry point returns, when resumed inside one).
	const int64_t held = m_heldGameWaitMs;
	// Cleared before time moves, because events delivered on the way may pause and resume the game
	// again and would otherwise find the same wait still held.
	m_heldGameWaitMs = 0;
	if (m_depth > 0)
		MoveClocks(m_systemMs + held);
	else
		AdvanceMs(held);
}

// Moves from one due time to the next instead of jumping, so each step sees the clocks at its own
// moment. Advancing 1000 ms with a timer that re-arms itself every 300 ms stops at 300, 600 and
// 900 before ending at 1000.
void ScriptHost::AdvanceMs(int64_t milliseconds)
{
	int64_t target = m_systemMs + milliseconds;
	// Timers already due, for instance after a wait, go out before the clocks move.
	DeliverDue();
	int64_t due = 0;
	while (!m_runaway && m_triggers.NextDueOnSystemAxis(m_gameMs, m_systemMs, m_paused, due) && due <= target)
	{
		MoveClocks(due);
		DeliverDue();
	}
	// Does nothing if a wait inside a delivered event has already carried the clock past the
	// target.
	MoveClocks(target);
}

// Interface calls.

void ScriptHost::Dispatch(ScriptCall& call)
{
	// The default runs first so that a test's answer overrides its values while its effect on the
	// world remains. The trace comes last and shows the final values.
	HandleDefault(call);
	ApplyResponse(call);
	if (m_trace.Recording())
		m_trace.Add(call.TraceLine());
	else
		m_trace.Tally();
}

void ScriptHost::ApplyResponse(ScriptCall& call)
{
	auto found = m_responses.find(call.Name());
	if (found == m_responses.end())
		return;
	Response& response = found->second;
	Answer answer;
	// One-time answers take precedence over every kind of lasting response, including a callback.
	if (!response.once.empty())
	{
		answer = response.once.front();
		response.once.pop_front();
	}
	else if (response.kind == Response::Function)
	{
		// A callback works on the call directly and supplies no answer list.
		response.callback(call);
		return;
	}
	else if (response.kind == Response::Fixed)
		answer = response.fixed;
	else
	{
		// A used-up queue leaves the defaults standing.
		if (response.queue.empty())
			return;
		answer = response.queue.front();
		response.queue.pop_front();
	}
	// An answer fills the out-parameters in order and then the result. For two outs and a result,
	// 5, 7, 1 sets all three; 5 alone leaves the second out and the result at their defaults.
	size_t next = 0;
	for (int out = 0; out < call.OutCount() && next < answer.size(); ++out)
		call.SetOut(out, answer[next++]);
	if (call.HasResult() && next < answer.size())
		call.SetResult(answer[next]);
}

uint32_t ScriptHost::LookUpName(const ScriptCall& call, ScriptNameSpace space)
{
	uint32_t id = None;
	const std::string& name = call.TextArgument(0);
	// An unknown name is noted as an error but does not stop the script, which goes on with the id
	// returned here.
	if (!m_world.LookUp(space, name, id))
		m_errors.push_back(std::string(call.Name()) + ": unknown name \"" + name + "\"");
	return id;
}

void ScriptHost::HandleDefault(ScriptCall& call)
{
	// Every out-parameter is written, so the trace shows what the plug-in reads back.
	for (int out = 0; out < call.OutCount(); ++out)
		call.SetOut(out, 0);
	if (call.Info().result == ScriptValueKind::Bool)
		call.SetResult(0);

	// Arming calls are handled entirely here and return before the switch. The two countdowns come
	// first because they need a due time on their own clock, with the delay in argument 1; a
	// negative code means the method arms nothing.
	int code = ScriptTriggers::CodeArmedBy(call.Method());
	if (code == BSE_COUNTDOWN_GAME_TIMER)
	{
		m_triggers.ArmTimer(call, code, ScriptClock::Game, m_gameMs + CountdownMilliseconds(call.FloatArgument(1)));
		return;
	}
	if (code == BSE_COUNTDOWN_SYSTEM_TIMER)
	{
		m_triggers.ArmTimer(call, code, ScriptClock::System, m_systemMs + CountdownMilliseconds(call.FloatArgument(1)));
		return;
	}
	if (code >= 0)
	{
		m_triggers.Arm(call, code);
		return;
	}

	auto u = [&call](int index)
	{ return call.UnsignedArgument(index); };
	switch (call.Method())
	{
	// Look-ups by script name.
	case M::GetObjectID:
		call.SetOut(0, LookUpName(call, ScriptNameSpace::Object));
		break;
	case M::GetMapWaypointID:
		call.SetResult(LookUpName(call, ScriptNameSpace::Waypoint));
		break;
	case M::GetMapWaypointID_2:
		call.SetOut(0, LookUpName(call, ScriptNameSpace::Waypoint));
		break;
	case M::GetCameraBoundaryID:
		call.SetResult(LookUpName(call, ScriptNameSpace::CameraBoundary));
		break;
	case M::GetCameraBoundaryID_2:
		call.SetOut(0, LookUpName(call, ScriptNameSpace::CameraBoundary));
		break;
	case M::CameraMoveToCamWaypoint:
		// The id is not needed; the look-up is made so that a misspelt name is reported.
		LookUpName(call, ScriptNameSpace::CameraWaypoint);
		break;
	case M::CameraFollowPath:
	case M::CameraFollowPath_2:
		LookUpName(call, ScriptNameSpace::CameraPath);
		break;

	// Creations.
	case M::UnitCreate:
	case M::UnitCreateAtLocation:
	case M::UnitCreateOnBuilding:
	case M::UnitCreateWithScale:
		call.SetOut(0, m_world.Create(ScriptEntityKind::Unit, u(0), u(1)));
		break;
	case M::ObjectCreate:
		call.SetOut(0, m_world.Create(ScriptEntityKind::Object, u(0), u(1)));
		break;
	case M::ObjectCreateObject:
		call.SetResult(m_world.Create(ScriptEntityKind::Object, u(0), u(1)));
		break;
	case M::BuildingCreateBuilding:
	case M::BuildingCreateBuildingAtWaypoint:
		call.SetResult(m_world.Create(ScriptEntityKind::Building, u(0), u(1)));
		break;
	case M::CreateAssaultWarParty:
	case M::CreateChargeWarParty:
	case M::CreateRaidingWarParty:
		call.SetOut(0, m_world.Create(ScriptEntityKind::WarParty, 0, u(0)));
		break;
	case M::UnitGeneratorCreate:
		call.SetResult(m_world.Create(ScriptEntityKind::Generator, u(2), u(1)));
		break;
	case M::ScriptGroupCreateGroup:
		call.SetOut(0, m_world.Create(ScriptEntityKind::Group, 0, 0));
		// This method answers twice, with the new id in its out-parameter and success as its
		// result.
		call.SetResult(1);
		break;
	case M::EffectPlayPosition:
	case M::EffectPlayWayPoint:
	case M::EffectPlayWayPoint_2:
		call.SetOut(0, m_world.Create(ScriptEntityKind::Effect, u(0), 0));
		break;
	case M::SoundPlaySound:
		call.SetResult(m_world.Create(ScriptEntityKind::Sound, u(0), 0));
		break;

	// Deaths, deletions and owners.
	case M::UnitKill:
	case M::UnitDelete:
	case M::BuildingDeleteBuilding:
	case M::ObjectKillObject:
	case M::ObjectDeleteObject:
	case M::UnitGeneratorDelete:
	case M::EffectKillEffect:
		m_world.Kill(u(0));
		break;
	case M::AIWarPartyDeleteWarParty:
		// Here the id to remove is the second argument, unlike in the group above.
		m_world.Kill(u(1));
		break;
	case M::DeleteAllUnits:
		// None in place of an owner or type sets no restriction, so this covers every unit.
		m_world.KillAll(ScriptEntityKind::Unit, None, None);
		break;
	case M::KillAllUnitsForPlayer:
	case M::DeleteAllUnitsForPlayer:
		m_world.KillAll(ScriptEntityKind::Unit, u(0), None);
		break;
	case M::UnitKillAll:
		m_world.KillAll(ScriptEntityKind::Unit, u(0), u(1));
		break;
	case M::BuildingDeleteAll:
		m_world.KillAll(ScriptEntityKind::Building, u(0), None);
		break;
	case M::UnitChangePlayer:
	case M::BuildingChangePlayer:
		m_world.ChangeOwner(u(0), u(1));
		break;
	case M::ConvertPlayer:
		m_world.ConvertPlayer(u(0), u(1));
		break;

	// Queries.
	case M::UnitIsUnitAlive:
		call.SetResult(m_world.IsAlive(u(0)) ? 1 : 0);
		break;
	case M::BuildingIsBuildingKilled:
		// An id that was never created does not count as killed; it has to be known and no longer
		// alive.
		call.SetResult(m_world.Find(u(0)) && !m_world.IsAlive(u(0)) ? 1 : 0);
		break;
	case M::BuildingGetPlayerID:
		call.SetResult(m_world.Find(u(0)) ? m_world.Find(u(0))->owner : None);
		break;
	case M::UnitGetType:
		call.SetOut(0, m_world.Find(u(0)) ? m_world.Find(u(0))->type : 0);
		break;
	case M::UnitGetTotalUnitsOnSide:
		call.SetOut(0, m_world.CountAlive(ScriptEntityKind::Unit, u(0), None));
		break;
	case M::UnitGetNumUnitsOfType:
		// This method's arguments come in the opposite order to the building count below, so they
		// are swapped for CountAlive.
		call.SetOut(0, m_world.CountAlive(ScriptEntityKind::Unit, u(1), u(0)));
		break;
	case M::BuildingGetNumBuildingsOfType:
		call.SetOut(0, m_world.CountAlive(ScriptEntityKind::Building, u(0), u(1)));
		break;
	case M::UnitGetFirstUnitOfType:
		call.SetOut(0, m_world.FirstAlive(ScriptEntityKind::Unit, u(0), u(1)));
		break;
	case M::BuildingGetFirstBuildingOfType:
		call.SetOut(0, m_world.FirstAlive(ScriptEntityKind::Building, u(0), u(1)));
		break;
	// Look-ups that callers test for -1 find nothing unless a test says otherwise.
	case M::UnitGetFirstUnitOfTypeNearWaypoint:
	case M::UnitGetFirstUnitNearWaypoint:
	case M::BuildingGetFirstBuildingOfTypeNearWaypoint:
	case M::BuildingGetAttachedResourceID:
		call.SetOut(0, None);
		break;
	case M::GetGameTime:
		// The cast makes the time wrap as a 32-bit counter does, so 4294967301 ms reads as 5.
		// Without it SetResult would clamp to the highest value instead.
		call.SetResult(double(uint32_t(m_gameMs)));
		break;
	case M::GetScriptStatus:
		call.SetResult(m_scriptStatus);
		break;
	case M::SetScriptStatus:
		m_scriptStatus = call.Argument(0).AsInt();
		break;
	case M::DialoguePlayLine:
		call.SetResult(2000);
		break;
	case M::SoundGetMusicSystemVolume:
		call.SetResult(1.0);
		break;
	case M::ScriptGroupAddUnit:
	case M::UnitBattleGearIsUnitValidTarget:
		call.SetResult(1);
		break;
	case M::CinematicPrepareSound:
		for (int out = 0; out < 4; ++out)
			call.SetOut(out, 1.0);
		break;

	// Waits move the clocks only; what falls due waits for the entry point to return.
	// A paused game's clock stands still: a wait for game time then holds until the game
	// resumes (SetPaused(false) lets the held time pass).
	case M::WaitGameTime:
		if (m_paused)
			m_heldGameWaitMs += Milliseconds(call.FloatArgument(0));
		else
			MoveClocks(m_systemMs + Milliseconds(call.FloatArgument(0)));
		break;
	case M::WaitSystemTime:
		// The system clock runs on during a pause, so this wait is never held; MoveClocks decides
		// whether game time passes too.
		MoveClocks(m_systemMs + Milliseconds(call.FloatArgument(0)));
		break;

	// Event switches.
	case M::ClearAllEvents:
		m_triggers.Clear();
		break;
	case M::EnableScriptEventType:
		m_triggers.Enable(call.Argument(0).AsInt(), call.UnsignedArgument(1) != 0);
		break;
	default:
		// Other methods have no effect here: their out-parameters stay zero, as does their result,
		// unless a response sets them.
		break;
	}
}
