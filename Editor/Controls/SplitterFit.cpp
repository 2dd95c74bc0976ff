/*
 * Takes the largest of the content width and each control's right edge plus 2, then adds a shown
 * bar: 120, 130 and 17 give 149.
 */
#include "SplitterFit.h"

#include <algorithm>

int32_t FitFirstColumnWidth(const SplitterPaneMeasure& pane)
{
	int32_t wanted = std::max(pane.contentWidth, 0);
	for (int32_t right : pane.controlRights)
		wanted = std::max(wanted, right + 2);
	if (pane.verticalBarShown)
		wanted += pane.verticalBarWidth;
	return wanted;
}
