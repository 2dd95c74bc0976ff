// The camera tests' document: a terrain document whose update hints are logged as the views
// would hear them.
#pragma once

#include "TerrainDocument.h"
#include "UpdateHints.h"

#include <utility>
#include <vector>

class HintLog : public HintReceiver
{
public:
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override { hints.emplace_back(family, code); }
	std::vector<std::pair<uint32_t, int32_t>> hints;
};

class CameraDocumentTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		m_hints.SetView(&m_log);
	}

	UpdateHints m_hints;
	HintLog m_log;
};
