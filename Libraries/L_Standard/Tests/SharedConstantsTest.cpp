/*
 * Pins shared constants to literal values, so that a change to a colour, angle, folder name,
 * extension or direction table fails here.
 */
#include "L_SharedConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(SharedConstants, Values)
{
	// The light colour's blue rounds to nearest: 0.83529 x 255 = 212.999.
	EXPECT_EQ(DefaultGlobalLightColor.value, 0xFFFFFFD5u);
	EXPECT_EQ(std::lround(0.83529f * 255.0f), 0xD5);
	EXPECT_EQ(L_Color(1.0f, 1.0f, 0.83529f).value, 0xFFFFFFD4u) << "what truncation would have made";
	EXPECT_FLOAT_EQ(GameCameraFieldOfView, float(M_PI / 4));
	EXPECT_FLOAT_EQ(SliderRimRightAngle, float(M_PI / 2));

	EXPECT_STREQ(LevelFolder().GetNarrow(), "Levels");
	EXPECT_STREQ(MultiplayerLevelFolder().GetNarrow(), "Levels\\Multiplayer");
	EXPECT_STREQ(TextureExtensionTga().GetNarrow(), "tga");
	EXPECT_STREQ(TextureExtensionDds().GetNarrow(), "dds");

	for (int i = 0; i < 6; ++i)
	{
		// i ^ 1 pairs 0 with 1, 2 with 3 and 4 with 5; unit vectors that point opposite ways have
		// the dot product -1.
		EXPECT_EQ(ClothSampleDirections[i].Length(), 1.0f) << i;
		EXPECT_EQ(ClothSampleDirections[i].Dot(ClothSampleDirections[i ^ 1]), -1.0f) << "axis pairs " << i;
	}
	// The diagonal entries are not normalised: their components are whole ones.
	EXPECT_TRUE(ClothSampleDirections[6] == L_Vector(1, 1, 1));
	EXPECT_TRUE(ClothSampleDirections[13] == L_Vector(-1, -1, -1));
	for (const L_Vector& direction : ClothSampleDirections)
		EXPECT_EQ(direction.w, 1.0f);
}
