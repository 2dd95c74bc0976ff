/*
 * Turns lines of text into calls on a ScriptHost and prints the trace that each step leaves
 * behind. A line is split into words, item names among them are replaced by ids, and the first
 * word picks the branch that checks the arguments and drives the host. A whole run begins with the
 * host's Setup and stops at the first step that fails. The last block and the saved games stay in
 * the object between steps, so a later step can print what an earlier one saved or loaded.
 */
#include "ScriptSteps.h"

#include "BattleScriptTables.h"
#include "ScriptHost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

namespace
{
// Words of a step: white space separates them, a word in double quotes may hold spaces (script
// names such as "Script Waypoint 0"), and '#' outside quotes ends the line.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error)
{
	size_t i = 0;
	while (i < line.size())
	{
		const char c = line[i];
		if (c == '#')
			break;
		// '\r' counts as white space, so a file with CRLF line ends leaves no stray character on
		// the last word.
		if (c == ' ' || c == '\t' || c == '\r')
		{
			++i;
			continue;
		}
		if (c == '"')
		{
			const size_t end = line.find('"', i + 1);
			if (end == std::string::npos)
			{
				error = "a quoted name has no closing quote";
				return false;
			}
			// The quotes are dropped and an empty pair still gives an (empty) word. Scanning goes
			// on right behind the closing quote, so "a"b makes the two words a and b.
			words.push_back(line.substr(i + 1, end - i - 1));
			i = end + 1;
			continue;
		}
		// A bare word also ends at '#', so 5#note gives 5. A quote inside a bare word is an
		// ordinary character and opens nothing.
		const size_t end = line.find_first_of(" \t\r#", i);
		words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
		i = end == std::string::npos ? line.size() : end;
	}
	return true;
}

// The whole word as a number; strtod's partial reads ("5x") and empty words are refused.
bool ParseNumber(const std::string& word, double& value)
{
	// For an empty word strtod stops where the word both starts and ends, so the test below would
	// accept it as 0.
	if (word.empty())
		return false;
	char* end = nullptr;
	value = std::strtod(word.c_str(), &end);
	// The finite test refuses inf, nan and overflowing input such as 1e999. The other forms strtod
	// knows do pass: 1e3 is 1000 and 0x10 is 16.
	return end == word.c_str() + word.size() && std::isfinite(value);
}

// The kinds a "created" step names, as the steps write them.
struct CreatedKind
{
	const char* word;
	// Used in the message for an N above the number created.
	const char* plural;
	ScriptEntityKind kind;
};
// NameItems takes the first entry when a step names no kind, so unit has to stay at the front.
constexpr CreatedKind CreatedKinds[] = {
	{"unit", "units", ScriptEntityKind::Unit},
	{"building", "buildings", ScriptEntityKind::Building},
	{"object", "objects", ScriptEntityKind::Object},
	{"party", "war parties", ScriptEntityKind::WarParty},
	{"generator", "generators", ScriptEntityKind::Generator},
	{"group", "groups", ScriptEntityKind::Group},
	{"effect", "effects", ScriptEntityKind::Effect},
	{"sound", "sounds", ScriptEntityKind::Sound},
};

// Lets an answer step with a misspelt method fail at once, at the line that holds the mistake.
bool IsMethodName(const std::string& name)
{
	for (const BattleScriptMethodInfo& method : BattleScriptMethods)
		if (name == method.name)
			return true;
	return false;
}

// Run does not read this text, so a verb or argument changed there has to be changed here by hand.
const char* const HelpText = R"(usage: ScriptHost PLUGIN.so [--fixture NAMES.json] [--script STEPS] [--strict]
       ScriptHost --help

Stands in for the game: loads the mission-script plug-in, runs its Setup and then the steps
(without --script: advance 10), and prints the trace as it goes: an '@' line for every entry
point the host calls, "Name(arguments) -> result" for every interface call the plug-in makes
(an out-parameter shows as &value, the value the host wrote).

  PLUGIN.so             the plug-in file; a name without a slash is taken in the current folder
  --fixture NAMES.json  the world's script names (a mission folder's <Mission>.names.json);
                        without one, every name the plug-in asks for is made up as it asks
  --script STEPS        a file of steps, one a line
  --strict              a script name the fixture lacks is an error
  --help                this text

Steps. '#' starts a comment. Where a step takes a number, a script name of the fixture stands
for its id; a name with spaces goes in double quotes ("Script Waypoint 0"). Two forms name a
unit without the host's numbering, so a change in what a plug-in creates before it moves no
steps file:

  unit NAME                a placed unit of the fixture by its script name
                             fire 9 unit BERTRAM
  created [KIND] N         the N-th unit (from 1) the host has created in this run, or the
                           N-th item of another KIND: building, object, party, generator,
                           group, effect or sound
                             fire 5 created 3
                             raw 84 created party 2 2

  advance SECONDS          move the clocks, delivering timers in order as they fall due
                             advance 0.1
  pause                    stop the game clock (a WaitGameTime then holds until resume)
                             pause
  resume                   start it again; a held wait's time passes first
                             resume
  fire CODE [P1]           fire the oldest armed registration of the event code (the one
                           armed with that p1); it is an error when none is armed
                             fire 13 HOVEL
  raw CODE P1 P2           deliver an event with these numbers, armed or not
                             raw 28 0 WP_SIEGE
  answer METHOD VALUE...   from now on every call of the method gets these values: its
                           out-parameters in order, then its result (true or false for a flag)
                             answer PlayerIsObjectInLOS true
                             answer ObjectGetHealth 250.0
  answer once METHOD VALUE...
                           the next call only; several queue up and come before the answer
                           above (or the host's own)
                             answer once UnitGetNumUnitsOfType 0
  save                     Save the game, reload the plug-in fresh and Load the block back
                             save
  block                    print the last saved or loaded block in hex, four bytes a group
                             block
  load HEX...              reload the plug-in fresh and Load this block (the hex that block
                           prints; spaces and tabs between digit pairs are allowed)
                             load 01000000 0000803F 0000803F 0000803F 0000803F ...
  loadfile PATH            the same with the bytes of a file; a relative path starts at the
                           steps file's folder
                             loadfile saved-before-the-crash.block
  skip                     call the Skip entry point
                             skip
  abort                    call the Abort entry point
                             abort

A short steps file:

  advance 0.1                        # the start timer: the opening runs
  answer once UnitGetNumUnitsOfType 0
  fire 28 0                          # player 0 reaches the first armed waypoint
  save
  block
  advance 0.1                        # the restore timer

Exit status: 0 when every step ran; 1 when the plug-in or the fixture cannot be loaded, a step
is unknown, malformed or fails (nothing armed, Save or Load false), or, with --strict, the
plug-in asked for a name the fixture lacks; 2 for a wrong command line.
)";
}

const char* ScriptSteps::Help()
{
	return HelpText;
}

// The host keeps its lines; m_printed only marks how far they have been written. With 10 lines
// printed and 13 recorded, the last 3 go out.
void ScriptSteps::PrintTrace()
{
	const std::vector<std::string>& lines = m_host.Trace().Lines();
	if (m_printed > lines.size())
		m_printed = 0; // the trace was cleared
	for (; m_printed < lines.size(); ++m_printed)
		m_out << lines[m_printed] << '\n';
}

// The number reading comes first, so a script name that looks like a number cannot be reached by
// name, not even in quotes.
bool ScriptSteps::Id(const std::string& word, uint32_t& id, std::string& error) const
{
	double value = 0.0;
	if (ParseNumber(word, value))
	{
		// The range joins signed and unsigned 32-bit numbers, so -1 and 4294967295 are both
		// accepted and give the same id.
		if (value != std::floor(value) || value < -2147483648.0 || value > 4294967295.0)
		{
			error = "not a 32-bit whole number: " + word;
			return false;
		}
		// Converting a negative double straight to an unsigned type is undefined, hence the way
		// through int32_t.
		id = value < 0 ? uint32_t(int32_t(value)) : uint32_t(value); // -1 is the all-ones id
		return true;
	}
	id = m_host.World().IdOf(word);
	if (id == ScriptWorld::None)
	{
		error = "neither a number nor a script name of the fixture: " + word;
		return false;
	}
	return true;
}

// Edits the list in place and writes each id as decimal text, so the branches of Run read it like
// a typed number. With "raw 84 created party 2 2" the words from "created" to the first 2 become
// one id, which leaves the four words raw needs.
bool ScriptSteps::NameItems(std::vector<std::string>& words, size_t first, std::string& error) const
{
	for (size_t i = first; i < words.size(); ++i)
	{
		uint32_t id = ScriptWorld::None;
		size_t used = 0;
		if (words[i] == "unit")
		{
			if (i + 1 == words.size())
				return error = "usage: unit NAME", false;
			id = m_host.World().PlacedId(words[i + 1], ScriptEntityKind::Unit);
			if (id == ScriptWorld::None)
				return error = "no unit of the fixture is called " + words[i + 1], false;
			used = 2;
		}
		else if (words[i] == "created")
		{
			const CreatedKind* kind = &CreatedKinds[0]; // units unless a kind is named
			size_t at = i + 1;
			// The kind word is optional: for "created 3" nothing matches and at stays on the
			// number, for "created party 2" it moves one further.
			for (const CreatedKind& named : CreatedKinds)
				if (at < words.size() && words[at] == named.word)
				{
					kind = &named;
					++at;
					break;
				}
			double n = 0.0;
			// The size test must come first, as it guards words[at]. The upper bound keeps the
			// conversion to uint32_t below in range.
			if (at == words.size() || !ParseNumber(words[at], n) || n < 1.0 || n != std::floor(n) || n > 4294967295.0)
				return error = "usage: created [KIND] N, N a whole number from 1", false;
			id = m_host.World().CreatedId(kind->kind, uint32_t(n));
			if (id == ScriptWorld::None)
				return error = "the host has created " + std::to_string(m_host.World().CreatedCount(kind->kind)) + " " +
						   kind->plural + ", not " + words[at],
					   false;
			// Words taken up by the item: 2 for "created 3", 3 for "created party 2".
			used = at + 1 - i;
		}
		else
			continue;
		words[i] = std::to_string(id);
		// The id has replaced the item's first word, so only the other used - 1 words go. The loop
		// then continues with the word after the item.
		words.erase(words.begin() + long(i) + 1, words.begin() + long(i + used));
	}
	return true;
}

bool ScriptSteps::Value(const std::string& word, double& value, std::string& error) const
{
	if (word == "true" || word == "false")
	{
		value = word == "true" ? 1.0 : 0.0;
		return true;
	}
	if (ParseNumber(word, value))
		return true;
	uint32_t id = 0;
	if (!Id(word, id, error))
		return false;
	// A double holds every 32-bit id exactly, so nothing is lost here.
	value = double(id);
	return true;
}

// The block is remembered before anything can fail, so a block step still shows it after a failed
// reload or Load. The reload comes first so that Load meets a fresh plug-in and not the state of
// the running one.
bool ScriptSteps::LoadBlock(const std::vector<uint8_t>& block, std::string& error)
{
	m_block = block;
	if (!m_host.ReloadPlugin())
	{
		error = "cannot reload the plug-in: " + m_host.LastError();
		return false;
	}
	if (!m_host.Load(block))
	{
		error = "Load returned false";
		return false;
	}
	return true;
}

bool ScriptSteps::Run(const std::string& line, std::string& error)
{
	std::vector<std::string> words;
	if (!SplitWords(line, words, error))
		return false;
	// The branches sit in a lambda so that each early return still reaches PrintTrace below: a
	// step that fails also shows the calls it caused.
	const bool ran = [&]
	{
		if (words.empty())
			return true;
		// For answer the replacement starts behind the method name, which is word 1, or word 2
		// after "once". For other verbs it starts right after the verb.
		const bool answerOnce = words[0] == "answer" && words.size() > 1 && words[1] == "once";
		if (!NameItems(words, answerOnce ? 3 : words[0] == "answer" ? 2
																	: 1,
				error))
			return false;
		// Verb and count are read after NameItems, which can shorten the list. The count checks
		// below therefore see one word for each named item.
		const std::string& verb = words[0];
		const size_t count = words.size();
		auto usage = [&](const char* form)
		{
			error = std::string("usage: ") + form + " (in: " + line + ")";
			return false;
		};

		if (verb == "advance")
		{
			double seconds = 0.0;
			if (count != 2 || !ParseNumber(words[1], seconds) || seconds < 0.0)
				return usage("advance SECONDS, a number of 0 or more");
			m_host.Advance(float(seconds));
			return true;
		}
		if (verb == "pause" || verb == "resume" || verb == "skip" || verb == "abort" || verb == "save" || verb == "block")
		{
			if (count != 1)
				return usage((verb + ", alone").c_str());
			if (verb == "pause" || verb == "resume")
				m_host.SetPaused(verb == "pause");
			else if (verb == "skip")
				m_host.Skip();
			else if (verb == "abort")
				m_host.Abort();
			else if (verb == "block")
			{
				// Trace lines still waiting go out first, so the hex stands behind the calls that
				// came before it.
				PrintTrace();
				m_out << "block " << m_block.size() << " bytes: " << BlockToHex(m_block) << '\n';
			}
			else
			{
				ScriptSavedGame saved;
				if (!m_host.SaveGame(saved))
					return error = "Save returned false", false;
				// Block and saved game are stored before the restore, so both remain available
				// when the restore fails.
				m_block = saved.block;
				m_savedGames.push_back(saved);
				if (!m_host.RestoreGame(saved))
					return error = "Load returned false", false;
			}
			return true;
		}
		if (verb == "fire")
		{
			double code = 0.0;
			uint32_t p1 = 0;
			// The upper bound keeps the code well inside int for the casts below.
			if (count < 2 || count > 3 || !ParseNumber(words[1], code) || code < 0 || code != std::floor(code) ||
				code > 1000000)
				return usage("fire CODE [P1]");
			if (count == 3 && !Id(words[2], p1, error))
				return false;
			// The word count decides, not the value of p1, because 0 is a valid p1: "fire 28 0"
			// asks for a registration with p1 0, while "fire 28" leaves p1 open.
			const bool fired = count == 3 ? m_host.FireArmed(int(code), p1) : m_host.FireArmed(int(code));
			if (!fired)
				error = "nothing armed for: " + line;
			return fired;
		}
		if (verb == "raw")
		{
			double code = 0.0;
			uint32_t p1 = 0, p2 = 0;
			if (count != 4 || !ParseNumber(words[1], code) || code < 0 || code != std::floor(code) || code > 1000000)
				return usage("raw CODE P1 P2");
			if (!Id(words[2], p1, error) || !Id(words[3], p2, error))
				return false;
			m_host.FireRaw(int(code), p1, p2);
			return true;
		}
		if (verb == "answer")
		{
			const bool once = count > 1 && words[1] == "once";
			const size_t first = once ? 2 : 1;
			// The method and at least one value must follow; "answer once M 0" has first 2 and
			// count 4, which just passes.
			if (count < first + 2)
				return usage("answer [once] METHOD VALUE...");
			const std::string& method = words[first];
			if (!IsMethodName(method))
				return error = "no interface method is called " + method, false;
			ScriptHost::Answer answer;
			for (size_t i = first + 1; i < count; ++i)
			{
				double value = 0.0;
				if (!Value(words[i], value, error))
					return false;
				answer.push_back(value);
			}
			if (once)
				m_host.RespondOnce(method, answer);
			else
				m_host.Respond(method, answer);
			return true;
		}
		if (verb == "load")
		{
			std::string hex;
			// The space keeps word borders visible to BlockFromHex, which then refuses a digit
			// pair split over two words.
			for (size_t i = 1; i < count; ++i)
				hex += words[i] + " ";
			std::vector<uint8_t> block;
			// Without any hex word the text would decode to an empty block and succeed, so the
			// count is tested as well.
			if (count < 2 || !BlockFromHex(hex, block))
				return usage("load HEX..., pairs of hex digits");
			return LoadBlock(block, error);
		}
		if (verb == "loadfile")
		{
			if (count != 2)
				return usage("loadfile PATH");
			// Only a path starting with '/' is absolute here; with no base folder the path is used
			// as written.
			const std::string path =
				words[1][0] == '/' || m_baseFolder.empty() ? words[1] : m_baseFolder + "/" + words[1];
			std::ifstream file(path, std::ios::binary);
			if (!file)
				return error = "cannot open " + path, false;
			std::vector<uint8_t> block{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
			if (file.bad())
				return error = "cannot read " + path, false;
			return LoadBlock(block, error);
		}
		error = "unknown step: " + line + " (ScriptHost --help lists the steps)";
		return false;
	}();
	PrintTrace();
	return ran;
}

// A path without a folder part has an empty parent, which leaves loadfile in the current folder.
void ScriptSteps::SetStepsFile(const std::string& path)
{
	SetBaseFolder(std::filesystem::path(path).parent_path().string());
}

// Setup is called here and not in Run, so a caller that feeds single lines to Run has to set up
// the host itself.
bool ScriptSteps::RunScript(const std::vector<std::string>& steps, const std::string& source, std::string& error)
{
	m_host.Setup();
	PrintTrace();
	for (size_t i = 0; i < steps.size(); ++i)
	{
		std::string message;
		if (!Run(steps[i], message))
		{
			// The number is the index plus one. Blank and comment lines are elements of steps too,
			// so for a steps file it is the real line in the file.
			error = source + ":" + std::to_string(i + 1) + ": " + message;
			return false;
		}
	}
	return true;
}

bool ScriptSteps::RunStepsFile(const std::string& path, std::string& error)
{
	std::vector<std::string> steps;
	// Reading comes first, so a file that cannot be opened leaves the base folder as it was and
	// the host without a Setup.
	if (!ReadStepsFile(path, steps, error))
		return false;
	SetStepsFile(path);
	return RunScript(steps, path, error);
}

bool ReadStepsFile(const std::string& path, std::vector<std::string>& steps, std::string& error)
{
	// With an error code is_directory does not throw; a missing path counts as no folder and gets
	// its message from the open below. A folder needs its own test because on Linux it may open as
	// a stream and then yield no lines.
	std::error_code ignored;
	if (std::filesystem::is_directory(path, ignored))
		return error = path + " is a folder, not a steps file", false;
	std::ifstream file(path);
	if (!file)
		return error = "cannot open " + path, false;
	for (std::string line; std::getline(file, line);)
		steps.push_back(line);
	return true;
}

std::string BlockToHex(const std::vector<uint8_t>& block)
{
	static const char Digits[] = "0123456789ABCDEF";
	std::string text;
	for (size_t i = 0; i < block.size(); ++i)
	{
		if (i != 0 && i % 4 == 0)
			text += ' ';
		text += Digits[block[i] >> 4];
		text += Digits[block[i] & 15];
	}
	return text;
}

// Decodes digit by digit, with high holding the first digit of an open pair: for "3F" it is 3,
// then 3 << 4 | 15 gives the byte 63. Empty text succeeds with an empty block. After a failure the
// block holds the pairs read so far.
bool BlockFromHex(const std::string& text, std::vector<uint8_t>& block)
{
	auto digit = [](char c)
	{
		if (c >= '0' && c <= '9')
			return c - '0';
		if (c >= 'a' && c <= 'f')
			return c - 'a' + 10;
		if (c >= 'A' && c <= 'F')
			return c - 'A' + 10;
		return -1;
	};
	block.clear();
	// -1 means that no pair is open; 0 would not do, since it is a valid digit.
	int high = -1;
	for (char c : text)
	{
		if (c == ' ' || c == '\t')
		{
			if (high >= 0)
				return false; // a space inside a pair
			continue;
		}
		const int value = digit(c);
		if (value < 0)
			return false;
		if (high < 0)
			high = value;
		else
		{
			block.push_back(uint8_t(high << 4 | value));
			high = -1;
		}
	}
	// A digit still waiting for its partner means an odd count, as in "01 0".
	return high < 0;
}
