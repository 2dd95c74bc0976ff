// What the light tool's tests share: a new flat world in the program's document over the
// sample content, with the light icons' model list loaded unless a test wants them to fail.
#pragma once

#include "CLightList.h"
#include "CLightTool.h"
#include "LightActions.h"
#include "TerrainDocument.h"

#include <string>

class LightDocumentTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		NewWorld(64);
	}

	void LoadIcons() { ASSERT_TRUE(Document().LoadModelList()); }
	CLightList& Lights() { return Document().GetPointLights(); }
	uint32_t HistoryEntries() { return Document().GetHistory().GetEntries().GetCount(); }
	const CHistoryEntry* CurrentEntry() { return Document().GetHistory().EntryOf(Document().GetHistory().GetCurrentNode()); }

	static std::string NameOf(const CWorldItem& item)
	{
		L_String name;
		item.GetName(name);
		std::string narrow;
		for (const char16_t* c = name.GetText(); *c != 0; ++c)
			narrow += char(*c);
		return narrow;
	}

	CLightItem* Place(float x, float y) { return PlaceLight(Document(), nullptr, L_Vector(x, y, 0.0f)); }
	float GroundAt(float x, float y) { return Document().GetWorld().GetTerrain()->GetHeightAt(x, y); }
};
