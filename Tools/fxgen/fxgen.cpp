// fxgen: compiles an effect description (JSON) into its engine file.
//
//   fxgen -o OUTPUT INPUT.json
//
// The description's "format" says which file it becomes: "EFTD", "UVAD" or "TANM" (FxGen.h).
#include "FxGen.h"
#include "L_Startup.h"
#include "ToolCommandLine.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc != 4 || std::string(argv[1]) != "-o")
	{
		std::fprintf(stderr, "usage: fxgen -o OUTPUT INPUT.json\n");
		return ExitBadArguments;
	}
	std::ifstream input(argv[3], std::ios::binary);
	if (!input)
	{
		std::fprintf(stderr, "fxgen: cannot read %s\n", argv[3]);
		return ExitFailed;
	}
	std::ostringstream text;
	text << input.rdbuf();
	std::vector<uint8_t> bytes;
	std::string error;
	if (!fxgen::CompileJson(text.str(), bytes, error))
	{
		std::fprintf(stderr, "fxgen: %s: %s\n", argv[3], error.c_str());
		return ExitFailed;
	}
	return SaveCommandOutput("fxgen", argv[2], bytes.data(), bytes.size()) ? 0 : ExitFailed;
}
