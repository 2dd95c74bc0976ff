// ScriptHost <plugin.so> [--fixture names.json] [--script steps] [--strict]
//
// Loads a plug-in, runs its Setup, then the steps of the script (by default: advance 10
// seconds), and prints the trace. A step is one line:
//   advance SECONDS        move the clocks, delivering timers as they fall due
//   fire CODE [P1]         fire the oldest armed registration of the code (with that p1)
//   raw CODE P1 P2         deliver an event nobody armed
//   pause | resume         stop or restart the game clock
//   save                   save, reload the plug-in fresh and load the block
//   skip | abort           call the entry point
// '#' starts a comment. Exit status 1 when loading fails or a step or name was not found.
#include "L_Startup.h"
#include "ScriptHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
bool RunStep(ScriptHost& host, const std::string& line, std::string& error)
{
	std::istringstream words(line.substr(0, line.find('#')));
	std::string verb;
	if (!(words >> verb))
		return true;
	if (verb == "advance")
	{
		float seconds = 0.0f;
		if (!(words >> seconds))
			return error = "advance needs seconds", false;
		host.Advance(seconds);
		return true;
	}
	if (verb == "fire")
	{
		int code = 0;
		uint32_t p1 = 0;
		if (!(words >> code))
			return error = "fire needs a code", false;
		bool fired = (words >> p1) ? host.FireArmed(code, p1) : host.FireArmed(code);
		if (!fired)
			error = "nothing armed for: " + line;
		return fired;
	}
	if (verb == "raw")
	{
		int code = 0;
		long long p1 = 0, p2 = 0;
		if (!(words >> code >> p1 >> p2))
			return error = "raw needs a code and two numbers", false;
		host.FireRaw(code, uint32_t(p1), uint32_t(p2));
		return true;
	}
	if (verb == "pause" || verb == "resume")
	{
		host.SetPaused(verb == "pause");
		return true;
	}
	if (verb == "save")
	{
		ScriptSavedGame saved;
		if (!host.SaveGame(saved))
			return error = "Save returned false", false;
		if (!host.RestoreGame(saved))
			return error = "Load returned false", false;
		return true;
	}
	if (verb == "skip")
	{
		host.Skip();
		return true;
	}
	if (verb == "abort")
	{
		host.Abort();
		return true;
	}
	error = "unknown step: " + line;
	return false;
}
}

int main(int argc, char** argv)
{
	EngineStartup();
	std::string plugin, fixture, script;
	bool strict = false;
	for (int i = 1; i < argc; ++i)
	{
		std::string argument = argv[i];
		if (argument == "--fixture" && i + 1 < argc)
			fixture = argv[++i];
		else if (argument == "--script" && i + 1 < argc)
			script = argv[++i];
		else if (argument == "--strict")
			strict = true;
		else if (plugin.empty() && argument[0] != '-')
			plugin = argument;
		else
		{
			std::cerr << "usage: ScriptHost <plugin.so> [--fixture names.json] [--script steps] [--strict]\n";
			return 2;
		}
	}
	if (plugin.empty())
	{
		std::cerr << "usage: ScriptHost <plugin.so> [--fixture names.json] [--script steps] [--strict]\n";
		return 2;
	}

	ScriptHost host;
	std::string error;
	if (!fixture.empty() && !host.World().LoadFixtureFile(fixture, error))
	{
		std::cerr << "ScriptHost: " << error << "\n";
		return 1;
	}
	host.World().SetStrictNames(strict);
	if (!host.LoadPlugin(plugin))
	{
		std::cerr << "ScriptHost: " << host.LastError() << "\n";
		return 1;
	}

	std::vector<std::string> steps = {"advance 10"};
	if (!script.empty())
	{
		std::ifstream file(script);
		if (!file)
		{
			std::cerr << "ScriptHost: cannot open " << script << "\n";
			return 1;
		}
		steps.clear();
		for (std::string line; std::getline(file, line);)
			steps.push_back(line);
	}

	int status = 0;
	host.Setup();
	for (const std::string& step : steps)
	{
		if (!RunStep(host, step, error))
		{
			std::cerr << "ScriptHost: " << error << "\n";
			status = 1;
			break;
		}
	}
	std::cout << host.Trace().Text();
	for (const std::string& message : host.Errors())
	{
		std::cerr << "ScriptHost: " << message << "\n";
		status = 1;
	}
	host.UnloadPlugin();
	EngineShutdown();
	return status;
}
