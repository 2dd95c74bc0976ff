// One frame of the 3D view on the recording device over the sample level: its steps in order
// with every View switch on and with every one off, the update hints the view handles and
// those it leaves alone, the device check's lower size limit, the footprint boxes' colours,
// the walkable meshes' switch, the cloud layer's visibility through Open and Save, and the
// grass lit from where the sun stands.
#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "Environment.h"
#include "ItemListById.h"
#include "L_SwapChainManager.h"
#include "L_Terrain.h"
#include "L_VertexBuffer.h"
#include "PassabilityLayer.h"
#include "WalkableSurface.h"
#include "ViewTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
using S = ViewFrameStep;
using StepList = std::vector<ViewFrameStep>;

class ViewRenderTest : public ViewTest
{
protected:
	void SetUp() override
	{
		ViewTest::SetUp();
		ASSERT_NO_FATAL_FAILURE(OpenSampleLevel());
	}

	// Every switch the frame reads, on or off.
	void SetAllSwitches(uint8_t on)
	{
		CEditorSettings& settings = Document().GetSettings();
		for (uint8_t CEditorSettings::*flag :
			{&CEditorSettings::showObjectModels, &CEditorSettings::showMarkers, &CEditorSettings::showSoundPoints,
				&CEditorSettings::showCameraPaths, &CEditorSettings::showSky, &CEditorSettings::animateWorld, &CEditorSettings::showGrass,
				&CEditorSettings::showObjectDecals, &CEditorSettings::showCameraPlanes, &CEditorSettings::showCameraBoundaries,
				&CEditorSettings::showStencilShadows, &CEditorSettings::showWater, &CEditorSettings::showEffects,
				&CEditorSettings::letterboxMode})
			settings.*flag = on;
		CWedDoc::PassabilityShown& shown = Document().GetPassabilityShown();
		shown.userPassability = shown.roadblocks = on;
		View().GetInput().GetRubberBand().dragging[2] = on != 0;
	}

	StepList DrawFrame()
	{
		StepList steps;
		View().GetFrame().SetTrace(&steps);
		View().MarkDirty();
		View().Paint();
		View().GetFrame().SetTrace(nullptr);
		return steps;
	}

	CMapObject* FirstObject()
	{
		L_PointerList* objects = Document().GetCatalog().GetItemList(2);
		return objects != nullptr && objects->GetHead() != nullptr ? static_cast<CMapObject*>(ItemOfNode(objects->GetHead())) : nullptr;
	}
};
}

TEST_F(ViewRenderTest, AFrameTakesItsStepsInOrderWithEverySwitchOnAndOff)
{
	SetAllSwitches(1);
	const StepList everything = {S::CameraPointVisibility, S::LightVisibility, S::ItemVisibility, S::MarkerVisibility,
		S::SoundVisibility, S::CameraPathNodes, S::WaterEnvironment, S::Clouds, S::DecalUpdate, S::DecalUpdate,
		S::SkyBox, S::AxisCross, S::Grass, S::Terrain, S::LayerOverlay, S::RoadblockOverlay, S::ObjectDecals, S::Decals,
		S::CurrentItem, S::Models, S::CameraPoints, S::CameraPlanes, S::SelectedVertices, S::BrushFootprint, S::CameraPaths,
		S::MarkerPreview, S::SoundHandles, S::LightHandles, S::CameraBoundaries, S::RubberBand, S::StencilShadows, S::Water,
		S::Effects, S::Letterbox};
	EXPECT_EQ(DrawFrame(), everything);
	EXPECT_FALSE(View().IsDirty());
	EXPECT_EQ(Log().CountOf("EndScene"), 1u);
	// Presented through the view's own swap chain.
	const auto presents = std::count_if(Log().Calls().begin(), Log().Calls().end(),
		[](const std::string& call)
		{ return call.ends_with(".Present()"); });
	EXPECT_EQ(presents, 1);
	// The letterbox bars and the rubber band are the frame's own screen rectangles.
	EXPECT_EQ(m_viewWindow.status[3], " ");

	SetAllSwitches(0);
	Document().GetPassabilityShown().regions = 1;
	const StepList nothingShown = {S::CameraPointVisibility, S::LightVisibility, S::DecalUpdate, S::DecalUpdate, S::AxisCross,
		S::Terrain, S::Decals, S::CurrentItem, S::CameraPoints, S::SelectedVertices, S::BrushFootprint, S::LightHandles};
	EXPECT_EQ(DrawFrame(), nothingShown);
	EXPECT_EQ(m_viewWindow.status[3], "Regions");

	// A region selected with the roadblocks shown is outlined; the lake outline waits for the
	// lakes mode.
	SetAllSwitches(1);
	Document().GetPassabilityShown().selectedRoadblockGroup = 0;
	Document().SetToolMode(int32_t(ModeLakes));
	const StepList steps = DrawFrame();
	auto position = [&](ViewFrameStep step)
	{ return std::find(steps.begin(), steps.end(), step) - steps.begin(); };
	EXPECT_EQ(position(S::RegionOutlines), position(S::RoadblockOverlay) + 1);
	EXPECT_EQ(position(S::LakeOutline), position(S::CameraBoundaries) + 1);
}

TEST_F(ViewRenderTest, TheViewHandlesItsHintsAndLeavesTheOthersAlone)
{
	struct HintCase
	{
		uint32_t family;
		int32_t code;
		bool dirty; // marks the view dirty
		bool repaint; // asks for a repaint
		bool moved; // re-applies the camera: hint 57 follows
	};
	const HintCase hints[] = {
		{9, 0, false, false, false},
		{9, 59, false, false, false},
		{9, 64, false, false, false},
		{1, 1, true, false, true},
		{9, 3, true, true, false},
		{9, 4, true, true, true},
		{5, 49, false, false, false},
		{1, 51, true, true, true},
		{1, 57, false, false, false},
		{5, 58, true, true, false},
	};
	for (const HintCase& hint : hints)
	{
		View().Paint();
		ASSERT_FALSE(View().IsDirty());
		const int repaints = m_viewWindow.repaints;
		m_panel.hints.clear();
		View().OnUpdate(nullptr, hint.family, hint.code);
		EXPECT_EQ(View().IsDirty(), hint.dirty) << hint.code;
		EXPECT_EQ(m_viewWindow.repaints > repaints, hint.repaint) << hint.code;
		EXPECT_EQ(m_panel.Got(ViewCamera::HintCameraMoved), hint.moved) << hint.code;
	}

	// The clouds' hints rewrite the cloud map on the next frame; hint 8 of family 4 clears
	// the catalogue's selection.
	View().OnUpdate(nullptr, 9, 6);
	EXPECT_TRUE(View().GetFlags().cloudRefresh);
	View().Paint();
	EXPECT_FALSE(View().GetFlags().cloudRefresh);
	CMapObject* object = FirstObject();
	ASSERT_NE(object, nullptr);
	Document().GetCatalog().SelectItem(object);
	View().OnUpdate(nullptr, 9, 8);
	EXPECT_TRUE(object->IsSelected());
	View().OnUpdate(nullptr, 4, 8);
	EXPECT_FALSE(object->IsSelected());
}

TEST_F(ViewRenderTest, ASmallClientAreaNeverResetsTheDevice)
{
	struct SizeCase
	{
		uint32_t width, height;
		bool reset;
	};
	for (const SizeCase& size : {SizeCase{99, 400, false}, SizeCase{400, 99, false}, SizeCase{100, 100, true}, SizeCase{640, 480, true}})
	{
		m_viewWindow.width = size.width;
		m_viewWindow.height = size.height;
		Log().Clear();
		const int erasing = m_viewWindow.erasingRepaints;
		View().CheckDeviceReset();
		EXPECT_EQ(Log().CountOf("CreateAdditionalSwapChain"), size.reset ? 1u : 0u) << size.width << "x" << size.height;
		EXPECT_EQ(m_viewWindow.erasingRepaints > erasing, size.reset) << size.width << "x" << size.height;
	}
	EXPECT_NE(L_SwapChainManager::GetObject(View().GetLife().GetSwapChain()), nullptr);
	// A minimised frame makes the application inactive, and the device waits for it.
	View().OnSize(true, false);
	EXPECT_FALSE(Document().IsApplicationActive());
	Log().Clear();
	View().CheckDeviceReset();
	EXPECT_EQ(Log().CountOf("CreateAdditionalSwapChain"), 0u);
	View().OnSize(false, false);
	EXPECT_TRUE(Document().IsApplicationActive());
}

TEST_F(ViewRenderTest, TheFootprintBoxTakesTheColourOfItsState)
{
	struct StateCase
	{
		bool valid, highlighted, overlapping, selected, locked;
		bool drawn;
		uint32_t color;
	};
	const StateCase cases[] = {
		{true, false, false, false, false, false, 0},
		{false, true, true, true, false, true, 0xFFFF0000u}, // invalid placement first
		{true, true, true, true, false, true, 0xFF00FF00u}, // then highlighted
		{true, false, true, true, false, true, 0xFFFFFF00u}, // then overlapping
		{true, false, false, true, false, true, 0xFFFFFFFFu}, // then selected
		{false, true, true, false, true, false, 0}, // locked: nothing but the selection shows
		{false, true, true, true, true, true, 0xFFFFFFFFu},
	};
	for (const StateCase& state : cases)
	{
		CMapObject object;
		object.SetPlacementValid(state.valid ? 1 : 0);
		object.SetHighlighted(state.highlighted ? 1 : 0);
		object.overlap = state.overlapping ? 1 : 0;
		object.SetSelected(state.selected ? 1 : 0);
		object.SetLocked(state.locked ? 1 : 0);
		L_Color color;
		EXPECT_EQ(object.GetFootprintColor(color), state.drawn);
		if (state.drawn)
		{
			EXPECT_EQ(color.value, state.color);
		}
	}

	// The box is drawn only in objects mode while selecting.
	CMapObject* object = FirstObject();
	ASSERT_NE(object, nullptr);
	object->SetSelected(1);
	object->SetVisible(1);
	const auto boxes = [&]
	{
		Log().Clear();
		object->DrawHandle(&Document(), false);
		return Log().CountOf("DrawIndexedPrimitive(2, 0, 0, 8, 0, 12)");
	};
	Document().SetToolMode(int32_t(ModeObjects));
	Document().SetEditSubMode(CWedDoc::SubModeSelect);
	EXPECT_EQ(boxes(), 1u);
	Document().SetEditSubMode(CWedDoc::SubModePlace);
	EXPECT_EQ(boxes(), 0u);
	Document().SetEditSubMode(CWedDoc::SubModeSelect);
	Document().SetToolMode(int32_t(ModeTerrain));
	EXPECT_EQ(boxes(), 0u);
}

TEST_F(ViewRenderTest, WalkableMeshesShowOnlyWithTheirSwitch)
{
	CPlaceableCatalog& catalog = Document().GetCatalog();
	// Object type 545 is a walkable deck.
	const CPlaceableType* type = catalog.GetTypeRecord(2, 545);
	ASSERT_NE(type, nullptr);
	CWorldItem* item = catalog.CreateItem(2, 545, Document().NewItemId(), 0, type->model);
	ASSERT_NE(item, nullptr);
	auto* deck = static_cast<CMapObject*>(item);
	deck->SetPosition(L_Vector(16.0f, 16.0f, 0.0f));
	deck->SetWalkableSurface(deck->BuildWalkableSurface());
	ASSERT_NE(deck->GetWalkableSurface(), nullptr);
	const uint32_t edges = 3 * deck->GetWalkableSurface()->GetTriangleCount();
	ASSERT_GT(edges, 0u);
	deck->SetVisible(1);
	for (const uint8_t shown : {uint8_t(0), uint8_t(1)})
	{
		Document().GetSettings().showWalkableMeshes = shown;
		Log().Clear();
		deck->DrawHandle(&Document(), false);
		EXPECT_EQ(Log().CountOf("DrawPrimitive(3, 0, 1)"), shown != 0 ? edges : 0u) << int(shown);
	}
}

TEST_F(ViewRenderTest, TheCloudLayerVisibilityFollowsOpenAndSave)
{
	// The sample level keeps its clouds hidden; Show Clouds shows them, and a save keeps that.
	CloudLayer& clouds = Document().GetEditContext().GetCloudLayer();
	ASSERT_TRUE(clouds.IsActive());
	EXPECT_FALSE(clouds.IsVisible());
	ASSERT_NE(Document().GetEditContext().GetCloudTexture(), nullptr);
	const std::filesystem::path file = std::filesystem::temp_directory_path() / "TovaraViewRenderTestClouds.wor";
	const L_String path(file.u16string().c_str());
	struct SwitchCase
	{
		uint8_t showClouds; // the setting before the command flips it
		uint8_t saved;
	};
	for (const SwitchCase& c : {SwitchCase{0, 1}, SwitchCase{1, 0}})
	{
		Document().GetSettings().showClouds = c.showClouds;
		m_commands->Execute(CommandShowClouds);
		EXPECT_EQ(clouds.IsVisible(), c.saved != 0);
		ASSERT_TRUE(Document().OnSaveDocument(path));
		EXPECT_EQ(Document().GetWorld().CloudLayerVisible, c.saved);
		ASSERT_TRUE(Document().OnOpenDocument(path));
		EXPECT_EQ(Document().GetEditContext().GetCloudLayer().IsVisible(), c.saved != 0);
	}
	std::error_code ignored;
	std::filesystem::remove(file, ignored);
}

// The blades' normals decide how the sun's light falls on them, so they follow the sun over
// the day. With no wind the blades stand still: only the sun can turn their normals.
TEST_F(ViewRenderTest, TheGrassTurnsItsLitSideWithTheSun)
{
	World& world = Document().GetWorld();
	L_Terrain& terrain = *world.GetTerrain();
	world.UseGrass = 1;
	world.InitialWindSpeed = 0.0f;
	// Grass on opaque ground round the camera's target, where the blades are drawn.
	L_Vector eye, target, up;
	L_Rasterizer::GetViewMatrixParameters(eye, target, up);
	const uint32_t c0 = (uint32_t(target.x) & ~3u) - 8, r0 = (uint32_t(target.y) & ~3u) - 8;
	for (uint32_t r = r0; r <= r0 + 16; ++r)
		for (uint32_t c = c0; c <= c0 + 16; ++c)
		{
			terrain.SetTileType(c, r, Environment::GrassTileType);
			terrain.SetDiffuseColor(c + r * terrain.GetWidth(), L_Color(0xFF808080u));
		}
	ASSERT_TRUE(Environment::ApplyGrassSettings(&terrain, Document().GetWorldGrassSettings(), 0));
	Environment::Update();
	Document().GetSettings().showGrass = 1;

	const auto normalsAt = [&](float timeOfDay)
	{
		Document().GetPointLights().SetTimeOfDay(timeOfDay);
		DrawFrame(); // the first frame picks the tiles in view
		DrawFrame();
		const std::vector<uint8_t>& bytes =
			static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(Environment::GetVertexBuffer())->buffer)->Data().Bytes();
		std::vector<L_Vector> normals;
		for (size_t at = 0; at + Environment::Stride <= bytes.size(); at += Environment::Stride)
		{
			float n[3];
			std::memcpy(n, bytes.data() + at + 3 * sizeof(float), sizeof n);
			normals.emplace_back(n[0], n[1], n[2]);
		}
		return normals;
	};
	// The most any normal turned between two frames.
	const auto turned = [](const std::vector<L_Vector>& a, const std::vector<L_Vector>& b)
	{
		float most = 0.0f;
		for (size_t n = 0; n < std::min(a.size(), b.size()); ++n)
			most = std::max({most, std::fabs(a[n].x - b[n].x), std::fabs(a[n].y - b[n].y), std::fabs(a[n].z - b[n].z)});
		return most;
	};
	const std::vector<L_Vector> morning = normalsAt(0.3f);
	ASSERT_GT(Environment::GetCurrentCellCount(), 0u);
	ASSERT_FALSE(morning.empty());
	EXPECT_NEAR(morning[0].Length(), 1.0f, 1e-3f);
	EXPECT_LT(turned(normalsAt(0.3f), morning), 1e-3f); // a blade settling, no more
	EXPECT_GT(turned(normalsAt(0.7f), morning), 0.1f);
}
