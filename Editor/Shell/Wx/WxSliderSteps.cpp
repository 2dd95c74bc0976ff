/*
 * Translates wxSlider scroll events to SliderStep values through a table and binds one lambda per
 * row, each with its own copy of the handler.
 */
#include "WxSliderSteps.h"

#include <wx/slider.h>

#include <utility>

void BindSliderSteps(wxSlider* slider, std::function<void(SliderStep step, int position)> handler)
{
	const std::pair<wxEventTypeTag<wxScrollEvent>, SliderStep> steps[] = {
		{wxEVT_SCROLL_LINEUP, SliderStep::LineUp},
		{wxEVT_SCROLL_LINEDOWN, SliderStep::LineDown},
		{wxEVT_SCROLL_PAGEUP, SliderStep::PageUp},
		{wxEVT_SCROLL_PAGEDOWN, SliderStep::PageDown},
		{wxEVT_SCROLL_TOP, SliderStep::Top},
		{wxEVT_SCROLL_BOTTOM, SliderStep::Bottom},
		{wxEVT_SCROLL_THUMBTRACK, SliderStep::ThumbTrack},
		{wxEVT_SCROLL_THUMBRELEASE, SliderStep::ThumbPosition},
		{wxEVT_SCROLL_CHANGED, SliderStep::EndScroll},
	};
	for (const auto& [type, step] : steps)
	{
		// A plain copy for the lambda, as C++17 does not let a structured binding be captured.
		const SliderStep which = step;
		slider->Bind(type, [handler, which, slider](wxScrollEvent& event)
			{
				handler(which, slider->GetValue());
				// Skip lets the event go on to other handlers after this one.
				event.Skip(); });
	}
}
