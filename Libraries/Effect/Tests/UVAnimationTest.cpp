// UV animations: the "UVAD" layouts of each version (hand-written bytes), refused files, and the
// instance's frame sequences, scrolling, start frames and corner orders.
#include "L_Random.h"
#include "L_Startup.h"
#include "L_UVAnimation.h"
#include "L_UVAnimationInstance.h"
#include "MemoryFileSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Version 1.0: texture 7, 4 frames in 2 columns, 100 ms (range 20), start (0.25, 0.125),
// frames 0.5 x 0.5, scroll (0.5, -1) with ranges (0.25, 0), start frame mode 3, rotation 1,
// play mode 2, flip 3, tiling 0, random orientation 2, vertex layout 1.
const char* const Version1Body =
	"07000000 04000000 02000000 64000000 14000000 0000803E 0000003E 0000003F 0000003F"
	"0000003F 000080BF 0000803E 00000000 03000000 01000000 02000000 03000000 00000000"
	"02000000 01000000";

Bytes Uvad(const char* version, const char* body)
{
	return FromHex((std::string("514D5244 55564144") + version + body).c_str());
}

bool ReadUvad(const Bytes& bytes, L_UVAnimation& animation)
{
	L_File file;
	OpenBytes(file, bytes);
	return animation.Read(file);
}

L_UVAnimation Sheet(uint32_t frames, uint32_t columns, uint32_t frameTime, uint32_t playMode)
{
	L_UVAnimation sheet;
	sheet.frameCount = frames;
	sheet.columns = columns;
	sheet.frameTime = frameTime;
	sheet.playMode = playMode;
	sheet.frameWidth = sheet.frameHeight = 1.0f / float(columns != 0 ? columns : 1);
	return sheet;
}

// The frames shown after updates at the given times (the clock starts at 0).
std::vector<uint32_t> Frames(const L_UVAnimation& definition, const std::vector<uint32_t>& times)
{
	L_UVAnimationInstance instance;
	instance.BindDefinition(&definition);
	instance.SetStartTime(0);
	std::vector<uint32_t> frames;
	for (uint32_t time : times)
	{
		instance.Update(time);
		frames.push_back(instance.GetFrame());
	}
	return frames;
}

void ExpectCorner(const L_UVAnimationInstance& instance, int slot, float u, float v)
{
	EXPECT_FLOAT_EQ(instance.corners[slot].x, u) << "slot " << slot;
	EXPECT_FLOAT_EQ(instance.corners[slot].y, v) << "slot " << slot;
}
}

class UVAnimationTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		L_UVAnimationInstance::Random().Seed(12345);
	}
};

TEST_F(UVAnimationTest, ReadsEachVersionsLayout)
{
	L_UVAnimation one;
	const Bytes version1 = Uvad("0000803F", Version1Body);
	ASSERT_EQ(version1.size(), 92u);
	ASSERT_TRUE(ReadUvad(version1, one));
	EXPECT_EQ(one.textureIndex, 7u);
	EXPECT_EQ(one.texture, nullptr); // no texture table
	EXPECT_EQ(one.frameCount, 4u);
	EXPECT_EQ(one.columns, 2u);
	EXPECT_EQ(one.frameTime, 100u);
	EXPECT_EQ(one.frameTimeRange, 20u);
	EXPECT_EQ(one.startU, 0.25f);
	EXPECT_EQ(one.startV, 0.125f);
	EXPECT_EQ(one.frameWidth, 0.5f);
	EXPECT_EQ(one.frameHeight, 0.5f);
	EXPECT_EQ(one.scrollU, 0.5f);
	EXPECT_EQ(one.scrollV, -1.0f);
	EXPECT_EQ(one.scrollURange, 0.25f);
	EXPECT_EQ(one.scrollVRange, 0.0f);
	EXPECT_EQ(one.startFrameMode, 3u);
	EXPECT_EQ(one.rotation, 1u);
	EXPECT_EQ(one.playMode, 2u);
	EXPECT_EQ(one.flip, 3u);
	EXPECT_EQ(one.tiling, 0u);
	EXPECT_EQ(one.randomOrientation, 2u);
	EXPECT_EQ(one.vertexLayout, 1u);
	EXPECT_EQ(one.option, 1); // version 1.0 stores none
	EXPECT_EQ(one.gutter, 0);

	// 3.0: option byte 0, gutter 1, two bytes of padding.
	L_UVAnimation three;
	const Bytes version3 = Uvad("00004040", (std::string(Version1Body) + "00010000").c_str());
	ASSERT_EQ(version3.size(), 96u);
	ASSERT_TRUE(ReadUvad(version3, three));
	EXPECT_EQ(three.option, 0);
	EXPECT_EQ(three.gutter, 1);
	EXPECT_TRUE(three.Equals(three));
	EXPECT_FALSE(three.Equals(one));

	// 2.0 has the same 84 bytes, but its gutter byte is not read.
	L_UVAnimation two;
	ASSERT_TRUE(ReadUvad(Uvad("00000040", (std::string(Version1Body) + "02010000").c_str()), two));
	EXPECT_EQ(two.option, 2);
	EXPECT_EQ(two.gutter, 0);

	// 4.0 has no body: the defaults, no texture, and the read succeeds after 12 bytes.
	L_UVAnimation four;
	const Bytes version4 = Uvad("00008040", "");
	ASSERT_EQ(version4.size(), 12u);
	ASSERT_TRUE(ReadUvad(version4, four));
	L_UVAnimation defaults;
	EXPECT_TRUE(four.Equals(defaults));
	EXPECT_EQ(four.version, 4.0f);
}

TEST_F(UVAnimationTest, RefusesWrongTagsLowVersionsAndShortFiles)
{
	L_UVAnimation animation;
	EXPECT_FALSE(ReadUvad(FromHex("514D5244 54414E4D 0000803F"), animation)); // "TANM"
	EXPECT_FALSE(ReadUvad(FromHex("514D5245 55564144 0000803F"), animation)); // magic
	EXPECT_FALSE(ReadUvad(Uvad("0000003F", Version1Body), animation)); // 0.5
	const Bytes whole = Uvad("00004040", (std::string(Version1Body) + "00010000").c_str());
	for (size_t size = 0; size < whole.size(); ++size)
	{
		L_UVAnimation cut;
		EXPECT_FALSE(ReadUvad(Bytes(whole.begin(), whole.begin() + long(size)), cut)) << size;
	}
}

TEST_F(UVAnimationTest, EqualsComparesEveryAnimationFieldButIndexAndTexels)
{
	const L_UVAnimation base;
	L_UVAnimation same;
	same.archiveIndex = 4;
	same.texelWidth = 0.5f;
	same.textureIndex = 9; // only the bound texture counts
	EXPECT_TRUE(base.Equals(same));
	using Change = void (*)(L_UVAnimation&);
	const Change changes[] = {
		[](L_UVAnimation& a)
		{ a.frameCount = 2; },
		[](L_UVAnimation& a)
		{ a.columns = 2; },
		[](L_UVAnimation& a)
		{ a.frameTime = 1; },
		[](L_UVAnimation& a)
		{ a.frameTimeRange = 1; },
		[](L_UVAnimation& a)
		{ a.startU = 1; },
		[](L_UVAnimation& a)
		{ a.startV = 1; },
		[](L_UVAnimation& a)
		{ a.frameWidth = 2; },
		[](L_UVAnimation& a)
		{ a.frameHeight = 2; },
		[](L_UVAnimation& a)
		{ a.scrollU = 1; },
		[](L_UVAnimation& a)
		{ a.scrollV = 1; },
		[](L_UVAnimation& a)
		{ a.scrollURange = 1; },
		[](L_UVAnimation& a)
		{ a.scrollVRange = 1; },
		[](L_UVAnimation& a)
		{ a.startFrameMode = 1; },
		[](L_UVAnimation& a)
		{ a.rotation = 1; },
		[](L_UVAnimation& a)
		{ a.playMode = 1; },
		[](L_UVAnimation& a)
		{ a.flip = 1; },
		[](L_UVAnimation& a)
		{ a.tiling = 1; },
		[](L_UVAnimation& a)
		{ a.randomOrientation = 1; },
		[](L_UVAnimation& a)
		{ a.vertexLayout = 1; },
		[](L_UVAnimation& a)
		{ a.option = 0; },
		[](L_UVAnimation& a)
		{ a.gutter = 1; },
	};
	for (size_t i = 0; i < std::size(changes); ++i)
	{
		L_UVAnimation changed;
		changes[i](changed);
		EXPECT_FALSE(base.Equals(changed)) << i;
	}
}

TEST_F(UVAnimationTest, FrameSequencesOfThePlayModes)
{
	struct Case
	{
		const char* name;
		L_UVAnimation definition;
		std::vector<uint32_t> times;
		std::vector<uint32_t> frames;
	};
	L_UVAnimation onceBackward = Sheet(4, 2, 100, L_UVAnimation::PlayOnceBackward);
	onceBackward.startFrameMode = L_UVAnimation::StartLast;
	const std::vector<uint32_t> every100 = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300};
	const Case cases[] = {
		{"loop", Sheet(4, 2, 100, L_UVAnimation::PlayLoop), {150, 250, 399, 400, 1150}, {1, 2, 3, 0, 3}},
		// At 400 the time turns to 300, at 0 to 100: frame 0 is not shown again.
		{"ping-pong", Sheet(4, 2, 100, L_UVAnimation::PlayPingPong), every100, {1, 2, 3, 3, 2, 1, 1, 2, 3, 3, 2, 1, 1}},
		{"once", Sheet(4, 2, 100, L_UVAnimation::PlayOnce), {150, 399, 400, 5000, 9000}, {1, 3, 3, 3, 3}},
		{"once backward from the last frame", onceBackward, {50, 100, 250, 400, 5000}, {3, 3, 1, 0, 0}},
		{"loop backward", Sheet(3, 3, 20, L_UVAnimation::PlayLoopBackward), {10, 20, 30, 40, 50, 60, 70, 80}, {0, 2, 2, 2, 1, 1, 0, 2}},
		{"one frame", Sheet(1, 1, 100, L_UVAnimation::PlayLoop), {100, 200}, {0, 0}},
		{"no frame time", Sheet(4, 2, 0, L_UVAnimation::PlayLoop), {100, 200}, {0, 0}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Frames(c.definition, c.times), c.frames) << c.name;
}

TEST_F(UVAnimationTest, LoopFrameThreeCoversTheSheetsLastCell)
{
	const L_UVAnimation sheet = Sheet(4, 2, 100, L_UVAnimation::PlayLoop);
	L_UVAnimationInstance instance;
	ASSERT_TRUE(instance.BindDefinition(&sheet));
	instance.SetStartTime(1000);
	instance.Update(1399);
	ASSERT_EQ(instance.GetFrame(), 3u);
	ExpectCorner(instance, 0, 0.5f, 1.0f); // bottom-left
	ExpectCorner(instance, 1, 1.0f, 1.0f); // bottom-right
	ExpectCorner(instance, 2, 0.5f, 0.5f); // top-left
	ExpectCorner(instance, 3, 1.0f, 0.5f); // top-right
}

TEST_F(UVAnimationTest, NothingRunsBeforeTheStartOrWithoutADefinition)
{
	const L_UVAnimation sheet = Sheet(4, 2, 100, L_UVAnimation::PlayLoop);
	L_UVAnimationInstance instance;
	EXPECT_FALSE(instance.BindDefinition(nullptr));
	EXPECT_FALSE(instance.Bind(nullptr));
	EXPECT_EQ(instance.GetTexture(), nullptr);
	EXPECT_EQ(instance.GetVertexCount(), 4u);
	instance.SetFrame(2); // no definition: nothing
	EXPECT_EQ(instance.GetFrame(), 0u);
	ASSERT_TRUE(instance.BindDefinition(&sheet));
	instance.Update(250); // not started
	EXPECT_EQ(instance.GetFrame(), 0u);
	instance.SetStartTime(0);
	instance.SetStartTime(200); // the first start counts
	instance.Update(0); // no time passed
	EXPECT_EQ(instance.GetFrame(), 0u);
	instance.Update(250);
	EXPECT_EQ(instance.GetFrame(), 2u);
	instance.SetFrame(9); // clamped to the last frame
	EXPECT_EQ(instance.GetFrame(), 3u);
}

TEST_F(UVAnimationTest, ScrollOffsetsWrapByPeriodAndExtent)
{
	struct Case
	{
		const char* name;
		uint32_t tiling;
		float start, speed;
		uint32_t milliseconds;
		float offset;
	};
	const Case cases[] = {
		{"wraps by 1", 0, 0.0f, 0.5f, 3000, 0.5f},
		{"tiled across wraps by 2", 1, 0.0f, 0.5f, 3000, 1.5f},
		{"a whole period lands on the period", 0, 0.0f, 1.0f, 2000, 1.0f},
		{"below 0 by less than the extent stays", 0, -0.5f, -0.25f, 1000, -0.75f},
		{"below 0 by more than the extent wraps", 0, -0.5f, -1.0f, 1000, 0.5f},
	};
	for (const Case& c : cases)
	{
		L_UVAnimation scroll;
		scroll.playMode = L_UVAnimation::PlayScroll;
		scroll.tiling = c.tiling;
		scroll.startU = c.start;
		scroll.scrollU = c.speed;
		L_UVAnimationInstance instance;
		ASSERT_TRUE(instance.BindDefinition(&scroll));
		instance.SetStartTime(0);
		instance.Update(c.milliseconds);
		EXPECT_FLOAT_EQ(instance.GetScrollOffsetU(), c.offset) << c.name;
		EXPECT_FLOAT_EQ(instance.corners[2].x, c.offset) << c.name; // top-left, tiled or not
	}

	// An offset far out of range is brought back at once, not by steps of one period.
	L_UVAnimation fast;
	fast.playMode = L_UVAnimation::PlayScroll;
	fast.scrollU = -3.0e30f;
	L_UVAnimationInstance instance;
	instance.BindDefinition(&fast);
	instance.SetStartTime(0);
	instance.Update(1000);
	EXPECT_GE(instance.GetScrollOffsetU(), 0.0f);
	EXPECT_LE(instance.GetScrollOffsetU(), 1.0f);
}

TEST_F(UVAnimationTest, StartFramesAndRandomDraws)
{
	L_UVAnimation sheet = Sheet(8, 4, 50, L_UVAnimation::PlayOnce);
	struct Case
	{
		uint32_t mode;
		uint32_t frame;
	};
	L_Random mirror;
	mirror.Seed(77);
	L_UVAnimationInstance::Random().Seed(77);
	const uint32_t drawn = mirror.NextBelow(8);
	// Mode 2 starts at the preset frame, which binding has just cleared.
	const Case cases[] = {{L_UVAnimation::StartRandom, drawn}, {L_UVAnimation::StartFirst, 0},
		{L_UVAnimation::StartPreset, 0}, {L_UVAnimation::StartLast, 7}};
	for (const Case& c : cases)
	{
		sheet.startFrameMode = c.mode;
		L_UVAnimationInstance instance;
		ASSERT_TRUE(instance.BindDefinition(&sheet));
		EXPECT_EQ(instance.GetFrame(), c.frame) << c.mode;
		// The clock starts at that frame's time: one more frame time shows the next frame.
		instance.SetStartTime(0);
		instance.Update(50);
		EXPECT_EQ(instance.GetFrame(), std::min(c.frame + 1, 7u)) << c.mode;
	}

	// The largest frame and frame time a file can give run the clock without overflow (its
	// times are held at 2^62 ms).
	L_UVAnimation huge = Sheet(0xFFFFFFFFu, 2, 0xFFFFFFFFu, L_UVAnimation::PlayOnceBackward);
	huge.startFrameMode = L_UVAnimation::StartLast;
	L_UVAnimationInstance hugeInstance;
	ASSERT_TRUE(hugeInstance.BindDefinition(&huge));
	hugeInstance.SetStartTime(0);
	hugeInstance.Update(0xFFFFFFFFu);
	EXPECT_LT(hugeInstance.GetFrame(), 0xFFFFFFFFu);

	// Random orientation 3 draws the rotation, then the flip; the frame time adds its range.
	sheet.startFrameMode = L_UVAnimation::StartFirst;
	sheet.randomOrientation = 3;
	sheet.frameTimeRange = 30;
	mirror.Seed(5);
	L_UVAnimationInstance::Random().Seed(5);
	const uint32_t extra = mirror.NextBelow(30);
	const uint32_t rotation = mirror.NextBelow(4);
	const uint32_t flip = mirror.NextBelow(4);
	L_UVAnimationInstance instance;
	instance.BindDefinition(&sheet);
	EXPECT_EQ(instance.GetRotation(), rotation);
	EXPECT_EQ(instance.GetFlip(), flip);
	instance.SetStartTime(0);
	instance.Update(50 + extra - 1);
	EXPECT_EQ(instance.GetFrame(), 0u);
	instance.Update(50 + extra);
	EXPECT_EQ(instance.GetFrame(), 1u);
}

TEST_F(UVAnimationTest, RotationAndFlipPlaceTheCornersAsTheCornerTable)
{
	// Slots of bottom-left, bottom-right, top-left, top-right for rotation r and flip f, written
	// out by hand; rotation 4 is no rotation and puts every corner into slot 0.
	const uint32_t table[5][4][4] = {
		{{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}},
		{{2, 0, 3, 1}, {0, 2, 1, 3}, {3, 1, 2, 0}, {1, 3, 0, 2}},
		{{3, 2, 1, 0}, {2, 3, 0, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}},
		{{1, 3, 0, 2}, {3, 1, 2, 0}, {0, 2, 1, 3}, {2, 0, 3, 1}},
		{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
	};
	const L_Vector2 corners[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
	for (uint32_t rotation = 0; rotation < 5; ++rotation)
		for (uint32_t flip = 0; flip < 4; ++flip)
		{
			L_UVAnimation quad;
			quad.rotation = rotation;
			quad.flip = flip;
			L_UVAnimationInstance instance;
			ASSERT_TRUE(instance.BindDefinition(&quad));
			for (int corner = 0; corner < 4; ++corner)
			{
				// With every corner in slot 0, the last one written (top-right) stays.
				const int written = rotation == 4 ? 3 : corner;
				const uint32_t slot = table[rotation][flip][corner];
				EXPECT_EQ(instance.corners[slot].x, corners[written].x) << rotation << " " << flip << " " << corner;
				EXPECT_EQ(instance.corners[slot].y, corners[written].y) << rotation << " " << flip << " " << corner;
			}
		}

	// A tiling layout writes its fixed corners into the same slots.
	L_UVAnimation tiled;
	tiled.tiling = 3;
	tiled.rotation = 1;
	tiled.flip = 1;
	L_UVAnimationInstance instance;
	ASSERT_TRUE(instance.BindDefinition(&tiled));
	ExpectCorner(instance, 0, 0.0f, 2.0f);
	ExpectCorner(instance, 2, 2.0f, 2.0f);
	ExpectCorner(instance, 1, 0.0f, 0.0f);
	ExpectCorner(instance, 3, 2.0f, 0.0f);
}

TEST_F(UVAnimationTest, TriangleLayoutsGuttersAndEmptyColumns)
{
	// Triangle pairs: frames 0 and 1 share the first cell of a one-column sheet.
	L_UVAnimation pair = Sheet(4, 1, 100, L_UVAnimation::PlayOnce);
	pair.vertexLayout = L_UVAnimation::LayoutTrianglePair;
	pair.frameHeight = 0.5f;
	L_UVAnimationInstance instance;
	ASSERT_TRUE(instance.BindDefinition(&pair));
	EXPECT_EQ(instance.GetVertexCount(), 3u);
	EXPECT_EQ(instance.GetIndexCount(), 3u);
	EXPECT_EQ(instance.GetPrimitiveCount(), 1u);
	ExpectCorner(instance, 0, 0.0f, 0.5f);
	ExpectCorner(instance, 1, 1.0f, 0.5f);
	ExpectCorner(instance, 2, 0.0f, 0.0f);
	instance.SetFrame(3);
	ExpectCorner(instance, 0, 1.0f, 0.5f);
	ExpectCorner(instance, 1, 0.0f, 0.5f);
	ExpectCorner(instance, 2, 1.0f, 1.0f);

	L_UVAnimation apex = Sheet(4, 2, 100, L_UVAnimation::PlayOnce);
	apex.vertexLayout = L_UVAnimation::LayoutApexTriangle;
	ASSERT_TRUE(instance.BindDefinition(&apex));
	instance.SetFrame(3);
	ExpectCorner(instance, 0, 0.5f, 1.0f);
	ExpectCorner(instance, 1, 1.0f, 1.0f);
	ExpectCorner(instance, 2, 0.75f, 0.5f);

	// A gutter adds a texel between frames; without a texture the texel is 0.
	L_UVAnimation gutter = Sheet(4, 2, 100, L_UVAnimation::PlayOnce);
	gutter.gutter = 1;
	gutter.texelWidth = 0.125f;
	gutter.texelHeight = 0.25f;
	ASSERT_TRUE(instance.BindDefinition(&gutter));
	instance.SetFrame(3);
	ExpectCorner(instance, 2, 0.625f, 0.75f);

	// A sheet of no columns is read as one column, never divided by.
	L_UVAnimation none = Sheet(4, 0, 100, L_UVAnimation::PlayLoop);
	none.frameWidth = 1.0f;
	none.frameHeight = 0.25f;
	ASSERT_TRUE(instance.BindDefinition(&none));
	instance.SetStartTime(0);
	instance.Update(250);
	EXPECT_EQ(instance.GetFrame(), 2u);
	ExpectCorner(instance, 2, 0.0f, 0.5f);
}
