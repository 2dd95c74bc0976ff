// The plug-ins the load fuzz target drives, in the order its first byte picks them: a seed is
// that byte followed by a block the plug-in saved.
#pragma once

#include <cstddef>
#include <iterator>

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
