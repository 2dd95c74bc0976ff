/*
 * Checks a custom size in metres and, separately, turns the chosen size into two-metre units
 * without checking it again.
 */
#include "CNewLevelAnswers.h"

uint32_t CheckCustomLevelSize(int32_t width, int32_t height)
{
	if (width < CNewLevelAnswers::CustomMinimum || height < CNewLevelAnswers::CustomMinimum)
		return StringCustomSizeTooSmall;
	if (width > CNewLevelAnswers::CustomMaximum || height > CNewLevelAnswers::CustomMaximum)
		return StringCustomSizeTooLarge;
	if (width % CNewLevelAnswers::CustomStep != 0 || height % CNewLevelAnswers::CustomStep != 0)
		return StringCustomSizeNotQuartered;
	return 0;
}

void GetLevelSize(const CNewLevelAnswers& answers, int32_t& width, int32_t& height)
{
	// In units of two metres: "Large" is 392 m across, so 196.
	constexpr int32_t Presets[] = {64, 128, 196, 256};
	// The choice indexes Presets directly, so the enum and the array share one order; a value
	// outside 0 to 3 takes the custom size.
	if (answers.sizeChoice >= CNewLevelAnswers::SizeSmall && answers.sizeChoice < CNewLevelAnswers::SizeCustom)
		width = height = Presets[answers.sizeChoice];
	else
	{
		// An accepted multiple of 4 halves to an even number: 100 metres give 50.
		width = answers.customWidth / 2;
		height = answers.customHeight / 2;
	}
}
