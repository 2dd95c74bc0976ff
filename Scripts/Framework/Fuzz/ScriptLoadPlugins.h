// The plug-ins the load fuzz target drives, in the order its first byte picks them: a seed is
// that byte followed by a block the plug-in saved. The conformance suite and the run benchmark
// take the missions from the same list.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>

struct ScriptLoadPlugin
{
	const char* deliverable;
};

inline constexpr ScriptLoadPlugin ScriptLoadPlugins[] = {{"Brandmere_Gorge"}, {"DS01_Mouths_of_Veldrin"},
	{"DS02_Beacons_of_Arvenor"}, {"DS03_Opening_the_Road"}, {"DS04_Gloom_Returns"}, {"DS05_Sweep_of_the_Gravenwood"},
	{"DS06_Birth_of_the_Grathkai"}, {"DS07_Vael_Skorra"}, {"DS08_Nethel_Road"}, {"DS09_Hidden_Scheme"},
	{"DS10_Kethra_Ilven"}, {"Dark_Side_Primer"}, {"FrontScene"}, {"LS01_Ashen_Shelf"},
	{"LS02_Siege_of_the_Cobalt_Fells"}, {"LS03_Vorsk_Halden"}, {"LS04_Vorsk_Halden"}, {"LS05_Vorsk_Halden"},
	{"LS06_Kethra_Nethel"}, {"LS07_Bridge_of_Caldrun"}, {"LS08_Sylvareth"}, {"LS09_Purge_Of_Brayholt"},
	{"LS10_Pyrrhak"}, {"Light_Side_Primer_1"}, {"Light_Side_Primer_2"}, {"Light_Side_Primer_3"}};
inline constexpr size_t ScriptLoadPluginCount = std::size(ScriptLoadPlugins);

// The file of a deliverable in a list of built plug-in files separated by ':' (the build's
// TovaraPlugins files); empty when the build made none.
inline std::string BuiltPluginPath(const std::string& list, const std::string& deliverable)
{
	for (size_t start = 0; start <= list.size();)
	{
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		const std::string path = list.substr(start, end - start);
		if (std::filesystem::path(path).stem() == deliverable)
			return path;
		start = end + 1;
	}
	return {};
}

// A file of a mission's folder under the source tree: its fixture (".names.json") or its steps
// file (".steps").
inline std::string MissionFile(const std::string& sourceFolder, const std::string& deliverable, const char* extension)
{
	return sourceFolder + "/Scripts/Missions/" + deliverable + "/" + deliverable + extension;
}
