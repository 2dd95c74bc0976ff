// The minimap: where points of its picture land in the world for wide, tall, square and
// margined areas; the picture of a terrain twice as wide as high on the OpenGL backend
// (Mesa's llvmpipe) and a boundary set's picture in 5-6-5; the renderer's state and the
// document's clouds as they were after a picture; and the window's logic over the sample level:
// a click moves the 3D view's camera, a new world is pictured afresh and the same world only
// while the window is shown, and a picture drawn between two of the view's frames takes none of
// the models the view's handles queued.
#include "BoundaryMinimaps.h"
#include "CCameraBoundaryManager.h"
#include "CMapObject.h"
#include "CMiniMapRenderer.h"
#include "CloudLayer.h"
#include "HeadlessGlRasterizer.h"
#include "L_Light.h"
#include "L_Material.h"
#include "L_ModelInstance.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "MiniMapWindowCore.h"
#include "OffscreenTarget.h"
#include "TerrainTestSupport.h"
#include "ViewFrame.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Black = 0xFF000000u;

// A flat red terrain of width x height cells of one unit, drawn by the OpenGL backend on a
// frame as large as the picture's full size.
class MiniMapGlTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(CMiniMapRenderer::FullSize));
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
		m_red = SolidTexture(Red);
	}

	void TearDown() override
	{
		m_renderer.Release();
		m_terrain.reset();
		L_TextureManager::ReleaseTexture(m_red);
		m_gl.Stop();
	}

	L_Terrain& MakeTerrain(float width, float height)
	{
		m_renderer.Release();
		m_terrain = std::make_unique<L_Terrain>();
		EXPECT_TRUE(m_terrain->Create(FlatDesc(width, height, 1.0f, 4, 8)));
		m_terrain->SetMaterialStageLayer(0, 0, 0);
		m_terrain->SetMaterialStageCoordinateSet(0, 0, 0);
		for (uint32_t y = 0; y < uint32_t(height); y += 4)
			for (uint32_t x = 0; x < uint32_t(width); x += 4)
				m_terrain->SetLayerTextureObject(0, x, y, m_red);
		EXPECT_TRUE(m_terrain->ReleaseRenderData());
		return *m_terrain;
	}

	std::vector<uint32_t> Picture() const
	{
		std::vector<uint32_t> pixels;
		L_Texture* image = L_TextureManager::GetObject(m_renderer.GetPicture());
		D3DLOCKED_RECT locked{};
		if (image != nullptr && image->Lock(locked, true))
		{
			CopyOpaquePixels(locked.pBits, locked.Pitch, image->width, image->height, pixels);
			image->Unlock();
		}
		return pixels;
	}

	HeadlessGlRasterizer m_gl;
	HLTEXTURE m_red = nullptr;
	std::unique_ptr<L_Terrain> m_terrain;
	CMiniMapRenderer m_renderer;
};

struct PointCase
{
	const char* name;
	float width, height; // the terrain's cells
	CMiniMapRenderer::Margins margins;
	float u, v;
	float x, y;
	bool onArea;
};

const PointCase PointCases[] = {
	{"wide, middle", 16, 8, {}, 0.5f, 0.5f, 8, 4, true},
	{"wide, the area's top edge", 16, 8, {}, 0.25f, 0.25f, 4, 8, true},
	{"wide, the top bar lands on the top edge", 16, 8, {}, 0.5f, 0.1f, 8, 8, false},
	{"wide, the bottom bar lands on the bottom edge", 16, 8, {}, 0.75f, 0.95f, 12, 0, false},
	{"tall, inside", 8, 16, {}, 0.5f, 0.25f, 4, 12, true},
	{"tall, the left bar lands on the left edge", 8, 16, {}, 0.1f, 0.5f, 0, 8, false},
	{"tall, the right bar lands on the right edge", 8, 16, {}, 0.9f, 0.5f, 8, 8, false},
	{"square", 8, 8, {}, 0.25f, 0.75f, 2, 2, true},
	{"square, left of the picture", 8, 8, {}, -0.5f, 0.5f, 0, 4, false},
	{"square, below the picture", 8, 8, {}, 0.5f, 1.5f, 4, 0, false},
	{"margined, middle", 16, 16, {2, 4, 6, 0}, 0.5f, 0.5f, 6, 6, true},
	{"margined, the left bar lands on the left margin", 16, 16, {2, 4, 6, 0}, 0.0f, 0.0f, 2, 12, false},
	{"margined, the right bar lands on the right margin", 16, 16, {2, 4, 6, 0}, 1.0f, 1.0f, 10, 0, false},
};
}

TEST_F(MiniMapGlTest, PicturePointsLandOnTheAreaOrItsNearestEdge)
{
	for (const PointCase& c : PointCases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(m_renderer.CreateForArea(&MakeTerrain(c.width, c.height), c.margins, nullptr));
		float x = -1.0f, y = -1.0f;
		EXPECT_EQ(m_renderer.PointToWorld(c.u, c.v, x, y), c.onArea);
		EXPECT_NEAR(x, c.x, 1e-4f);
		EXPECT_NEAR(y, c.y, 1e-4f);
	}
}

TEST_F(MiniMapGlTest, MarginsThatLeaveNoAreaAreRefused)
{
	CMiniMapRenderer::Margins margins;
	margins.left = margins.right = 4.0f;
	EXPECT_FALSE(m_renderer.CreateForArea(&MakeTerrain(8, 8), margins, nullptr));
	EXPECT_FALSE(m_renderer.Create(nullptr, nullptr));
	EXPECT_EQ(m_renderer.GetPicture(), nullptr);
}

TEST_F(MiniMapGlTest, ATerrainTwiceAsWideAsHighHasBlackBarsAQuarterHighAtTopAndBottom)
{
	ASSERT_TRUE(m_renderer.Create(&MakeTerrain(16, 8), nullptr));
	std::vector<uint32_t> pixels = Picture();
	constexpr uint32_t Side = CMiniMapRenderer::PictureSize;
	ASSERT_EQ(pixels.size(), size_t(Side) * Side);
	// The filter blends one row either side of the bars' edges (rows 32 and 96). Drawn again
	// in place at the small size, the picture keeps its bars.
	for (bool again : {false, true})
	{
		SCOPED_TRACE(again ? "at 128" : "at 512 filtered");
		if (again)
		{
			ASSERT_TRUE(m_renderer.Render(false));
			pixels = Picture();
		}
		for (uint32_t column : {2u, 64u, 125u})
		{
			for (uint32_t row : {0u, 16u, 30u, 97u, 112u, 127u})
				EXPECT_EQ(pixels[size_t(row) * Side + column], Black) << column << "," << row;
			for (uint32_t row : {33u, 64u, 94u})
				EXPECT_EQ(pixels[size_t(row) * Side + column], Red) << column << "," << row;
		}
	}
}

TEST_F(MiniMapGlTest, ABoundarySetsPictureIsItsAreaIn565)
{
	// A set 4 cells in from the left of a 16 x 8 terrain: its area is 12 x 8, so the red fills
	// the middle rows and black bars lie above and below it.
	CCameraBoundarySet set(20, L_String("North"));
	set.SetMargin(CCameraBoundarySet::Left, 4.0f);
	std::vector<uint16_t> pixels(MinimapPixelCount, uint16_t(0x1234));
	ASSERT_TRUE(RenderBoundaryMinimap(&MakeTerrain(16, 8), nullptr, set, pixels.data()));
	constexpr uint32_t Side = CMiniMapRenderer::PictureSize;
	EXPECT_EQ(pixels[64 * Side + 64], MinimapPixel565(Red));
	EXPECT_EQ(pixels[2 * Side + 64], MinimapPixel565(Black));
	// Margins that leave no area draw nothing.
	set.SetMargin(CCameraBoundarySet::Right, 12.0f);
	EXPECT_FALSE(RenderBoundaryMinimap(m_terrain.get(), nullptr, set, pixels.data()));
	EXPECT_FALSE(RenderBoundaryMinimap(nullptr, nullptr, set, pixels.data()));
}

// Over the sample level on the recording device.
class MiniMapViewTest : public ViewTest
{
protected:
	void SetUp() override
	{
		ViewTest::SetUp();
		OpenSampleLevel();
	}

	// The model parts drawn since the log was cleared.
	long ModelDraws()
	{
		const std::vector<std::string>& calls = Log().Calls();
		return std::count_if(calls.begin(), calls.end(), [](const std::string& call)
			{ return call.rfind("DrawIndexedPrimitive(", 0) == 0; });
	}
};

TEST_F(MiniMapViewTest, APictureLeavesTheRenderersStateAndTheCloudsAsTheyWere)
{
	Document().GetSettings().showClouds = 1;
	Document().GetEditContext().GetCloudLayer().SetVisible(true);
	L_Terrain* terrain = Document().GetEditContext().GetTerrain();
	ASSERT_NE(terrain, nullptr);
	L_Vector eye, target, up;
	L_Rasterizer::GetViewMatrixParameters(eye, target, up);
	const L_Projection projection = L_Rasterizer::GetProjection();
	const L_Matrix projectionMatrix = L_Rasterizer::GetProjectionMatrix();
	const L_Viewport viewport = L_Rasterizer::GetViewport();
	RenderSurface* targetBefore = nullptr;
	ASSERT_EQ(L_Rasterizer::GetDevice()->GetRenderTarget(0, &targetBefore), D3D_OK);
	const bool blending = L_Rasterizer::EnableAlphaBlend(false);
	const bool lighting = L_Rasterizer::EnableLighting(true);

	CMiniMapRenderer renderer;
	ASSERT_TRUE(renderer.Create(terrain, &Document()));
	ASSERT_TRUE(renderer.Render(true));

	EXPECT_EQ(Document().GetSettings().showClouds, 1);
	EXPECT_TRUE(Document().GetEditContext().GetCloudLayer().IsVisible());
	L_Vector eyeAfter, targetAfter, upAfter;
	L_Rasterizer::GetViewMatrixParameters(eyeAfter, targetAfter, upAfter);
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_FLOAT_EQ((&eyeAfter.x)[i], (&eye.x)[i]);
		EXPECT_FLOAT_EQ((&targetAfter.x)[i], (&target.x)[i]);
		EXPECT_FLOAT_EQ((&upAfter.x)[i], (&up.x)[i]);
	}
	EXPECT_EQ(std::memcmp(&L_Rasterizer::GetProjection(), &projection, sizeof projection), 0);
	EXPECT_EQ(std::memcmp(&L_Rasterizer::GetProjectionMatrix(), &projectionMatrix, sizeof projectionMatrix), 0);
	EXPECT_EQ(std::memcmp(&L_Rasterizer::GetViewport(), &viewport, sizeof viewport), 0);
	RenderSurface* targetAfterRender = nullptr;
	ASSERT_EQ(L_Rasterizer::GetDevice()->GetRenderTarget(0, &targetAfterRender), D3D_OK);
	EXPECT_EQ(targetAfterRender, targetBefore);
	targetAfterRender->Release();
	targetBefore->Release();
	EXPECT_FALSE(L_Rasterizer::EnableAlphaBlend(blending));
	EXPECT_TRUE(L_Rasterizer::EnableLighting(lighting));
}

namespace
{
// Every texel of the cloud map as it is now.
std::vector<uint32_t> CloudMap(const CloudLayer& clouds)
{
	L_Texture* map = L_TextureManager::GetObject(clouds.GetTexture());
	D3DLOCKED_RECT locked{};
	if (map == nullptr || !map->Lock(locked, true))
		return {};
	std::vector<uint32_t> texels(size_t(map->width) * map->height);
	for (uint32_t row = 0; row < map->height; ++row)
		std::memcpy(texels.data() + size_t(row) * map->width, static_cast<const uint8_t*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch),
			size_t(map->width) * 4);
	map->Unlock();
	return texels;
}

// The cloud map as the picture's draw found it, read in the water's place.
std::vector<uint32_t> g_cloudMapInPicture;
void ReadCloudMapInPicture(CWedDoc& document)
{
	g_cloudMapInPicture = CloudMap(document.GetEditContext().GetCloudLayer());
}
}

// The picture hides the clouds; how many frames have passed since the map was last rewritten
// must not decide whether their shadows reach it. Afterwards the view's map is as it was.
TEST_F(MiniMapViewTest, NoCloudShadowReachesThePictureAndTheViewsMapComesBack)
{
	CloudLayer& clouds = Document().GetEditContext().GetCloudLayer();
	ASSERT_TRUE(clouds.IsActive());
	Document().GetSettings().showClouds = 1;
	Document().GetWorld().InitialHumidity = 60.0f;
	clouds.SetVisible(true);
	// Rewritten just now: the picture's updates come before the next rewrite is due.
	Document().GetEditContext().RefreshCloudCoverage(Document(), true);
	const std::vector<uint32_t> shown = CloudMap(clouds);
	ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](uint32_t texel)
		{ return texel != 0xFFFFFFFFu; }));

	const ViewFramePart water = GetViewFramePart(ViewFrameStep::Water);
	RegisterViewFramePart(ViewFrameStep::Water, &ReadCloudMapInPicture);
	g_cloudMapInPicture.clear();
	CMiniMapRenderer renderer;
	const bool drawn = renderer.Create(Document().GetEditContext().GetTerrain(), &Document());
	RegisterViewFramePart(ViewFrameStep::Water, water);
	ASSERT_TRUE(drawn);

	ASSERT_EQ(g_cloudMapInPicture.size(), shown.size());
	EXPECT_TRUE(std::all_of(g_cloudMapInPicture.begin(), g_cloudMapInPicture.end(), [](uint32_t texel)
		{ return texel == 0xFFFFFFFFu; }));
	EXPECT_TRUE(clouds.IsVisible());
	EXPECT_TRUE(CloudMap(clouds) == shown);
}

TEST_F(MiniMapViewTest, AClickMovesTheTargetToTheGroundThereAndTheEyeKeepsItsOffset)
{
	MiniMapWindowCore window;
	ASSERT_TRUE(window.AttachDocument(Document()));
	const L_Terrain& terrain = *window.GetRenderer().GetTerrain();
	const L_Camera before = Camera();
	m_panel.hints.clear();

	// A quarter across and a quarter down the window: a quarter of the map's width from its
	// left, three quarters of its height from its bottom (the sample level is square).
	ASSERT_EQ(terrain.GetWorldWidth(), terrain.GetWorldHeight());
	ASSERT_TRUE(window.MoveView(View(), 50, 50, 200, 200));
	const float x = terrain.GetWorldWidth() * 0.25f, y = terrain.GetWorldHeight() * 0.75f;
	EXPECT_FLOAT_EQ(Camera().target.x, x);
	EXPECT_FLOAT_EQ(Camera().target.y, y);
	EXPECT_FLOAT_EQ(Camera().target.z, terrain.GetNearestVertexHeight(x, y));
	EXPECT_NEAR(Camera().position.x - Camera().target.x, before.position.x - before.target.x, 1e-3f);
	EXPECT_NEAR(Camera().position.y - Camera().target.y, before.position.y - before.target.y, 1e-3f);
	EXPECT_NEAR(Camera().position.z - Camera().target.z, before.position.z - before.target.z, 1e-3f);
	L_Vector eye, target, up;
	L_Rasterizer::GetViewMatrixParameters(eye, target, up);
	EXPECT_FLOAT_EQ(target.x, x);
	EXPECT_TRUE(View().IsInputSuspended());
	EXPECT_TRUE(View().IsDirty());
	EXPECT_TRUE(m_panel.Got(ViewCamera::HintCameraMoved));

	// A drag past the window's right edge stops at the map's edge.
	ASSERT_TRUE(window.MoveView(View(), 300, 100, 200, 200));
	EXPECT_FLOAT_EQ(Camera().target.x, terrain.GetWorldWidth());
}

TEST_F(MiniMapViewTest, ANewWorldIsPicturedAfreshTheSameWorldOnlyWhileShown)
{
	MiniMapWindowCore window;
	EXPECT_FALSE(window.MoveView(View(), 10, 10, 100, 100)); // nothing attached: nothing moves
	window.Refresh(Document(), false);
	EXPECT_TRUE(window.IsAttached());
	EXPECT_EQ(window.GetRenderCount(), 1u);
	std::vector<uint32_t> picture;
	EXPECT_TRUE(window.ReadPicture(picture));
	EXPECT_EQ(picture.size(), size_t(CMiniMapRenderer::PictureSize) * CMiniMapRenderer::PictureSize);

	window.Refresh(Document(), false); // hidden: no picture
	EXPECT_EQ(window.GetRenderCount(), 1u);
	window.Refresh(Document(), true);
	EXPECT_EQ(window.GetRenderCount(), 2u);

	// Once the world is let go the renderer's terrain is stale: nothing is drawn from it until
	// the document's notice attaches the world that replaced it.
	ASSERT_TRUE(Document().OnOpenDocument(L_String(u"Sample.wor")));
	EXPECT_FALSE(window.IsAttached());
	EXPECT_FALSE(window.UpdateImage());
	EXPECT_FALSE(window.ReadPicture(picture));
	window.Refresh(Document(), false);
	EXPECT_TRUE(window.IsAttached());
	EXPECT_EQ(window.GetRenderer().GetTerrain(), Document().GetEditContext().GetTerrain());
}

// Open draws the picture before the view's first frame has switched any light on: the picture
// switches the world's lights on itself, or the lit ground comes out black.
namespace
{
// The light tool's frame step, as the program registers it.
struct LightsPart
{
	LightsPart()
	{
		RegisterViewFramePart(ViewFrameStep::LightVisibility,
			[](CWedDoc& document)
			{ document.GetPointLights().UpdateVisibleLights(); });
	}
	~LightsPart() { RegisterViewFramePart(ViewFrameStep::LightVisibility, nullptr); }
};

std::vector<std::string> LightCalls(const std::vector<std::string>& calls)
{
	std::vector<std::string> lights;
	std::copy_if(calls.begin(), calls.end(), std::back_inserter(lights), [](const std::string& call)
		{ return call.rfind("LightEnable(", 0) == 0 || call.rfind("SetLight(", 0) == 0; });
	return lights;
}
} // namespace

TEST_F(MiniMapViewTest, ThePictureDrawnBeforeAnyFrameHasTheWorldsLightsOn)
{
	LightsPart lightsPart;
	L_LightManager::DeactivateAllLights();
	L_Terrain* terrain = Document().GetEditContext().GetTerrain();
	ASSERT_NE(terrain, nullptr);
	CMiniMapRenderer renderer;
	ASSERT_TRUE(renderer.Create(terrain, &Document()));
	Log().Clear();
	ASSERT_TRUE(renderer.Render(true));

	const std::vector<std::string>& calls = Log().Calls();
	const auto firstDraw = std::find_if(calls.begin(), calls.end(),
		[](const std::string& call)
		{ return call.rfind("DrawIndexedPrimitive(", 0) == 0; });
	ASSERT_NE(firstDraw, calls.end());
	const auto lightOn = std::find_if(calls.begin(), firstDraw,
		[](const std::string& call)
		{ return call.rfind("LightEnable(", 0) == 0 && call.ends_with(", 1)"); });
	EXPECT_NE(lightOn, firstDraw);
}

// A save stores the picture: the lights it is lit by are those its own camera sees, wherever
// the view looks.
TEST_F(MiniMapViewTest, ThePicturesLightsDoNotDependOnWhereTheViewLooks)
{
	LightsPart lightsPart;
	L_Terrain* terrain = Document().GetEditContext().GetTerrain();
	ASSERT_NE(terrain, nullptr);
	ASSERT_GT(Document().GetPointLights().GetLightCount(), 0u);
	CMiniMapRenderer renderer;
	ASSERT_TRUE(renderer.Create(terrain, &Document()));
	const auto lightsWithTheViewAt = [&](const L_Vector& eye, const L_Vector& target)
	{
		L_Rasterizer::SetViewMatrix(eye, target, L_Vector(0.0f, 0.0f, 1.0f));
		L_Rasterizer::UpdateFrustum();
		Log().Clear();
		EXPECT_TRUE(renderer.Render(true));
		return LightCalls(Log().Calls());
	};
	const float x = terrain->GetWorldWidth() * 0.5f, y = terrain->GetWorldHeight() * 0.5f;
	const std::vector<std::string> overTheMap = lightsWithTheViewAt(L_Vector(x, y - 40.0f, 60.0f), L_Vector(x, y, 0.0f));
	EXPECT_TRUE(std::any_of(overTheMap.begin(), overTheMap.end(), [](const std::string& call)
		{ return call.rfind("LightEnable(", 0) == 0 && call.ends_with(", 1)"); }));
	EXPECT_EQ(lightsWithTheViewAt(L_Vector(-5000.0f, -5000.0f, 10.0f), L_Vector(-9000.0f, -9000.0f, 10.0f)), overTheMap);
}

// The model list's draw queue is shared: a save's picture must not draw a model another
// picture left queued there, or the picture holds that picture's state (a marker's spin) and
// two saves of one world differ.
TEST_F(MiniMapViewTest, APictureDrawsOnlyTheModelsItQueuesItself)
{
	L_Terrain* terrain = Document().GetEditContext().GetTerrain();
	ASSERT_NE(terrain, nullptr);
	CMiniMapRenderer renderer;
	ASSERT_TRUE(renderer.Create(terrain, &Document()));
	Log().Clear();
	ASSERT_TRUE(renderer.Render(true));
	const long alone = ModelDraws();

	// A model the picture leaves out (an object not shown on the minimap), queued as the view's
	// handles queue theirs.
	L_ModelInstance* foreign = nullptr;
	if (const L_PointerList* objects = Document().GetCatalog().GetItemList(int32_t(PlaceableObject)))
		for (const L_PointerList::Node* node = objects->GetHead(); node != nullptr && foreign == nullptr; node = node->next)
		{
			const auto* object = static_cast<const CMapObject*>(node->value);
			if (object->GetType() != nullptr && object->GetType()->shownInMinimap == 0)
				foreign = object->GetModelInstance();
		}
	ASSERT_NE(foreign, nullptr);
	L_Matrix world;
	world.SetTranslation(L_Vector(terrain->GetWorldWidth() * 0.5f, terrain->GetWorldHeight() * 0.5f, 0.0f));
	foreign->SetWorldMatrix(0, world, false);
	foreign->Render(nullptr);
	ASSERT_GT(Document().GetModelList().GetDrawList().GetCount(), 0u);

	Log().Clear();
	ASSERT_TRUE(renderer.Render(true));
	EXPECT_EQ(ModelDraws(), alone);
	EXPECT_EQ(Document().GetModelList().GetDrawList().GetCount(), 0u);
}

namespace
{
// The sound tool's frame steps, as the program registers them: the sounds' icons are the
// handles' models here.
struct SoundParts
{
	SoundParts()
	{
		RegisterViewFramePart(ViewFrameStep::SoundVisibility, [](CWedDoc& document)
			{ document.GetSounds().UpdateVisibleItems(); });
		RegisterViewFramePart(ViewFrameStep::SoundHandles, [](CWedDoc& document)
			{ document.GetSounds().DrawItemHandles(); });
	}
	~SoundParts()
	{
		RegisterViewFramePart(ViewFrameStep::SoundVisibility, nullptr);
		RegisterViewFramePart(ViewFrameStep::SoundHandles, nullptr);
	}
};
}

// The handles queue their models and the model list draws each as the next comes; the frame
// draws the last itself. The picture drawn between two frames (after a stroke, an Undo or a
// Redo) then takes nothing from the view: the frame after it draws every sound's icon, as the
// frame before did, and no item is missing from it.
TEST_F(MiniMapViewTest, TheFrameAfterAPictureDrawsEveryHandleTheFrameBeforeDrew)
{
	Document().GetSettings().showSoundPoints = 1;
	CMiniMapRenderer renderer;
	ASSERT_TRUE(renderer.Create(Document().GetEditContext().GetTerrain(), &Document()));
	const auto frame = [this]
	{
		Log().Clear();
		View().MarkDirty();
		View().Paint();
		return ModelDraws();
	};
	frame();
	const long withoutSounds = frame();
	const SoundParts sounds;
	frame();
	EXPECT_EQ(Document().GetModelList().GetDrawList().GetCount(), 0u) << "nothing waits for the next frame";
	const long before = frame();
	ASSERT_GT(before, withoutSounds) << "the sample's sounds show their icons";

	ASSERT_TRUE(renderer.Render(true));
	EXPECT_EQ(frame(), before);
}

TEST_F(MiniMapViewTest, TwoSavesInARowWriteTheSameBytesThoughTheCloudsDriftBetween)
{
	// Each save draws the boundary sets' pictures; the clouds shown drift with the real time,
	// and the world writes where they stand. Only the view's frames may move them.
	ASSERT_GT(Document().GetBoundarySets().GetSetCount(), 0u);
	Document().GetSettings().showClouds = 1;
	Document().GetWorld().InitialWindSpeed = 50.0f;
	Document().GetWorld().WindDirection = L_Vector(1.0f, 1.0f, 0.0f);
	const std::filesystem::path folder = std::filesystem::temp_directory_path();
	const std::filesystem::path first = folder / "TovaraMiniMapTestFirst.wor";
	const std::filesystem::path second = folder / "TovaraMiniMapTestSecond.wor";
	const auto bytesOf = [](const std::filesystem::path& file)
	{
		std::ifstream in(file, std::ios::binary);
		return std::vector<char>(std::istreambuf_iterator<char>(in), {});
	};
	// The clouds' last step set long before the clock's now, so a save that stepped them would
	// show it whatever time passes between the calls.
	World& world = Document().GetWorld();
	const auto letTheCloudsStepTime = [&world]
	{ world.CloudLastStepTime = 0x80000000u; };

	letTheCloudsStepTime();
	ASSERT_TRUE(Document().OnSaveDocument(L_String(first.u16string().c_str())));
	letTheCloudsStepTime();
	ASSERT_TRUE(Document().OnSaveDocument(L_String(second.u16string().c_str())));
	const std::vector<char> saved = bytesOf(first);
	EXPECT_FALSE(saved.empty());
	EXPECT_TRUE(bytesOf(second) == saved);

	// A frame's step still moves them.
	const float u = Document().GetWorld().CloudOffsetU, v = Document().GetWorld().CloudOffsetV;
	letTheCloudsStepTime();
	Document().GetEditContext().UpdateClouds(Document(), false);
	EXPECT_TRUE(Document().GetWorld().CloudOffsetU != u || Document().GetWorld().CloudOffsetV != v);

	std::error_code ignored;
	std::filesystem::remove(first, ignored);
	std::filesystem::remove(second, ignored);
}
