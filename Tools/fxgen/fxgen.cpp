// fxgen: compiles an effect description (JSON) into its engine file.
//
//   fxgen -o OUTPUT INPUT.json
//
// The description's "format" says which file it becomes: "EFTD", "UVAD" or "TANM" (FxGen.h).
#include "FxGen.h"
#include "L_Startup.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc != 4 || std::string(argv[1]) != "-o")
	{
		std::fprintf(stderr, "usage: fxgen -o OUTPUT INPUT.json\n");
		return 2;
	}
	std::ifstream input(argv[3], std::ios::binary);
	if (!input)
	{
		std::fprintf(stderr, "fxgen: cannot read %s\n", argv[3]);
		return 1;
	}
	std::ostringstream text;
	text << input.rdbuf();
	std::vector<uint8_t> bytes;
	std::string error;
	if (!fxgen::CompileJson(text.str(), bytes, error))
	{
		std::fprintf(stderr, "fxgen: %s: %s\n", argv[3], error.c_str());
		return 1;
	}
	std::ofstream output(argv[2], std::ios::binary);
	output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	output.close();
	if (!output)
	{
		std::fprintf(stderr, "fxgen: cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
