// What a terrain height action asks of the lakes around the vertices it changed: a child
// action that captures with the document and two flags, repairs the lakes in its Do and puts
// them back in its Undo. The lake tool installs its maker; without one the repair does nothing.
#pragma once

#include <cstdint>
#include <memory>

class CWedDoc;

class CTerrainLakeRepair
{
public:
	virtual ~CTerrainLakeRepair() = default;
	// moveSelected: the vertices moved were the selection's (push/pull); selectionUsed: the
	// action changed only selected vertices.
	virtual void Capture(CWedDoc& document, bool moveSelected, bool selectionUsed) = 0;
	virtual bool Do() = 0;
	virtual bool Undo() = 0;
	virtual uint32_t GetSize() const = 0;
};

using TerrainLakeRepairMaker = std::unique_ptr<CTerrainLakeRepair> (*)();
// Null puts back the repair that does nothing.
void SetTerrainLakeRepairMaker(TerrainLakeRepairMaker maker);
std::unique_ptr<CTerrainLakeRepair> MakeTerrainLakeRepair();
