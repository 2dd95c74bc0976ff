// The width the frame's splitter (CFixedSplitterWnd) gives its first column when the designer
// double-clicks it: wide enough for the tool panel's content and every one of its controls,
// plus the vertical scroll bar when the panel shows one.
#pragma once

#include <cstdint>
#include <vector>

struct SplitterPaneMeasure
{
	int32_t contentWidth = 0; // what the panel's layout asks for, measured at the probe width
	std::vector<int32_t> controlRights; // the right edge of each control, in the panel's pixels
	bool verticalBarShown = false;
	int32_t verticalBarWidth = 0;
};

// The column is narrowed to this first, so that controls that stretch with it show their own
// width.
constexpr int32_t SplitterFitProbeWidth = 20;

int32_t FitFirstColumnWidth(const SplitterPaneMeasure& pane);
