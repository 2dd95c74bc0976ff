// A slider's scroll events as the steps the brush windows' models take.
#pragma once

#include "SliderStep.h"

#include <functional>

class wxSlider;

// handler gets every step with the slider's position after it.
void BindSliderSteps(wxSlider* slider, std::function<void(SliderStep step, int position)> handler);
