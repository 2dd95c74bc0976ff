// What the sound tool's tests share: a new flat world in the program's document over the sample
// content ("Wind" is event 0, "Birds" event 1), with the sound icons' model list loaded unless a
// test wants them to fail.
#pragma once

#include "CSoundList.h"
#include "CSoundTool.h"
#include "SoundActions.h"
#include "TerrainDocument.h"

#include <string>

class SoundDocumentTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		NewWorld(64);
	}

	void LoadIcons() { ASSERT_TRUE(Document().LoadModelList()); }
	CSoundList& Sounds() { return Document().GetSounds(); }
	uint32_t HistoryEntries() { return Document().GetHistory().GetEntries().GetCount(); }

	static std::string NameOf(const CWorldItem& item)
	{
		L_String name;
		item.GetName(name);
		return Narrow(name);
	}
	static std::string Narrow(const L_String& text)
	{
		std::string narrow;
		for (const char16_t* c = text.GetText(); *c != 0; ++c)
			narrow += char(*c);
		return narrow;
	}

	CSoundItem* Place(float x, float y, int32_t event = 0)
	{
		Sounds().SetCurrentEvent(event);
		return PlaceSound(Document(), nullptr, L_Vector(x, y, 0.0f));
	}
};
