#include "DecalSetup.h"

#include "CDecalItem.h"
#include "L_Decal.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "RenderTypes.h"

HLMATERIAL SetUpDecal(L_Decal& decal, const CDecalType& type, DecalUse use, const DecalSetupContext& context,
	CDecalItem* item, const CPlaceableType* objectType)
{
	decal.terrain = context.terrain;
	// Placed decals are drawn only inside the view; a shadow follows its object everywhere.
	if (use != DecalUse::Shadow)
		decal.alwaysDraw = 0;

	HLMATERIAL created = nullptr;
	if (type.material == DecalDefaultMaterial)
	{
		created = L_MaterialManager::CreateMaterial();
		if (L_Material* material = L_MaterialManager::GetMaterial(created))
		{
			// Clamped, so that the image does not repeat at the decal's edges.
			material->samplers[0].addressU = D3DTADDRESS_CLAMP;
			material->samplers[0].addressV = D3DTADDRESS_CLAMP;
			material->samplers[0].addressW = D3DTADDRESS_CLAMP;
		}
		decal.SetMaterial(created);
	}
	else
	{
		decal.SetTexture(type.material);
	}
	decal.SetStageTextureById(type.firstStageTexture, 0);
	decal.SetTexCoordGenerator(DecalTexCoordGenerator, 0, 0);
	if (type.blendsWithClouds != 0)
	{
		decal.SetTexCoordGenerator(CloudTexCoordGenerator, 1, 0);
		decal.drawCallback = CloudPanCallback;
		decal.SetStageTexture(context.cloudTexture, 1);
	}
	// No fade-in and no resize: the decal shows at once, at its end size.
	decal.SetIntParameterA(0, 0);
	decal.SetIntParameterB(0, 0);
	decal.SetIntParameterC(0, 0);
	decal.SetIntParameterD(0, 0);
	decal.SetStartHeight(type.startHeight, 0.0f);
	decal.SetStartWidth(type.startWidth, 0.0f);
	decal.SetEndHeight(type.endHeight, 0.0f);
	decal.SetEndWidth(type.endWidth, 0.0f);
	if (use == DecalUse::Shadow)
	{
		if (objectType != nullptr && objectType->spotShadowHeight != 0.0f)
			decal.SetEndHeight(objectType->spotShadowHeight, 0.0f);
		if (objectType != nullptr && objectType->spotShadowWidth != 0.0f)
			decal.SetEndWidth(objectType->spotShadowWidth, 0.0f);
		decal.diffuseColor = L_Color(0xFF000000u);
		decal.specularColor = L_Color(0xFF000000u);
	}
	decal.priority = int32_t(type.priority);
	decal.blendsTerrainDiffuse = type.blendsWithTerrainDiffuse;
	decal.canBeOnWater = type.canBePlacedOnWater;
	decal.mature = type.mature;

	switch (use)
	{
	case DecalUse::Placed:
		decal.SetAlpha(type.alpha, type.alphaVariation);
		if (item != nullptr)
			item->SetOpacity(type.alpha);
		break;
	case DecalUse::Preview:
		decal.SetAlpha(PreviewDecalAlpha, 0.0f);
		if (item != nullptr)
			item->SetOpacity(type.alpha);
		break;
	case DecalUse::Shadow:
		decal.SetAlpha(type.alpha, type.alphaVariation);
		break;
	}
	return created;
}

void ReleaseSetUpDecal(L_DecalPool& pool, L_DecalPool::Handle decal, std::unordered_map<L_DecalPool::Handle, HLMATERIAL>& made)
{
	pool.Free(decal);
	// The pool's reset of the decal leaves a material it does not own; it goes now.
	const auto material = made.find(decal);
	if (material == made.end())
		return;
	L_MaterialManager::ReleaseMaterial(material->second);
	made.erase(material);
}
