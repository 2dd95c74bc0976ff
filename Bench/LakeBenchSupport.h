// The lake the lake benchmarks share: a headless rasterizer and the lake manager started,
// a fully visible 256 x 256 lake of the lake tool's layers in 8-cell patches and 32-cell
// blocks, the camera high above its middle and its visible list built.
#pragma once

#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "LakeDescriptions.h"
#include "MessagePresenter.h"

class BenchLake
{
public:
	// more (may be null) adds to the description: waves, effects.
	explicit BenchLake(L_LakeDepthCallback depth = nullptr, void (*more)(L_LakeDesc&) = nullptr)
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		L_Rasterizer::Init(settings, &m_window);
		L_LakeManager::Init(L_LakeArchiveContext(), depth, nullptr);
		LakeRectangle rectangle;
		rectangle.cellsX = rectangle.cellsY = 256;
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, rectangle, 8, 32);
		DescribeEditorLayers(desc);
		if (more != nullptr)
			more(desc);
		lake = L_LakeManager::GetLake(L_LakeManager::CreateLake(desc));
		L_Projection projection;
		projection.Set(0.7853982f, 1.25f, 1.0f, 2000.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(L_Vector(128.0f, 128.0f, 800.0f), L_Vector(128.0f, 128.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
		lake->ResetDrawList();
	}
	~BenchLake()
	{
		L_LakeManager::Kill();
		L_Rasterizer::Kill();
	}
	BenchLake(const BenchLake&) = delete;
	BenchLake& operator=(const BenchLake&) = delete;

	L_Lake* lake = nullptr;

private:
	static void Quiet(const char16_t*, const char16_t*, uint32_t) {}

	int m_window = 0;
};
