// Texture animations: the "TANM" layout (hand-written bytes), refused files and hostile counts,
// and the frames each play mode shows.
#include "L_PointerList.h"
#include "L_Startup.h"
#include "L_TextureAnimation.h"
#include "L_TextureAnimationInstance.h"
#include "MemoryFileSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
bool ReadTanm(const Bytes& bytes, L_TextureAnimation& animation)
{
	L_File file;
	OpenBytes(file, bytes);
	return animation.Read(file);
}

// The frames shown after updates at the given times (the clock starts at 0).
std::vector<uint32_t> Frames(uint32_t frameCount, uint32_t frameTime, uint32_t playMode, const std::vector<uint32_t>& times)
{
	L_TextureAnimation definition;
	definition.Allocate(frameCount);
	definition.frameTime = frameTime;
	definition.playMode = playMode;
	L_PointerListNode node{nullptr, nullptr, &definition};
	L_TextureAnimationInstance instance;
	instance.Bind(&node);
	instance.SetStartTime(0);
	std::vector<uint32_t> frames;
	for (uint32_t time : times)
	{
		instance.Update(time);
		frames.push_back(instance.GetFrame());
	}
	return frames;
}
}

TEST(TextureAnimation, ReadsTheLayout)
{
	EngineStartup();
	// No frames: 24 bytes, frame time 40, play mode 2.
	const Bytes empty = FromHex("514D5244 54414E4D 0000803F 00000000 28000000 02000000");
	ASSERT_EQ(empty.size(), 24u);
	L_TextureAnimation none;
	ASSERT_TRUE(ReadTanm(empty, none));
	EXPECT_EQ(none.GetFrameCount(), 0u);
	EXPECT_EQ(none.frameTime, 40u);
	EXPECT_EQ(none.playMode, 2u);
	EXPECT_EQ(none.GetFrameTexture(0), nullptr);

	// Three frames naming rows 5, -1 and 9 (no texture table: no textures).
	L_TextureAnimation three;
	ASSERT_TRUE(ReadTanm(FromHex("514D5244 54414E4D 00000040 03000000 14000000 01000000 05000000 FFFFFFFF 09000000"), three));
	EXPECT_EQ(three.version, 2.0f);
	ASSERT_EQ(three.GetFrameCount(), 3u);
	EXPECT_EQ(three.GetFrameTextureIndex(0), 5);
	EXPECT_EQ(three.GetFrameTextureIndex(1), -1);
	EXPECT_EQ(three.GetFrameTextureIndex(2), 9);
	EXPECT_EQ(three.GetFrameTextureIndex(3), -1);

	const Bytes whole = FromHex("514D5244 54414E4D 0000803F 02000000 14000000 01000000 05000000 06000000");
	for (size_t size = 0; size < whole.size(); ++size)
	{
		L_TextureAnimation cut;
		EXPECT_FALSE(ReadTanm(Bytes(whole.begin(), whole.begin() + long(size)), cut)) << size;
	}
	L_TextureAnimation refused;
	EXPECT_FALSE(ReadTanm(FromHex("514D5244 55564144 0000803F 00000000 14000000 01000000"), refused)); // "UVAD"
	EXPECT_FALSE(ReadTanm(FromHex("514D5244 54414E4D CDCC4C3F 00000000 14000000 01000000"), refused)); // 0.8
	// A count the file cannot hold is refused before anything is allocated.
	EXPECT_FALSE(ReadTanm(FromHex("514D5244 54414E4D 0000803F FFFFFF3F 14000000 01000000 05000000"), refused));
	EXPECT_EQ(refused.GetFrameCount(), 0u);
}

TEST(TextureAnimation, FramesOfThePlayModes)
{
	EngineStartup();
	struct Case
	{
		const char* name;
		uint32_t playMode;
		std::vector<uint32_t> times;
		std::vector<uint32_t> frames;
	};
	const std::vector<uint32_t> every10 = {10, 20, 30, 40, 50, 60, 70, 80};
	// Three frames of 20 ms throughout.
	const Case cases[] = {
		{"loop", 1, {20, 40, 59, 60}, {1, 2, 2, 0}},
		{"once", 0, {20, 40, 60, 500}, {1, 2, 2, 2}},
		{"unknown modes play once", 5, {20, 40, 60, 500}, {1, 2, 2, 2}},
		// Once backward starts on the last frame and plays down to 0.
		{"once backward", 3, every10, {2, 2, 1, 1, 0, 0, 0, 0}},
		// A time of exactly 60 gives frame 3, held at 2.
		{"loop backward", 4, every10, {0, 2, 2, 2, 1, 1, 0, 2}},
		{"ping-pong", 2, {20, 40, 60, 80, 100, 120}, {1, 2, 2, 1, 1, 2}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Frames(3, 20, c.playMode, c.times), c.frames) << c.name;
	EXPECT_EQ(Frames(1, 20, 1, {20, 40}), (std::vector<uint32_t>{0, 0}));
	EXPECT_EQ(Frames(3, 0, 1, {20, 40}), (std::vector<uint32_t>{0, 0}));
}

TEST(TextureAnimation, InstanceNeedsADefinitionAndAStart)
{
	EngineStartup();
	L_TextureAnimation definition;
	definition.Allocate(3);
	L_TextureAnimationInstance instance;
	EXPECT_FALSE(instance.Bind(nullptr));
	L_PointerListNode empty{nullptr, nullptr, nullptr};
	EXPECT_FALSE(instance.Bind(&empty));
	EXPECT_EQ(instance.GetTexture(), nullptr);
	L_PointerListNode node{nullptr, nullptr, &definition};
	ASSERT_TRUE(instance.Bind(&node));
	EXPECT_EQ(instance.GetDefinition(), &definition);
	instance.Update(50); // not started
	EXPECT_EQ(instance.GetFrame(), 0u);
	instance.SetStartTime(10);
	instance.Update(10); // the same time changes nothing
	EXPECT_EQ(instance.GetFrame(), 0u);
	instance.Update(30);
	EXPECT_EQ(instance.GetFrame(), 1u);
}
