// What every mission plug-in test needs around its own cases: a saved block decoded against the
// mission's field table, small trace-building helpers, and a fixture that starts the engine and
// a script host with the mission's world names and plug-in loaded.
//
// Each mission keeps its own field table: it is that mission's state transcribed independently
// of the plug-in, so a writer that drifts from it is caught.
#pragma once

#include "L_Startup.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MissionTest
{

// One field of a saved block: its element count and the width of each element in bytes.
struct SavedField
{
	const char* name;
	int count;
	int width;
};

// One single-valued field of a saved block and its width in bytes.
struct SavedScalar
{
	const char* name;
	int width;
};

// A little-endian element of the given width at the given place in the block.
inline uint32_t ReadSavedElement(const std::vector<uint8_t>& block, size_t at, int width)
{
	uint32_t value = 0;
	for (int b = 0; b < width; ++b)
		value |= uint32_t(block[at + size_t(b)]) << (8 * b);
	return value;
}

// Decodes a block field by field into each field's elements; false when the block's size is not
// the sum of the fields. Any table whose entries carry a name, a count and a width will do.
template <class Table>
bool DecodeSavedBlock(const Table& table, const std::vector<uint8_t>& block,
	std::map<std::string, std::vector<uint32_t>>& fields)
{
	size_t at = 0;
	for (const auto& field : table)
	{
		std::vector<uint32_t>& values = fields[field.name];
		for (int i = 0; i < field.count; ++i)
		{
			if (at + size_t(field.width) > block.size())
				return false;
			values.push_back(ReadSavedElement(block, at, field.width));
			at += size_t(field.width);
		}
	}
	return at == block.size();
}

// Decodes a block of single-valued fields; false when its size is not the sum of the fields.
template <class Table>
bool DecodeSavedBlock(const Table& table, const std::vector<uint8_t>& block, std::map<std::string, uint32_t>& fields)
{
	size_t at = 0;
	for (const auto& field : table)
	{
		if (at + size_t(field.width) > block.size())
			return false;
		fields[field.name] = ReadSavedElement(block, at, field.width);
		at += size_t(field.width);
	}
	return at == block.size();
}

// The state a table entry is read into: its own, unless the entry is one more copy of a state
// the block holds twice (an entry with `state`, that state's name or null for its own, and
// `first`, the element of it where the copy begins).
template <class Field>
std::string SavedStateOf(const Field& field)
{
	if constexpr (requires { field.state; })
		return field.state ? field.state : field.name;
	else
		return field.name;
}
template <class Field>
size_t SavedStateFirst(const Field& field)
{
	if constexpr (requires { field.first; })
		return size_t(field.first);
	else
		return 0;
}
// A copy that Load reads and drops (an entry with `dropped` set): it never changes the state it
// copies, and a save shows that state as Load left it.
template <class Field>
bool SavedStateDropped(const Field& field)
{
	if constexpr (requires { field.dropped; })
		return field.dropped;
	else
		return false;
}

// Where each entry of the table ends in the block.
template <class Table>
std::vector<size_t> SavedFieldEnds(const Table& table)
{
	std::vector<size_t> ends;
	size_t at = 0;
	for (const auto& field : table)
		ends.push_back(at += size_t(field.count * field.width));
	return ends;
}

inline uint32_t FloatBits(float value)
{
	uint32_t bits = 0;
	std::memcpy(&bits, &value, 4);
	return bits;
}

inline std::string Quote(const std::string& name)
{
	return "\"" + name + "\"";
}

// A number as the trace writes it.
inline std::string Str(uint32_t value)
{
	return FormatTraceUnsigned(value);
}

inline void Add(std::vector<std::string>& lines, const std::vector<std::string>& more)
{
	lines.insert(lines.end(), more.begin(), more.end());
}

// The calls one entry point made: the lines after the first occurrence of its '@' line up to
// the next '@' line; empty when it did not run.
inline std::vector<std::string> EntryCalls(const std::vector<std::string>& trace, const std::string& entry)
{
	auto begin = std::find(trace.begin(), trace.end(), entry);
	if (begin == trace.end())
		return {};
	++begin;
	auto end = std::find_if(begin, trace.end(), [](const std::string& line)
		{ return !line.empty() && line[0] == '@'; });
	return std::vector<std::string>(begin, end);
}

// A saved block cut after some whole fields (the version counts as one) and some bytes of the
// next field.
struct SavedBlockCut
{
	size_t fields;
	size_t extra;
};

// Starts the engine and a host for one mission per test, and fails the test on any error the
// host recorded, whether at tear-down or when a test starts the host afresh.
class MissionPluginTest : public testing::Test
{
protected:
	MissionPluginTest(const char* fixturePath, const char* pluginPath)
		: fixturePath_(fixturePath), pluginPath_(pluginPath)
	{
	}

	void SetUp() override
	{
		EngineStartup();
		StartHost();
	}
	void TearDown() override
	{
		CheckErrors();
		host.reset();
		EngineShutdown();
	}

	// A world name's id (None when unknown), as a number and as the trace writes it.
	uint32_t Num(const std::string& name) const { return host->World().IdOf(name); }
	std::string Id(const std::string& name) const { return Str(Num(name)); }

	// The trace of a waypoint table resolved name by name with the returning look-up.
	template <class Names>
	std::vector<std::string> WaypointLookUps(const Names& names) const
	{
		std::vector<std::string> lines;
		for (const auto& name : names)
			lines.push_back("GetMapWaypointID(" + Quote(name) + ") -> " + Id(name));
		return lines;
	}
	// The same with the look-up that writes the id into its out-parameter.
	template <class Names>
	std::vector<std::string> WaypointOutLookUps(const Names& names) const
	{
		std::vector<std::string> lines;
		for (const auto& name : names)
			lines.push_back("GetMapWaypointID(" + Quote(name) + ", &" + Id(name) + ")");
		return lines;
	}

	// A saved game restored into a fresh plug-in: Load makes exactly the load lines, Save then
	// writes back the very block it read, and 0.1 s later come exactly the restore lines.
	void ExpectRestoredAlike(const ScriptSavedGame& saved, const std::vector<std::string>& load,
		const std::vector<std::string>& restore)
	{
		host->Trace().Clear();
		ASSERT_TRUE(host->RestoreGame(saved));
		ExpectExact(Take(), load);
		std::vector<uint8_t> again;
		ASSERT_TRUE(host->Save(again));
		EXPECT_EQ(again, saved.block);
		host->Trace().Clear();
		host->Advance(0.1f);
		ExpectExact(Take(), restore);
	}

	// The plug-in's block as it stands now, decoded by the mission's field table (a failure when
	// it does not decode); the Save leaves nothing in the trace.
	template <class Table>
	std::map<std::string, std::vector<uint32_t>> SavedNow(const Table& table)
	{
		std::vector<uint8_t> block;
		EXPECT_TRUE(host->Save(block));
		host->Trace().Clear();
		std::map<std::string, std::vector<uint32_t>> fields;
		EXPECT_TRUE(DecodeSavedBlock(table, block, fields));
		return fields;
	}

	// Every event code from 0 to 110 with every pair of the numbers, then ten minutes of play:
	// under the sanitizers, whatever the plug-in does with them must stay sound.
	void FireEveryEvent(const std::vector<uint32_t>& numbers)
	{
		for (int code = 0; code <= 110; ++code)
		{
			for (uint32_t p1 : numbers)
				for (uint32_t p2 : numbers)
					host->FireRaw(code, p1, p2);
			host->Trace().Clear();
		}
		host->Advance(600.0f);
		host->Trace().Clear();
	}

	// A new host with the mission's world names, strict about names, and its plug-in loaded. A
	// mission whose host needs more before play overrides this and calls it first.
	virtual void StartHost()
	{
		if (host)
			CheckErrors();
		host = std::make_unique<ScriptHost>();
		std::string error;
		ASSERT_TRUE(host->World().LoadFixtureFile(fixturePath_, error)) << error;
		host->World().SetStrictNames(true);
		ASSERT_TRUE(host->LoadPlugin(pluginPath_)) << host->LastError();
	}
	void CheckErrors()
	{
		for (const std::string& error : host->Errors())
			ADD_FAILURE() << error;
	}

	// The trace since the last take (every line, or the interface calls only), leaving it empty.
	std::vector<std::string> Take()
	{
		std::vector<std::string> lines = host->Trace().Lines();
		host->Trace().Clear();
		return lines;
	}
	std::vector<std::string> TakeCalls()
	{
		std::vector<std::string> calls = host->Trace().Calls();
		host->Trace().Clear();
		return calls;
	}
	// A trace compared line by line, or for the expected lines in order among others; a failure
	// shows the whole trace.
	static void ExpectExact(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
	{
		std::string message;
		EXPECT_TRUE(ScriptTrace::MatchExact(actual, expected, message)) << message << "\n"
																		<< Joined(actual);
	}
	static void ExpectInOrder(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
	{
		std::string message;
		EXPECT_TRUE(ScriptTrace::MatchInOrder(actual, expected, message)) << message << "\n"
																		  << Joined(actual);
	}
	// Load of a block whose version word is 0 or 2 fails before any call, so no restore timer
	// follows.
	void ExpectOtherVersionsRefused(const ScriptSavedGame& saved)
	{
		for (uint32_t version : {0u, 2u})
		{
			SCOPED_TRACE(testing::Message() << "version " << version);
			host->Trace().Clear();
			EXPECT_FALSE(host->RestoreGame(saved, PatchBlock(saved.block, 0, BlockWord(version))));
			host->Advance(0.2f);
			ExpectExact(Take(), {"@Load"});
		}
	}
	// Load of each cut block fails with no call and no restore timer, and leaves exactly the
	// whole fields before the cut replaced: a save afterwards holds the saved game's values up
	// to the cut and the untouched block's (a fresh plug-in's) after it. For tables whose
	// entries carry a name, a count and a width; where a block holds a state twice, every copy
	// of it shows the last whole copy read before the cut (see SavedStateOf).
	template <class Table>
	void ExpectCutBlocksReplaceOnlyWholeFields(const Table& table, const ScriptSavedGame& saved,
		const std::vector<uint8_t>& untouchedBlock, std::initializer_list<SavedBlockCut> cuts)
	{
		const std::vector<size_t> ends = SavedFieldEnds(table);
		for (const SavedBlockCut& cut : cuts)
		{
			ASSERT_LT(cut.fields, ends.size());
			const size_t size = (cut.fields == 0 ? 0 : ends[cut.fields - 1]) + cut.extra;
			ASSERT_LT(size, ends[cut.fields]) << "the cut must fall inside the next field";
			SCOPED_TRACE(testing::Message() << cut.fields << " fields and " << cut.extra << " bytes");
			ExpectFailedLoadReplacesFieldsBefore(table, saved, TruncateBlock(saved.block, size), untouchedBlock,
				cut.fields);
		}
	}
	// Load of a block made from the saved game's (cut, or with a value it refuses) fails with no
	// call and no restore timer, and leaves exactly the first `fieldsRead` entries of the table
	// (the version counts as one) replaced by the saved game's values, the rest as the untouched
	// block (a fresh plug-in's) has them.
	template <class Table>
	void ExpectFailedLoadReplacesFieldsBefore(const Table& table, const ScriptSavedGame& saved,
		const std::vector<uint8_t>& block, const std::vector<uint8_t>& untouchedBlock, size_t fieldsRead)
	{
		std::map<std::string, std::vector<uint32_t>> driven, untouched;
		ASSERT_TRUE(DecodeSavedBlock(table, saved.block, driven));
		ASSERT_TRUE(DecodeSavedBlock(table, untouchedBlock, untouched));
		host->Trace().Clear();
		EXPECT_FALSE(host->RestoreGame(saved, block));
		host->Advance(0.2f);
		ExpectExact(Take(), {"@Load"});

		std::vector<uint8_t> after;
		ASSERT_TRUE(host->Save(after));
		host->Trace().Clear();
		std::map<std::string, std::vector<uint32_t>> fields;
		ASSERT_TRUE(DecodeSavedBlock(table, after, fields));
		// The states as Load left them: the untouched plug-in's, then every whole copy read.
		// The version field is always the one this plug-in writes.
		std::map<std::string, std::vector<uint32_t>> state;
		auto readInto = [&state](const auto& field, const std::vector<uint32_t>& values)
		{
			std::vector<uint32_t>& target = state[SavedStateOf(field)];
			const size_t first = SavedStateFirst(field);
			if (target.size() < first + values.size())
				target.resize(first + values.size());
			std::copy(values.begin(), values.end(), target.begin() + long(first));
		};
		for (const auto& field : table)
			readInto(field, untouched[field.name]);
		size_t index = 0;
		for (const auto& field : table)
		{
			if (index > 0 && index < fieldsRead && !SavedStateDropped(field))
				readInto(field, driven[field.name]);
			++index;
		}
		index = 0;
		for (const auto& field : table)
		{
			if (index > 0)
			{
				const std::vector<uint32_t>& target = state[SavedStateOf(field)];
				const auto first = target.begin() + long(SavedStateFirst(field));
				EXPECT_EQ(fields[field.name], std::vector<uint32_t>(first, first + field.count)) << field.name;
			}
			++index;
		}
	}

	static std::string Joined(const std::vector<std::string>& lines)
	{
		std::string text;
		for (const std::string& line : lines)
			text += line + "\n";
		return text;
	}

	std::unique_ptr<ScriptHost> host;

private:
	const char* fixturePath_;
	const char* pluginPath_;
};

} // namespace MissionTest
