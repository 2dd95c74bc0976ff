/*
 * Frees a layer's owned data and writes a layer as one sequential record, where flag bytes say
 * which optional parts follow.
 */
#include "PassabilityLayer.h"

#include "L_File.h"

#include <type_traits>

void PassabilityLayer::FreeContents()
{
	AllowMask.reset();
	ForceOpenMask.reset();
	RegionGraph.reset();
	Grid.reset();
	// This describes the graph just freed. HasRegions stays set, so such a layer can't be written
	// until it holds a graph again.
	RegionsBuiltFrom.Forget();
}

namespace
{
// A present flag, then the object's own form when present.
template <typename Object>
bool WriteOptional(L_File& file, const Object* object)
{
	const uint8_t present = object != nullptr ? 1 : 0;
	if (!file.Write(&present, 1, 1))
		return false;
	if (object == nullptr)
		return true;
	// The untaken branch is discarded at compile time, so Object needs only one of the two
	// methods.
	if constexpr (std::is_same_v<Object, L_BitArray>)
		return object->WriteToFile(file);
	else
		return object->Save(file);
}
}

bool WritePassabilityLayerRecord(L_File& file, const PassabilityLayer& layer, bool withForceOpen)
{
	// Tested before the first write, so this refusal leaves the file untouched; later failures can
	// leave a partial record.
	if (layer.HasRegions != 0 && layer.RegionGraph == nullptr)
		return false;
	if (!(file.Write(&layer.Enabled, 1, 1) && file.WriteU32(layer.CategoryIndex) && layer.Name.Write(file) &&
			file.Write(&layer.MaxWaterDepth, 4, 1) && file.Write(&layer.MaxSlope, 4, 1)))
		return false;
	if (!WriteOptional(file, layer.Grid.get()) || !WriteOptional(file, layer.AllowMask.get()))
		return false;
	// Without withForceOpen even the present flag is omitted, and a mask the layer holds is
	// dropped without failing.
	if (withForceOpen && !WriteOptional(file, layer.ForceOpenMask.get()))
		return false;
	if (!file.Write(&layer.HasRegions, 1, 1))
		return false;
	// The record ends at the 0 byte here, so MaxRegionSize is not stored.
	if (layer.HasRegions == 0)
		return true;
	return file.Write(&layer.MaxRegionSize, 4, 1) && layer.RegionGraph->Save(file);
}
