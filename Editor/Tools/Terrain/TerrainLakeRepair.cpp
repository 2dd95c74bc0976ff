#include "TerrainLakeRepair.h"

namespace
{
class CNoLakeRepair final : public CTerrainLakeRepair
{
public:
	void Capture(CWedDoc&, bool, bool) override {}
	bool Do() override { return true; }
	bool Undo() override { return true; }
	uint32_t GetSize() const override { return 0; }
};

TerrainLakeRepairMaker g_maker = nullptr;
} // namespace

void SetTerrainLakeRepairMaker(TerrainLakeRepairMaker maker)
{
	g_maker = maker;
}

std::unique_ptr<CTerrainLakeRepair> MakeTerrainLakeRepair()
{
	if (g_maker != nullptr)
		return g_maker();
	return std::make_unique<CNoLakeRepair>();
}
