// What the New Level dialog answers after OK, kept by the document so that the dialog offers
// the last answers again, and the rules that turn them into a level size.
#pragma once

#include "DocumentStrings.h"
#include "L_String.h"

#include <cstdint>

struct CNewLevelAnswers
{
	enum SizeChoice : int32_t
	{
		SizeSmall = 0, // 128 m
		SizeMedium = 1, // 256 m
		SizeLarge = 2, // 392 m
		SizeVeryLarge = 3, // 512 m
		SizeCustom = 4 // the custom width and height
	};
	static constexpr int32_t CustomMinimum = 100; // metres
	static constexpr int32_t CustomMaximum = 512;
	static constexpr int32_t CustomStep = 4;

	int32_t sizeChoice = SizeSmall;
	int32_t customWidth = CustomMinimum; // metres
	int32_t customHeight = CustomMinimum;
	L_String textureSetName; // a "TerrainSets" file name without its extension
	int32_t textureSetRow = -1;
	int32_t defaultTile = 0; // a tile type of the texture set
};

// The dialog's check of the custom size: 0 when both values are accepted, else the message
// to show (too small, then too large, then not a multiple of 4, each over both values).
uint32_t CheckCustomLevelSize(int32_t width, int32_t height);

// The level's width and height for the answers' size choice, in units of two metres (the
// terrain has twice as many one-metre cells).
void GetLevelSize(const CNewLevelAnswers& answers, int32_t& width, int32_t& height);
