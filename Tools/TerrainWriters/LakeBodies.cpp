/*
 * Turns lake descriptions into saved lake bodies. A sample number selects how a description is
 * filled, and WriteLakeBody then creates a temporary lake from it in the lake manager, lets the
 * callback change it and saves it.
 */
#include "LakeBodies.h"

#include "L_File.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "LakeDescriptions.h"

bool WriteLakeBody(L_File& file, const L_LakeDesc& desc, void (*prepare)(L_Lake& lake))
{
	HLLAKE handle = L_LakeManager::CreateLake(desc);
	L_Lake* lake = L_LakeManager::GetLake(handle);
	if (lake == nullptr)
		return false;
	if (prepare != nullptr)
		prepare(*lake);
	// The result is kept rather than returned at once, so that the lake is deleted even when
	// saving fails.
	const bool saved = lake->Save(file);
	L_LakeManager::DeleteLake(handle);
	return saved;
}

namespace
{
void IslandWithRandomRipples(L_Lake& lake)
{
	// The upper bounds are exclusive: columns 3 to 5 and rows 2 to 4, nine vertices at most.
	MarkDryIsland(lake, 3, 2, 6, 5);
	L_LakeRipples& ripples = lake.GetRipples();
	ripples.SetRandomRipples(1);
	ripples.SetDampening(0.1f);
	ripples.SetRandomRippleInterval(100);
	ripples.SetFrequency(0.5f);
}
}

bool WriteSampleLakeBody(L_File& file, uint32_t sample)
{
	LakeRectangle rectangle;
	rectangle.cellsX = 12;
	rectangle.cellsY = 8;
	rectangle.originX = 16.0f;
	rectangle.originY = 24.0f;
	rectangle.waterHeight = 3.0f;
	L_LakeDesc desc;
	switch (sample)
	{
	case 0:
		DescribeLakeRectangle(desc, rectangle, 4, 8);
		DescribeEditorLayers(desc, 4);
		return WriteLakeBody(file, desc);
	case 1:
		DescribeLakeRectangle(desc, rectangle, 4, 8);
		DescribeEveryLayerKind(desc, 4);
		DescribeWavesAndEffects(desc);
		return WriteLakeBody(file, desc);
	case 2:
		rectangle.cellsX = rectangle.cellsY = 8;
		DescribeLakeRectangle(desc, rectangle, 2, 4);
		return WriteLakeBody(file, desc, IslandWithRandomRipples);
	default:
		return false;
	}
}
