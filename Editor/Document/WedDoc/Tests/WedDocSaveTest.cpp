// The document's gather before a save, on the sample content: the camera height grid over the
// world's terrain, the player records, the camera plane records and the fog-of-war colour.
#include "CWedDoc.h"
#include "CameraHeightGrid.h"
#include "EditorProcess.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "RasterizerFixture.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The terrain's materials need a rasterizer: the recording one.
class WedDocSaveTest : public RasterizerTest
{
protected:
	// The order matters: the rasterizer comes first, then the editor process, then the terrain
	// manager, and the document last, once all that it stands on is running. TearDown goes the
	// other way.
	void SetUp() override
	{
		RasterizerTest::SetUp();
		StartEditorProcess();
		ASSERT_TRUE(Start());
		// Every archive slot is null, so the manager starts without archive sources; the tests
		// build their terrain in memory.
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		ASSERT_TRUE(L_TerrainManager::Init(archives));
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
	}
	void TearDown() override
	{
		// The world gives its terrain back to the manager.
		m_document.reset();
		L_TerrainManager::Kill();
		RasterizerTest::TearDown();
		// The document was already destroyed above, before the manager and the rasterizer went
		// down, so the pointer passed here is empty.
		StopEditorProcess(m_document);
	}

	CWedDoc& Document() { return *m_document; }
	World& TheWorld() { return m_document->GetWorld(); }

	// A terrain of the given cells with uneven heights, handed to the document's world.
	void GiveTerrain(uint32_t columns, uint32_t rows)
	{
		// Columns and rows count cells; the vertex grid is one larger each way, so 20 x 17 cells
		// give 21 x 18 vertices.
		TerrainWriters::TerrainBuild build;
		build.columns = columns;
		build.rows = rows;
		TerrainWriters::TerrainField field;
		ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		// Heights run from 0 to 30: n = 20 gives 6 * 1.3 + 2 * 11.1 = 30. A plane at height 60
		// therefore lies above every vertex.
		for (size_t n = 0; n < field.heights.size(); ++n)
			field.heights[n] = float(n % 7) * 1.3f + float(n % 3) * 11.1f;
		HLTERRAIN handle = L_TerrainManager::AllocateTerrain();
		ASSERT_NE(handle, nullptr);
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *L_TerrainManager::GetTerrain(handle)));
		TheWorld().SetTerrainHandle(handle);
	}

	// The corners go round the rectangle at one height z: 0 and 1 on the y1 side, 2 and 3 on the
	// y0 side, with 3 at (x0, y0).
	static CCameraPlane Plane(const char* name, float x0, float y0, float x1, float y1, float z)
	{
		CCameraPlane plane;
		plane.name.SetNarrow(name);
		plane.corners[0] = L_Vector(x0, y1, z);
		plane.corners[1] = L_Vector(x1, y1, z);
		plane.corners[2] = L_Vector(x1, y0, z);
		plane.corners[3] = L_Vector(x0, y0, z);
		return plane;
	}

	std::unique_ptr<CWedDoc> m_document;
};

TEST_F(WedDocSaveTest, CameraHeightGridComesFromTheTerrainAndThePlanes)
{
	GiveTerrain(20, 17);
	// The plane overhangs the terrain on two sides: x reaches 40 where the terrain ends at 21, and
	// y starts at -4. Only y = 9.5 lies inside and must survive the clamp.
	Document().GetCameraPlanes().PushBack(Plane("Camera Plane 0", 3.0f, -4.0f, 40.0f, 9.5f, 60.0f));
	Document().BuildCameraHeightGrid();

	// The grid the world writer asks for: (V / 2 + 1) x (U / 2 + 1) for 21 x 18 vertices.
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	// Row by row, the column running fastest, to match the 21 x 18 layout passed below.
	std::vector<float> heights;
	for (uint32_t r = 0; r < 18; ++r)
		for (uint32_t c = 0; c < 21; ++c)
			heights.push_back(terrain.GetVertexHeightXY(c, r));
	// A fresh plane with the original corners, because the build has already clamped the
	// document's own.
	L_ValueList<CCameraPlane> planes;
	planes.PushBack(Plane("Camera Plane 0", 3.0f, -4.0f, 40.0f, 9.5f, 60.0f));
	std::vector<float> expected;
	ASSERT_TRUE(ComputeCameraHeightGrid({21, 18, heights.data()}, planes, {}, expected));
	// 18 / 2 + 1 = 10 by 21 / 2 + 1 = 11.
	ASSERT_EQ(TheWorld().CameraHeightGrid.GetCount(), 10u * 11u);
	EXPECT_EQ(std::vector<float>(TheWorld().CameraHeightGrid.begin(), TheWorld().CameraHeightGrid.end()), expected);

	// The document's plane stays clamped into the terrain.
	const CCameraPlane& plane = Document().GetCameraPlanes().GetHead()->element;
	EXPECT_EQ(plane.corners[2].x, 21.0f);
	EXPECT_EQ(plane.corners[3].y, 0.0f);
	EXPECT_EQ(plane.corners[0].y, 9.5f);
}

TEST_F(WedDocSaveTest, ATerrainOfTwoVerticesAcrossKeepsThePreviousGrid)
{
	// One cell across makes two vertices. The odd size 3 and the value 42 mark the old array, so a
	// rebuilt or cleared grid would show.
	GiveTerrain(1, 6);
	TheWorld().CameraHeightGrid.Allocate(3);
	TheWorld().CameraHeightGrid[1] = 42.0f;
	Document().BuildCameraHeightGrid();
	ASSERT_EQ(TheWorld().CameraHeightGrid.GetCount(), 3u);
	EXPECT_EQ(TheWorld().CameraHeightGrid[1], 42.0f);
}

TEST_F(WedDocSaveTest, PlayersInUseGiveOneRecordEach)
{
	// After the reset players 0 and 9 take part.
	Document().ResetPlayerSettings();
	CPlayerSettings& computer = Document().GetPlayer(9);
	computer.startPosition = L_Vector(12.5f, 30.0f, 2.0f);
	computer.clan = 3;
	computer.teamColor = 7;
	computer.stances[0] = CPlayerSettings::StanceEnemy;
	Document().GatherPlayerSettings();

	// A reference to the world's own array, so the checks after the second gather see its new
	// state. Records are packed: player 9 lands at index 1, and PlayerIndex keeps the slot.
	const WorldArray<PlayerRecord>& records = TheWorld().PlayerRecords;
	ASSERT_EQ(records.GetCount(), 2u);
	EXPECT_EQ(records[0].PlayerIndex, 0u);
	EXPECT_EQ(records[0].Control, uint32_t(CPlayerSettings::ControlHuman));
	const PlayerRecord& record = records[1];
	EXPECT_EQ(record.PlayerIndex, 9u);
	EXPECT_EQ(record.StartPosition.x, 12.5f);
	EXPECT_EQ(record.StartPosition.y, 30.0f);
	EXPECT_EQ(record.StartPosition.z, 2.0f);
	EXPECT_EQ(record.Clan, 3);
	EXPECT_EQ(record.TeamColor, 7u);
	EXPECT_EQ(record.Control, uint32_t(CPlayerSettings::ControlAI));
	EXPECT_EQ(record.Stance[0], uint32_t(CPlayerSettings::StanceEnemy));
	EXPECT_EQ(record.Stance[1], uint32_t(CPlayerSettings::StanceNeutral));
	EXPECT_EQ(record.InUse, 1);

	// Nobody in use: no records and no array.
	Document().GetPlayer(0).inUse = 0;
	computer.inUse = 0;
	Document().GatherPlayerSettings();
	EXPECT_EQ(records.GetCount(), 0u);
	EXPECT_FALSE(records.IsPresent());
}

TEST_F(WedDocSaveTest, CameraPlanesAreStoredWithTheNumberOfTheirName)
{
	const struct
	{
		// The number is read from the digits in the name and stops at the first other character,
		// so "7b" gives 7; a name without digits gives 0.
		const char* name;
		uint32_t number;
	} cases[] = {{"Camera Plane 12", 12}, {"Camera Plane 0", 0}, {"Camera Plane 7b", 7}, {"Camera Plane", 0}, {"Plane", 0}};
	L_ValueList<CCameraPlane>& planes = Document().GetCameraPlanes();
	for (const auto& c : cases)
		planes.PushBack(Plane(c.name, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f));
	Document().GatherCameraPlanes();

	const WorldArray<CameraPlaneRecord>& records = TheWorld().CameraPlanes;
	ASSERT_EQ(records.GetCount(), std::size(cases));
	for (uint32_t i = 0; i < records.GetCount(); ++i)
		EXPECT_EQ(records[i].PlaneNumber, cases[i].number) << cases[i].name;
	// Rows from P4 up to P1, columns from P4 up to P3.
	EXPECT_EQ(records[0].RowStart, 2.0f);
	EXPECT_EQ(records[0].RowEnd, 4.0f);
	EXPECT_EQ(records[0].ColumnStart, 1.0f);
	EXPECT_EQ(records[0].ColumnEnd, 3.0f);

	// The gather must also empty the array left by the previous one.
	planes.Clear();
	Document().GatherCameraPlanes();
	EXPECT_EQ(records.GetCount(), 0u);
}

TEST_F(WedDocSaveTest, FogOfWarTakesTheDocumentsColourAtAlphaPointThree)
{
	const L_Color documentColour = Document().GetFogOfWarColor();
	// A starting value with full alpha, so that a store that did nothing would fail the check.
	TheWorld().FogOfWarColor = L_Color(0xFF0000FFu);
	// The low 24 bits come from the document's colour, whose own alpha is dropped; 76 is 0x4C in
	// the top byte.
	Document().StoreFogOfWarColor();
	// 0.3 of 255 is 76.5, truncated.
	EXPECT_EQ(TheWorld().FogOfWarColor.value, (documentColour.value & 0x00FFFFFFu) | 0x4C000000u);
}
}
