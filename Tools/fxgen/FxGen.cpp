/*
 * Both directions run a record's own Transfer walk. A text is parsed and its format checked,
 * EffectJsonReader fills a record from the tree, and EffectFileWriter walks that record into a
 * memory file whose bytes are returned. CompileJson chooses the record type by format and does
 * both halves, while the parse and write functions each offer one half.
 */
#include "FxGen.h"

#include "EffectFileWriter.h"
#include "EffectJsonReader.h"
#include "L_EffectDefinition.h"
#include "L_File.h"
#include "L_TextureAnimation.h"
#include "L_UVAnimation.h"

#include <nlohmann/json.hpp>

namespace fxgen
{
namespace
{
using Json = nlohmann::json;

// The description's object and its format; false when it is not one.
bool ParseDescription(const std::string& text, Json& root, std::string& format, std::string& error)
{
	// With exceptions switched off, a syntax error gives a discarded value, so it must be tested
	// before members are looked up.
	root = Json::parse(text, nullptr, false);
	if (root.is_discarded() || !root.is_object())
	{
		error = "the description is not a JSON object";
		return false;
	}
	const auto it = root.find("format");
	if (it == root.end() || !it->is_string())
	{
		error = "format: \"EFTD\", \"UVAD\" or \"TANM\" is expected";
		return false;
	}
	format = it->get<std::string>();
	return true;
}

template <typename Record>
std::vector<uint8_t> Write(Record& record)
{
	L_File file;
	file.CreateMemory();
	EffectFileWriter writer(file);
	record.Transfer(writer);
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	file.GetMemoryBlock(data, size);
	// The bytes are copied out before the local memory file is destroyed.
	return std::vector<uint8_t>(data, data + size);
}

// The record from a description already parsed; every member must be one of its fields.
template <typename Record>
bool Fill(const Json& root, Record& record, std::string& error)
{
	EffectJsonReader reader(&root, error);
	// A failed walk has not asked for its remaining names, so checking the members then would
	// replace the real error with a misleading one.
	return record.Transfer(reader) && reader.CheckMembers();
}

// Fills the caller's record, so a field left out keeps whatever that record already held. A wrong
// format is refused before the record is touched.
template <typename Record>
bool Parse(const std::string& text, const char* expected, Record& record, std::string& error)
{
	Json root;
	std::string format;
	if (!ParseDescription(text, root, format, error))
		return false;
	if (format != expected)
	{
		error = "format: \"" + std::string(expected) + "\" is expected";
		return false;
	}
	return Fill(root, record, error);
}

// Starts from a freshly constructed record, and assigns bytes only once it is filled, so a refused
// description leaves the caller's vector unchanged.
template <typename Record>
bool Compile(const Json& root, std::vector<uint8_t>& bytes, std::string& error)
{
	Record record;
	if (!Fill(root, record, error))
		return false;
	bytes = Write(record);
	return true;
}
}

bool ParseEffectDefinition(const std::string& text, L_EffectDefinition& definition, std::string& error)
{
	return Parse(text, "EFTD", definition, error);
}

bool ParseUVAnimation(const std::string& text, L_UVAnimation& animation, std::string& error)
{
	return Parse(text, "UVAD", animation, error);
}

bool ParseTextureAnimation(const std::string& text, L_TextureAnimation& animation, std::string& error)
{
	return Parse(text, "TANM", animation, error);
}

std::vector<uint8_t> WriteEffectDefinition(L_EffectDefinition& definition)
{
	return Write(definition);
}

std::vector<uint8_t> WriteUVAnimation(L_UVAnimation& animation)
{
	return Write(animation);
}

std::vector<uint8_t> WriteTextureAnimation(L_TextureAnimation& animation)
{
	return Write(animation);
}

bool CompileJson(const std::string& text, std::vector<uint8_t>& bytes, std::string& error)
{
	Json root;
	std::string format;
	if (!ParseDescription(text, root, format, error))
		return false;
	if (format == "EFTD")
		return Compile<L_EffectDefinition>(root, bytes, error);
	if (format == "UVAD")
		return Compile<L_UVAnimation>(root, bytes, error);
	if (format == "TANM")
		return Compile<L_TextureAnimation>(root, bytes, error);
	// Reached when format is a string but none of the three, such as "MATL".
	error = "format: \"EFTD\", \"UVAD\" or \"TANM\" is expected";
	return false;
}
}
