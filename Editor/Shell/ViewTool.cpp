/*
 * Keeps the program-wide table of tool makers, keyed by mode bit and sub-mode, and the one
 * footprint callback.
 */
#include "ViewTool.h"

#include <map>
#include <utility>

namespace
{
std::map<std::pair<uint32_t, int32_t>, ViewToolMaker>& Makers()
{
	// Built on the first call, so a registration made during static initialisation in another
	// source file still finds a constructed map.
	static std::map<std::pair<uint32_t, int32_t>, ViewToolMaker> makers;
	return makers;
}

ViewFootprintUpdate g_footprintUpdate = nullptr;
}

bool ViewRubberBand::IsShown() const
{
	for (bool flag : dragging)
		if (flag)
			return true;
	return false;
}

void ViewRubberBand::Clear()
{
	for (bool& flag : dragging)
		flag = false;
}

void RegisterViewTool(uint32_t modeBit, int32_t subMode, ViewToolMaker maker)
{
	Makers()[{modeBit, subMode}] = maker;
}

void ClearViewTools()
{
	Makers().clear();
}

ViewToolMaker FindViewToolMaker(uint32_t modeBit, int32_t subMode)
{
	auto found = Makers().find({modeBit, subMode});
	// An exact pair wins over the fallback. A tool registered only as {4, AnySubMode} is found for
	// {4, 2} on this second lookup; with neither present the result is null.
	if (found == Makers().end())
		found = Makers().find({modeBit, AnySubMode});
	return found != Makers().end() ? found->second : nullptr;
}

void RegisterFootprintUpdate(ViewFootprintUpdate update)
{
	g_footprintUpdate = update;
}

ViewFootprintUpdate GetFootprintUpdate()
{
	return g_footprintUpdate;
}
