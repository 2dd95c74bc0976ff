#include "ViewFrame.h"

#include "CWedDoc.h"
#include "L_Rasterizer.h"
#include "L_SwapChainManager.h"
#include "L_Terrain.h"

namespace
{
constexpr L_Color ClearColor{0xFF000000u};
}

bool DrawViewFrame(CWedDoc& document, HLSWAPCHAIN swapChain)
{
	L_SwapChain* target = L_SwapChainManager::GetObject(swapChain);
	if (target == nullptr || !L_Rasterizer::IsReady() || !L_Rasterizer::SetSwapChain(swapChain))
		return false;
	L_Rasterizer::SetClearColor(ClearColor);
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
	L_Rasterizer::BeginScene();
	if (L_Terrain* terrain = document.GetWorld().GetTerrain(); terrain != nullptr && terrain->IsCreated())
	{
		L_Rasterizer::EnableLighting(false);
		L_Rasterizer::EnableZBuffer(true);
		L_Rasterizer::SetCullMode(D3DCULL_CW);
		terrain->Render();
	}
	L_Rasterizer::EndScene();
	target->PresentScene();
	return true;
}
