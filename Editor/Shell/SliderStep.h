// How a slider moved, as the window system reports it. Every step but the end of a drag moves
// the slider's position; the end of a drag comes once the designer lets go.
#pragma once

enum class SliderStep
{
	LineUp, // the arrow keys
	LineDown,
	PageUp, // page keys and clicks beside the thumb
	PageDown,
	Top, // Home and End
	Bottom,
	ThumbTrack, // the thumb dragged
	ThumbPosition, // the thumb let go
	EndScroll // any move finished
};

// Whether the step moved the slider to its reported position. Line steps and Home and End
// move it as surely as the page keys do, so they apply as well: a slider never shows a value
// its brush does not hold.
inline bool SliderStepMoves(SliderStep step)
{
	return step != SliderStep::EndScroll;
}

// The brush sliders show a stored fraction as a whole percentage, truncated. A fraction set
// from a percentage (position x 0.01) often lands a hair below it in float (0.4 is stored as
// 0.39999998), so the truncation allows for that much: 40 shows as 40, 12.5 as 12.
inline int SliderPercentOf(float fraction)
{
	return int(fraction * 100.0f + 0.001f);
}
