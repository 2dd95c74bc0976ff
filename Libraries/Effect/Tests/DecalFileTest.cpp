// The decal's byte form: hand-written versions 1 and 2 load field by field with the bytes they
// lack at their reset values, Save writes version 3 in 284 bytes and a load of it saves the
// same bytes, and bad versions, truncations and impossible cell windows fail and leave the
// decal reset.
#include "L_Decal.h"
#include "L_File.h"
#include "L_Startup.h"
#include "MemoryFileSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Version 1, field by field; version 2 adds the no-height-test byte after "mature".
const char* const HeadHex =
	"0000803F 0000803F 0000803F 0000803F" // scale (1, 1, 1, 1)
	"0000803F 0000803F 0000803F 0000803F" // previous scale
	"00002041 00004040 00000000 0000803F" // position (10, 3, 0, 1)
	"00002041 00004040 00000000 0000803F" // previous position
	"DB0F4940 DB0F4940" // angle and previous angle: pi
	"0000003F 0000803F" // current alpha 0.5, target alpha 1
	"00000040 00004040 00000040 00004040" // current and previous size (2, 3)
	"0000803F 0000803F 00000040 00004040" // start size (1, 1), end size (2, 3)
	"E8030000 64000000 C8000000" // time base 1000, fade-in delay 100 and time 200
	"FFFFFFFF 00000000 00000000 00000000" // no fade-out, fade-out time, resize delay and time
	"00 00" // expired, start pending
	"0000FFFF 00FF00FF" // diffuse 0xFFFF0000, specular 0xFF00FF00
	"05000000 FFFFFFFF" // sort key 5, priority -1
	"00 07 00 01 01 01"; // always draw, spare, blends diffuse, can be on water, on the surface, mature
const char* const TailHex =
	"00 01" // dirty, visible
	"02000000 01000000 00000000 00000000 05000000 05000000" // window: first (2, 1), 5 x 5
	"FFFFFFFF FFFFFFFF 00000000 00000000 00000000 00000000" // drawn window: none
	"ABAAAA3F 00002040 00000000 00000000 ABAAAA3E 0000003F" // U 4/3, V 2.5, offsets, steps 1/3, 0.5
	"0000C03F 0000C03F 0000803F 0000803F" // bounds: half extents (1.5, 1.5, 1, 1)
	"00002041 00004040 00008040 0000803F" // centre (10, 3, 4, 1)
	"0000803F" // half height 1
	"01 01 01 01"; // active, shown, marked, additive

Bytes VersionForm(const char* version, const char* extra)
{
	return FromHex((std::string(version) + HeadHex + extra + TailHex).c_str());
}

Bytes Saved(L_Decal& decal, bool* succeeded = nullptr)
{
	return WriteToBytes([&](L_File& file)
		{ return decal.Save(file); },
		succeeded);
}

bool Load(L_Decal& decal, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return decal.Load(file);
}

void Poke(Bytes& bytes, size_t offset, int32_t value)
{
	std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A decal whose every stored field differs from its reset value.
void Busy(L_Decal& decal)
{
	decal.scale = L_Vector(2, 3, 4, 5);
	decal.position = L_Vector(1, 2, 3, 4);
	decal.angle = 0.5f;
	decal.targetAlpha = 0.75f;
	decal.endWidth = 6;
	decal.fadeOutStart = 7;
	decal.startPending = 1;
	decal.specularColor = L_Color(0x12345678u);
	decal.priority = 9;
	decal.noHeightTest = 1;
	decal.blendsTerrainSpecular = 0;
	decal.firstColumn = 4;
	decal.columnCount = 3;
	decal.stepV = 0.25f;
	decal.bounds.max = L_Vector(5, 6, 7, 8);
	decal.additive = 1;
}
}

class DecalFileTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
};

TEST_F(DecalFileTest, OlderVersionsLoadWithTheMissingBytesAtTheirResetValues)
{
	const Bytes one = VersionForm("01000000", "");
	const Bytes two = VersionForm("02000000", "01");
	ASSERT_EQ(one.size(), 282u);
	ASSERT_EQ(two.size(), 283u);
	for (const Bytes* form : {&one, &two})
	{
		const bool second = form == &two;
		SCOPED_TRACE(second ? "version 2" : "version 1");
		L_Decal decal;
		decal.noHeightTest = 1;
		decal.blendsTerrainSpecular = 0;
		ASSERT_TRUE(Load(decal, *form));
		EXPECT_EQ(decal.noHeightTest, second ? 1 : 0);
		EXPECT_EQ(decal.blendsTerrainSpecular, 1);
		EXPECT_EQ(decal.position, L_Vector(10, 3, 0));
		EXPECT_EQ(decal.angle, 3.1415927f);
		EXPECT_FLOAT_EQ(decal.rotation.cosine, -1.0f); // recomputed from the angle
		EXPECT_EQ(decal.currentHeight, 3.0f);
		EXPECT_EQ(decal.endHeight, 3.0f);
		EXPECT_EQ(decal.timeBase, 1000u);
		EXPECT_EQ(decal.fadeInTime, 200u);
		EXPECT_EQ(decal.fadeOutStart, L_Decal::FadeOutNotStarted);
		EXPECT_EQ(decal.diffuseColor.value, 0xFFFF0000u);
		EXPECT_EQ(decal.specularColor.value, 0xFF00FF00u);
		EXPECT_EQ(decal.sortKey, 5);
		EXPECT_EQ(decal.priority, -1);
		EXPECT_EQ(decal.alwaysDraw, 0);
		EXPECT_EQ(decal.spare, 7);
		EXPECT_EQ(decal.blendsTerrainDiffuse, 0);
		EXPECT_EQ(decal.mature, 1);
		EXPECT_EQ(decal.dirty, 0);
		EXPECT_EQ(decal.visible, 1);
		EXPECT_EQ(decal.firstColumn, 2);
		EXPECT_EQ(decal.firstRow, 1);
		EXPECT_EQ(decal.rowCount, 5);
		EXPECT_EQ(decal.drawnFirstRow, -1);
		EXPECT_EQ(decal.spanV, 2.5f);
		EXPECT_EQ(decal.stepV, 0.5f);
		EXPECT_EQ(decal.bounds.min, L_Vector(1.5f, 1.5f, 1.0f));
		EXPECT_EQ(decal.bounds.max, L_Vector(10, 3, 4));
		EXPECT_EQ(decal.halfHeight, 1.0f);
		EXPECT_EQ(decal.additive, 1);

		// Saved again, it is version 3 with the two newer bytes in place.
		const Bytes three = Saved(decal);
		ASSERT_EQ(three.size(), L_Decal::FileBytes);
		EXPECT_EQ(three[0], 3);
		EXPECT_EQ(three[168], second ? 1 : 0); // no height test
		EXPECT_EQ(three[169], 1); // blends specular
		EXPECT_TRUE(std::equal(three.begin() + 4, three.begin() + 168, form->begin() + 4));
		EXPECT_TRUE(std::equal(three.begin() + 170, three.end(), form->end() - 114));
	}
}

TEST_F(DecalFileTest, SaveWritesVersion3AndALoadSavesTheSameBytes)
{
	L_Decal reset;
	bool saved = false;
	const Bytes fresh = Saved(reset, &saved);
	ASSERT_TRUE(saved);
	ASSERT_EQ(fresh.size(), 284u);
	EXPECT_EQ(fresh[0], 3);
	EXPECT_EQ(fresh[162], 1); // always draw
	EXPECT_EQ(fresh[169], 1); // blends specular

	L_Decal busy;
	Busy(busy);
	const Bytes first = Saved(busy);
	ASSERT_EQ(first.size(), 284u);
	EXPECT_NE(first, fresh);
	L_Decal back;
	ASSERT_TRUE(Load(back, first));
	EXPECT_EQ(back.GetLoadError(), nullptr);
	EXPECT_EQ(Saved(back), first);
	EXPECT_EQ(back.bounds.max.w, 8.0f);
	EXPECT_FLOAT_EQ(back.rotation.sine, FastSin(0.5f));
}

TEST_F(DecalFileTest, BadFormsFailAndLeaveTheDecalReset)
{
	L_Decal busy;
	Busy(busy);
	const Bytes good = Saved(busy);
	const Bytes fresh = []
	{ L_Decal reset; return Saved(reset); }();

	struct Case
	{
		const char* name;
		size_t offset;
		int32_t value;
		const char* error;
	};
	const Case cases[] = {
		{"version 0", 0, 0, "Invalid version in L_Decal::Load()"},
		{"version 4", 0, 4, "Invalid version in L_Decal::Load()"},
		{"first column past the grid", 172, 4097, "Invalid cell window in L_Decal::Load()"},
		{"first row below -1", 176, -2, "Invalid cell window in L_Decal::Load()"},
		{"negative clipped columns", 180, -1, "Invalid cell window in L_Decal::Load()"},
		{"column count past the grid", 188, 4094, "Invalid cell window in L_Decal::Load()"},
		{"negative row count", 192, -1, "Invalid cell window in L_Decal::Load()"},
		{"drawn columns past the grid", 212, 0x7FFFFFFF, "Invalid cell window in L_Decal::Load()"},
		{"negative drawn row offset", 208, int32_t(0x80000000u), "Invalid cell window in L_Decal::Load()"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Bytes bad = good;
		Poke(bad, c.offset, c.value);
		L_Decal decal;
		Busy(decal);
		EXPECT_FALSE(Load(decal, bad));
		EXPECT_STREQ(L_Decal::GetLoadError(), c.error);
		EXPECT_EQ(Saved(decal), fresh);
	}

	for (size_t length = 0; length < good.size(); ++length)
	{
		SCOPED_TRACE(length);
		L_Decal decal;
		Busy(decal);
		EXPECT_FALSE(Load(decal, Bytes(good.begin(), good.begin() + length)));
		EXPECT_STREQ(L_Decal::GetLoadError(), "Short read in L_Decal::Load()");
		EXPECT_EQ(Saved(decal), fresh);
	}
}
