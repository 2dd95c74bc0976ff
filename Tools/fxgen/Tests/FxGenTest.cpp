// The effect writer: descriptions it refuses (with the place and the reason), defaults for what
// a description leaves out, and deterministic output.
#include "FxGen.h"
#include "L_EffectDefinition.h"
#include "L_Startup.h"
#include "L_UVAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Compiles a description that must be refused and returns the message. The expectation is not
// fatal: if the description compiles, its text is printed and the test goes on with whatever error
// holds.
std::string ErrorOf(const char* description)
{
	std::vector<uint8_t> bytes;
	std::string error;
	EXPECT_FALSE(fxgen::CompileJson(description, bytes, error)) << description;
	return error;
}
}

// Compares whole messages, path included, so rewording an error in the reader or the compiler
// means changing the table here too.
TEST(FxGen, RefusesBadDescriptionsNamingThePlace)
{
	EngineStartup();
	struct Case
	{
		const char* description;
		const char* error;
	};
	// The numeric cases sit just outside a limit or well past it: 5000000000 is above 4294967295,
	// nine children exceed eight slots, and the name has 26 + 6 = 32 letters where 31 fit. The
	// loop member is refused because a sprite of version 1.0 never asks for it. For lights, a
	// number inside the list fails when the item is entered, but an object in place of the list
	// fails earlier, when it is counted.
	const Case cases[] = {
		{"[1, 2]", "the description is not a JSON object"},
		{"{ \"format\": 1 }", "format: \"EFTD\", \"UVAD\" or \"TANM\" is expected"},
		{"{ \"format\": \"MATL\" }", "format: \"EFTD\", \"UVAD\" or \"TANM\" is expected"},
		{"{ \"format\": \"EFTD\", \"duration\": 5000000000 }", "duration: an integer from -2147483648 to 4294967295 is expected"},
		{"{ \"format\": \"EFTD\", \"durration\": 5 }", "durration: no such field here (or the block's version does not store it)"},
		{"{ \"format\": \"EFTD\", \"sprites\": [ { \"version\": 1.0, \"loop\": 1 } ] }",
			"sprites[0].loop: no such field here (or the block's version does not store it)"},
		{"{ \"format\": \"EFTD\", \"sprites\": [ { \"keys\": [ { \"uv\": { \"texture\": \"a\" } } ] } ] }",
			"sprites[0].keys[0].uv.texture: an integer from -2147483648 to 4294967295 is expected"},
		{"{ \"format\": \"EFTD\", \"sprites\": [ { \"motion\": { \"keys\": [ { \"version\": 0.5 } ] } } ] }",
			"sprites[0].motion.keys[0].version: motion key version is not one the engine reads"},
		{"{ \"format\": \"EFTD\", \"emitters\": [ { \"keys\": [ { \"children\": [0,1,2,3,4,5,6,7,8] } ] } ] }",
			"emitters[0].keys[0].children: a list of at most 8 integers is expected"},
		{"{ \"format\": \"EFTD\", \"emitters\": [ { \"name\": \"abcdefghijklmnopqrstuvwxyzabcdef\" } ] }",
			"emitters[0].name: at most 31 characters fit"},
		{"{ \"format\": \"EFTD\", \"lights\": [ 3 ] }", "lights[0]: an object is expected"},
		{"{ \"format\": \"EFTD\", \"lights\": { \"a\": 1 } }", "lights: a list is expected"},
		{"{ \"format\": \"UVAD\", \"rotation\": 1.5 }", "rotation: an integer from -2147483648 to 4294967295 is expected"},
		{"{ \"format\": \"TANM\", \"frames\": [ 1, \"b\" ] }", "frames: integers from -2147483648 to 2147483647 are expected"},
		{"{ \"format\": \"TANM\", \"version\": 0.5 }", "version: texture animation version is not one the engine reads"},
	};
	// Each mismatch is reported with its description, and the remaining cases still run.
	for (const Case& c : cases)
		EXPECT_EQ(ErrorOf(c.description), c.error) << c.description;
}

// The empty objects make the lists one item long without giving a single field, so the values read
// below are the ones the records were constructed with.
TEST(FxGen, LeftOutFieldsKeepTheEnginesDefaults)
{
	EngineStartup();
	L_EffectDefinition definition;
	std::string error;
	ASSERT_TRUE(fxgen::ParseEffectDefinition(R"({ "format": "EFTD", "trails": [ {} ],
	  "emitters": [ { "keys": [ {} ], "path": [ {} ] } ] })",
		definition, error))
		<< error;
	EXPECT_EQ(definition.duration, 1000u);
	EXPECT_EQ(definition.trails[0].motion.inheritVelocity, 0);
	EXPECT_EQ(definition.trails[0].life, 1000u);
	EXPECT_EQ(definition.trails[0].reactionTargets[15], -1);
	EXPECT_EQ(definition.emitters[0].childKind, 0xFFFFFFFFu);
	EXPECT_EQ(definition.emitters[0].keys.keys[0].speed, 5.0f);
	// The description gives no children, so all eight slots stay untouched; the last one is looked
	// at here.
	EXPECT_EQ(definition.emitters[0].keys.keys[0].children[7], -1);
	EXPECT_EQ(definition.emitters[0].path.keys.keys[0].rotation.w, 1.0f);

	L_UVAnimation uv;
	ASSERT_TRUE(fxgen::ParseUVAnimation(R"({ "format": "UVAD", "version": 1.0 })", uv, error)) << error;
	// Naming a version alone must leave the animation equal to a freshly constructed one.
	EXPECT_TRUE(uv.Equals(L_UVAnimation()));
	// The text is a valid object with a known format, yet this parser takes only its own and
	// refuses it before filling uv.
	EXPECT_FALSE(fxgen::ParseUVAnimation(R"({ "format": "EFTD" })", uv, error));
	EXPECT_EQ(error, "format: \"UVAD\" is expected");
}

// Compiles the same text twice into separate vectors; bytes left uninitialised in padding or names
// could differ between the two. The fixed offsets that follow then show that those bytes are
// really zero, not merely equal.
TEST(FxGen, OutputIsDeterministicWithZeroPadding)
{
	EngineStartup();
	const char* description = R"({ "format": "EFTD", "looping": 1,
	  "sprites": [ { "name": "A", "keys": [ { "useInstanceColor": 1, "uv": { "option": 2 } } ] } ] })";
	std::vector<uint8_t> first, second;
	std::string error;
	ASSERT_TRUE(fxgen::CompileJson(description, first, error)) << error;
	ASSERT_TRUE(fxgen::CompileJson(description, second, error)) << error;
	EXPECT_EQ(first, second);
	// The looping byte and its three bytes of padding; the reserved word.
	ASSERT_GE(first.size(), 52u);
	EXPECT_EQ(first[20], 1);
	// The bytes are joined with OR, so the result is 0 only when each of them is 0.
	EXPECT_EQ(first[21] | first[22] | first[23], 0);
	EXPECT_EQ(first[48] | first[49] | first[50] | first[51], 0);
	// The name "A" fills its 64 bytes with zeros after the letter.
	const size_t name = 52 + 11 + 4;
	// The name starts at byte 67. Its first UTF-16 unit is stored low byte first, so the letter is
	// at 67 and zeros must fill 68 to 130.
	EXPECT_EQ(first[name], 'A');
	for (size_t i = name + 1; i < name + 64; ++i)
		EXPECT_EQ(first[i], 0) << i;
}
