// ScriptHost <plugin.so> [--fixture names.json] [--script steps] [--strict]: the stand-in game
// as a command. ScriptHost --help documents the options and the step language (ScriptSteps).
#include "L_Startup.h"
#include "ScriptHost.h"
#include "ScriptSteps.h"

#include <iostream>

namespace
{
// Exit status 2 marks a bad command line; failures after parsing give 1 through Fail.
int Usage()
{
	std::cerr << "usage: ScriptHost <plugin.so> [--fixture names.json] [--script steps] [--strict] (--help for more)\n";
	return 2;
}

int Fail(const std::string& message)
{
	std::cerr << "ScriptHost: " << message << "\n";
	return 1;
}

int Run(const std::string& plugin, const std::string& fixture, const std::string& script, bool strict)
{
	ScriptHost host;
	std::string error;
	if (!fixture.empty() && !host.World().LoadFixtureFile(fixture, error))
		return Fail(fixture + ": " + error);
	host.World().SetStrictNames(strict);
	std::vector<std::string> steps;
	// Without a steps file the run is a single step, "advance 10".
	if (script.empty())
		steps.push_back("advance 10");
	else if (!ReadStepsFile(script, steps, error))
		return Fail(error);
	if (!host.LoadPlugin(plugin))
		return Fail(host.LastError());

	ScriptSteps runner(host, std::cout);
	if (!script.empty())
		runner.SetStepsFile(script);
	int status = 0;
	if (!runner.RunScript(steps, script.empty() ? "step" : script, error))
	{
		// The trace goes to cout and messages to cerr, so flushing first keeps the trace ahead of
		// the error that ended it.
		std::cout.flush();
		status = Fail(error);
	}
	std::cout.flush();
	// A script that ran to its end still gives status 1 when the host recorded errors on the way.
	for (const std::string& message : host.Errors())
		status = Fail(message);
	host.UnloadPlugin();
	return status;
}
}

int main(int argc, char** argv)
{
	std::string plugin, fixture, script;
	bool strict = false;
	for (int i = 1; i < argc; ++i)
	{
		const std::string argument = argv[i];
		if (argument == "--help" || argument == "-h")
		{
			std::cout << ScriptSteps::Help();
			return 0;
		}
		// An option that needs a value but comes last matches no branch here, and its leading dash
		// keeps it from being taken as the plug-in, so it ends in Usage. A second plug-in path
		// ends there too.
		if (argument == "--fixture" && i + 1 < argc)
			fixture = argv[++i];
		else if (argument == "--script" && i + 1 < argc)
			script = argv[++i];
		else if (argument == "--strict")
			strict = true;
		else if (plugin.empty() && !argument.empty() && argument[0] != '-')
			plugin = argument;
		else
			return Usage();
	}
	if (plugin.empty())
		return Usage();

	// Started only once the arguments are accepted, so help and usage errors return without it.
	// The host is local to Run and is gone before EngineShutdown.
	EngineStartup();
	const int status = Run(plugin, fixture, script, strict);
	EngineShutdown();
	return status;
}
