/*
 * Drives the light tool, the light panel and the drawn shadow step as the editor's view would, but
 * with made-up mouse input and no window. Presses, moves and releases go to a placing and a
 * selecting CLightTool, which share one context of document, hints, camera and rubber band. The
 * tests then read the light list, the history and the band. The panel's tests move its sliders and
 * compare the light keys, the global illumination, what the Properties bar was told and how often
 * the minimap was redrawn.
 */
#include "LightFixture.h"
#include "LightDialogModel.h"
#include "LightPanelModel.h"
#include "TerrainShadows.h"

#include "CPropertiesBarHook.h"
#include "UpdateHints.h"
#include "ViewFrame.h"
#include "ViewCamera.h"
#include "WindowSystem.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What the Properties bar was asked to show, and how often it was asked to show no page.
struct ShownSelections final : CPropertiesBarHook
{
	void EndInPlaceEdit() override {}
	void ShowSelection(const L_PointerList& selection, SelectionOwner owner) override
	{
		// Keeps the number of selected items and their owner instead of the list itself, which is
		// all the tests compare.
		++count;
		lastCount = selection.GetCount();
		lastOwner = owner;
	}
	void ClearPage() override { ++clears; }
	uint32_t count = 0;
	uint32_t clears = 0;
	uint32_t lastCount = 0;
	SelectionOwner lastOwner = SelectionOwner::Objects;
};
}

// Both tools work on the same context, so a light placed with one can be picked or dragged with
// the other, and m_band shows what the selecting tool is doing.
class LightToolTest : public LightDocumentTest
{
protected:
	void SetUp() override
	{
		LightDocumentTest::SetUp();
		LoadIcons();
		// Made only here because it needs the document, which the base SetUp provides. The tools
		// refer to the context, so it comes before them.
		m_context = std::make_unique<ViewToolContext>(ViewToolContext{Document(), m_hints, m_camera, m_band});
		m_placeTool = std::make_unique<CLightTool>(*m_context, true);
		m_selectTool = std::make_unique<CLightTool>(*m_context, false);
		// Looking along +y from the map's south edge, high up.
		m_camera.Place(L_Vector(32.0f, 0.0f, 40.0f), L_Vector(32.0f, 32.0f, 0.0f));
	}

	// A press on the ground at (x, y) whose ray runs from the eye through a light placed there.
	ToolInput ClickAt(float x, float y)
	{
		ToolInput input;
		input.hit = true;
		input.left = true;
		input.hitPoint = L_Vector(x, y, GroundAt(x, y));
		// The hit point lies on the ground, but the ray aims at the height where a light placed
		// there stands. From the raised eye, a ray to the ground point would pass below the light
		// and could miss it.
		const L_Vector lightThere(x, y, input.hitPoint.z + CPlaceLightAction::HeightAboveGround);
		L_Vector direction = lightThere - m_camera.Get().position;
		direction.Normalize();
		input.pickDirection = direction;
		return input;
	}

	// The order of these members matters: the camera is built with the hints, and the context and
	// tools are declared last so that they are destroyed before what they use.
	UpdateHints m_hints;
	ViewCamera m_camera{m_hints};
	ViewRubberBand m_band;
	std::unique_ptr<ViewToolContext> m_context; // the document exists from SetUp on
	std::unique_ptr<CLightTool> m_placeTool, m_selectTool;
};

TEST_F(LightToolTest, APressInPlaceModePlacesALightTwoAboveTheGround)
{
	m_placeTool->Press(ClickAt(30, 30));
	ASSERT_EQ(Lights().GetLightCount(), 1u);
	CLightItem* light = Lights().CollectLights()[0];
	EXPECT_EQ(NameOf(*light), "Point Light 0");
	L_Vector position;
	light->GetPosition(position);
	EXPECT_FLOAT_EQ(position.z, GroundAt(30, 30) + 2.0f);
	// A second placement leaves only the new light selected.
	m_placeTool->Press(ClickAt(40, 30));
	EXPECT_FALSE(light->IsSelected());
	EXPECT_EQ(Lights().GetSelectedItems().GetCount(), 1u);
}

TEST_F(LightToolTest, DraggingTwoLightsIsOneEntryOfTwoMovesAndABandRecordsNothing)
{
	m_placeTool->Press(ClickAt(30, 30));
	m_placeTool->Press(ClickAt(34, 30));
	CLightItem* first = Lights().CollectLights()[0];
	CLightItem* second = Lights().CollectLights()[1];
	// Placing leaves the newest light selected. Clearing it makes sure that the band alone selects
	// the two.
	Lights().ClearSelection();

	// A band over the whole view selects both and records nothing.
	const uint32_t entries = HistoryEntries();
	ToolInput corner = ClickAt(0, 0);
	L_Vector up(0.0f, 0.0f, 1.0f);
	corner.pickDirection = up; // a ray that meets no light
	m_selectTool->Press(corner);
	EXPECT_TRUE(m_band.dragging[LightRubberBandFlag]);
	ToolInput across = corner;
	across.cursorX = int32_t(HeadlessDisplayWidth);
	across.cursorY = int32_t(HeadlessDisplayHeight);
	// No view draws frames here, so the test itself brings the visible items up to date before the
	// band is moved over them.
	Lights().UpdateVisibleItems();
	m_selectTool->Move(across);
	EXPECT_TRUE(first->IsSelected());
	EXPECT_TRUE(second->IsSelected());
	m_selectTool->Release(across);
	EXPECT_EQ(HistoryEntries(), entries);

	// A press on one of them and a drag move both: one entry of two "Move Light".
	L_Vector start;
	first->GetPosition(start);
	ToolInput press = ClickAt(30, 30);
	// The highlight is set by hand with the press's own ray, as a mouse move before the click
	// would do, so that the press lands on the first light and starts a drag instead of a band.
	Lights().UpdateHighlight(m_camera.Get().position, press.pickDirection, m_camera.Get().position);
	m_selectTool->Press(press);
	ASSERT_TRUE(m_selectTool->IsDragging());
	ToolInput move = ClickAt(32, 33);
	// The drag moves the lights by this change of the hit point: the first goes from (30, 30) to
	// (32, 33), and the second keeps its distance from it.
	move.hitChange = L_Vector(2, 3, 0);
	m_selectTool->Move(move);
	m_selectTool->Release(move);
	ASSERT_EQ(HistoryEntries(), entries + 1);
	EXPECT_EQ(CurrentEntry()->GetName(), L_String("Move Light"));
	// The first move is the entry itself and the others hang below it, so two moved lights give
	// one sub-action.
	EXPECT_EQ(CurrentEntry()->GetSubActionCount(), 1u);
	L_Vector moved;
	first->GetPosition(moved);
	EXPECT_EQ(moved.x, start.x + 2.0f);
	EXPECT_EQ(moved.y, start.y + 3.0f);

	// A click on a selected light without moving records moves that change nothing.
	Lights().UpdateHighlight(m_camera.Get().position, ClickAt(32, 33).pickDirection, m_camera.Get().position);
	m_selectTool->Press(ClickAt(32, 33));
	m_selectTool->Release(ClickAt(32, 33));
	EXPECT_EQ(HistoryEntries(), entries + 2);
	// The first undo takes back the click that moved nothing, the second the drag, after which the
	// light stands exactly where it began.
	Document().GetHistory().OnEditUndo();
	Document().GetHistory().OnEditUndo();
	first->GetPosition(moved);
	EXPECT_EQ(moved, start);
}

TEST_F(LightToolTest, DeleteAsksThePanelAndTheSelectedLightsGoInOneEntry)
{
	m_placeTool->Press(ClickAt(30, 30));
	m_placeTool->Press(ClickAt(34, 30));
	m_placeTool->Press(ClickAt(38, 30));
	struct Panel : HintReceiver
	{
		void OnUpdate(HintReceiver*, uint32_t, int32_t code) override { codes.push_back(code); }
		std::vector<int32_t> codes;
	} panel;
	m_hints.SetPanel(&panel);
	// The tool deletes nothing itself; it only sends the hint. This panel just records the code,
	// so all three lights must still be there.
	m_selectTool->DeleteSelection();
	// The panel is a local of this test, so the hints must let go of it before it is gone.
	m_hints.SetPanel(nullptr);
	EXPECT_EQ(panel.codes, (std::vector<int32_t>{HintLightDeleteSelected}));
	EXPECT_EQ(Lights().GetLightCount(), 3u) << "the panel deletes what its list selects";

	const auto lights = Lights().CollectLights();
	const uint32_t entries = HistoryEntries();
	// The ids are given out of the list's order, last light first. Both deletions share one entry,
	// so a single undo brings back both lights.
	EXPECT_EQ(DeleteLights(Document(), nullptr, {lights[2]->GetId(), lights[0]->GetId()}), 2u);
	EXPECT_EQ(HistoryEntries(), entries + 1);
	EXPECT_EQ(Lights().GetLightCount(), 1u);
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(Lights().GetLightCount(), 3u);
}

TEST_F(LightToolTest, ThePanelsTimeAndShadowSlidersSetTheDayAndMarkTheDocument)
{
	LightPanelModel panel(&Document(), &m_hints);
	panel.InitialUpdate();
	EXPECT_EQ(panel.GetTimeText(), "12:00");
	// The time slider counts minutes of a day of 1440: noon is 0.5 * 1440 = 720.
	EXPECT_EQ(panel.GetSlider(LightPanelModel::TimeSlider).position, 720);
	EXPECT_EQ(panel.GetIntensityText(), "0.30000");
	Document().SetModifiedFlag(false);

	const CGlobalIllumination& global = Lights().GetGlobalIllumination();
	struct Case
	{
		LightPanelModel::SliderId slider;
		int32_t position;
		const char* text;
		float value;
	};
	// The cases run on one panel, so each starts from what the last one left. Time is the position
	// over 1440, with 2000 held at 1440, and 61 shows as "1:01" without a leading zero. The shadow
	// slider runs backwards: 10 gives length 0 and 0 gives length 1.
	const Case cases[] = {
		{LightPanelModel::TimeSlider, 1440, "24:00", 1.0f},
		{LightPanelModel::TimeSlider, 2000, "24:00", 1.0f}, // capped
		{LightPanelModel::TimeSlider, 61, "1:01", 61.0f / 1440.0f},
		{LightPanelModel::ShadowSlider, 10, "10", 0.0f},
		{LightPanelModel::ShadowSlider, 0, "0", 1.0f},
	};
	for (const Case& c : cases)
	{
		panel.MoveSlider(c.slider, c.position);
		const bool time = c.slider == LightPanelModel::TimeSlider;
		EXPECT_EQ(time ? panel.GetTimeText() : panel.GetShadowText(), c.text) << c.position;
		EXPECT_FLOAT_EQ(time ? global.GetTimeOfDay() : global.GetShadowLength(), c.value) << c.position;
	}
	EXPECT_TRUE(Document().IsModified());
	// A typed shadow length moves only the slider.
	panel.TypeShadowLength("25");
	// The typed 25 is held at the slider's end, 10. The length is still the 1.0 that the last case
	// set, although the slider at 10 would otherwise mean 0. A typed intensity, in contrast, is
	// written through.
	EXPECT_EQ(panel.GetShadowText(), "10");
	EXPECT_FLOAT_EQ(global.GetShadowLength(), 1.0f);
	panel.TypeIntensity("0.25");
	EXPECT_EQ(panel.GetIntensityText(), "0.25000");
	EXPECT_FLOAT_EQ(global.GetIntensity(), 0.25f);

	panel.ResetSettings();
	EXPECT_EQ(panel.GetTimeText(), "12:00");
	EXPECT_EQ(global.GetColor(), L_Color(255, 255, 213, 255));
	EXPECT_EQ(global.GetKeyHolder()->GetKeyframeCount(), 1u);
}

TEST_F(LightToolTest, ThePanelsLightSlidersEditTheSelectedKeyAtMidnight)
{
	m_placeTool->Press(ClickAt(30, 30));
	CLightItem* light = Lights().CollectLights()[0];
	// The linear slider works in tenths, so 0.5 should show as position 5 once the light is
	// selected.
	light->GetKeyframes()[0]->linearAttenuation = 0.5f;
	LightPanelModel panel(&Document(), &m_hints);
	panel.InitialUpdate();
	// Entry 0 is the sun and the placed light is entry 1. With nothing selected the light sliders
	// are off.
	ASSERT_EQ(panel.GetEntries().size(), 2u);
	EXPECT_TRUE(panel.GetEntries()[0].name == L_String("Sun/Moon"));
	EXPECT_FALSE(panel.GetSlider(LightPanelModel::LinearSlider).enabled);

	ShownSelections bar;
	Lights().SetPropertiesBarHook(&bar);
	panel.SelectEntries({1});
	EXPECT_TRUE(light->IsSelected());
	EXPECT_TRUE(panel.IsDiffuseEnabled());
	EXPECT_EQ(panel.GetSlider(LightPanelModel::LinearSlider).position, 5);
	// Taken after the selection, which reports to the bar as well, so that the differences below
	// belong to the slider alone.
	const uint32_t shown = bar.count, cleared = bar.clears;
	panel.MoveSlider(LightPanelModel::LinearSlider, 3);
	EXPECT_FLOAT_EQ(light->GetKeyframes()[0]->linearAttenuation, 0.3f);
	// The Properties bar shows the light again at once, with the value the slider wrote, and is
	// never left with no page.
	EXPECT_EQ(bar.count, shown + 1);
	EXPECT_EQ(bar.clears, cleared);
	EXPECT_EQ(bar.lastOwner, SelectionOwner::Lights);
	EXPECT_EQ(bar.lastCount, 1u);
	// For a placed light the intensity slider counts whole units and may go below zero: -4 is
	// written as -4.0. For the sun the same slider counts tenths, so 7 becomes 0.7.
	panel.MoveSlider(LightPanelModel::IntensitySlider, -4);
	EXPECT_EQ(light->GetKeyframes()[0]->intensity, -4.0f);
	panel.SetDiffuseColor(L_Color::Green);
	EXPECT_EQ(light->GetKeyframes()[0]->diffuseColor, L_Color::Green);

	// The sun takes tenths and no range.
	panel.SelectEntries({0});
	EXPECT_FALSE(light->IsSelected());
	EXPECT_FALSE(panel.GetSlider(LightPanelModel::RadiusSlider).enabled);
	CLightKeyframe& sunKey = *Lights().GetGlobalIllumination().GetKeyHolder()->GetKeyframes()[0];
	panel.MoveSlider(LightPanelModel::IntensitySlider, 7);
	EXPECT_FLOAT_EQ(sunKey.intensity, 0.7f);
	// The slider is off for the sun, so moving it must leave the key's range at 8.
	panel.MoveSlider(LightPanelModel::RadiusSlider, 30);
	EXPECT_EQ(sunKey.range, 8.0f);
	// The hook is a local of this test, so the list must drop it before the test returns.
	Lights().SetPropertiesBarHook(nullptr);
}

TEST_F(LightToolTest, DeletingFromThePanelPassesOverTheSunAndIsOneEntry)
{
	for (float x : {30.0f, 34.0f, 38.0f})
		m_placeTool->Press(ClickAt(x, 30));
	LightPanelModel panel(&Document(), &m_hints);
	panel.InitialUpdate();
	// Entries 0, 1 and 3 are the sun, "Point Light 0" and "Point Light 2". The sun cannot be
	// deleted and is passed over, which leaves "Point Light 1" in the list.
	panel.SelectEntries({0, 1, 3});
	const uint32_t entries = HistoryEntries();
	panel.OnUpdate(HintLightDeleteSelected);
	EXPECT_EQ(HistoryEntries(), entries + 1);
	EXPECT_EQ(CurrentEntry()->GetSubActionCount(), 1u) << "two deletions in one entry";
	ASSERT_EQ(Lights().GetLightCount(), 1u);
	EXPECT_EQ(NameOf(*Lights().CollectLights()[0]), "Point Light 1");
	ASSERT_EQ(panel.GetEntries().size(), 2u);
}

// The sample's lights once showed another item's name, written twice: the level's records
// named their strings by an index that the level's own names had moved.
TEST_F(LightToolTest, UsedLightsListTheSampleLightsUnderTheirOwnNames)
{
	ASSERT_TRUE(Document().OnOpenDocument(L_String(TOVARA_SAMPLE_CONTENT "/Levels/Sample.wor")));
	LightPanelModel panel(&Document(), &m_hints);
	panel.InitialUpdate();
	std::vector<std::string> shown;
	for (const LightPanelModel::Entry& entry : panel.GetEntries())
		shown.push_back(entry.name.GetNarrow());
	// The sun comes first, then the level's two lights.
	EXPECT_EQ(shown, (std::vector<std::string>{"Sun/Moon", "Hearth light", "Ruin lamp"}));
}

// The minimap draws the world lit and shadowed: each edit of the lighting or of the baked
// shadows asks for its picture again; moving the time of day does not.
TEST_F(LightToolTest, LightingAndShadowEditsRedrawTheMinimap)
{
	m_placeTool->Press(ClickAt(30, 30));
	LightPanelModel panel(&Document(), &m_hints);
	panel.InitialUpdate();
	panel.SelectEntries({1});
	LightDialogModel dialog(&Document(), &m_hints);
	// The order matters: the diffuse colour needs the light selected above, and the clear runs on
	// the shadows the bake has just written. An ASSERT inside one of these functions leaves that
	// function only, so the loop goes on to the next edit.
	const struct
	{
		const char* edit;
		std::function<void()> run;
		int redraws;
	} cases[] = {
		{"time slider", [&]
			{ panel.MoveSlider(LightPanelModel::TimeSlider, 300); },
			0},
		{"ambient intensity", [&]
			{ panel.TypeIntensity("0.5"); },
			1},
		{"ambient colour", [&]
			{ panel.SetAmbientColor(L_Color::Red); },
			1},
		{"diffuse colour", [&]
			{ panel.SetDiffuseColor(L_Color::Blue); },
			1},
		{"reset settings", [&]
			{ panel.ResetSettings(); },
			1},
		{"light dialog OK", [&]
			{ ASSERT_TRUE(dialog.Open(Lights().CollectLights()[0])); ASSERT_TRUE(dialog.Ok()); },
			1},
		{"shadow bake", [&]
			{ ASSERT_TRUE(BakeTerrainShadows(Document(), 0, L_Color::Black, 1)); },
			1},
		{"shadow clear", [&]
			{ ASSERT_TRUE(ClearTerrainShadows(Document())); },
			1},
	};
	for (const auto& c : cases)
	{
		// Counting from just before each edit shows an edit that redraws twice as well as one that
		// does not redraw.
		const int before = m_observer.minimapRefreshes;
		c.run();
		EXPECT_EQ(m_observer.minimapRefreshes - before, c.redraws) << c.edit;
	}
}

// The frame's shadow step: the sun's volumes count into the stencil buffer, then the overlay's
// one strip of 52 triangles is drawn where the count is not zero.
TEST_F(LightToolTest, TheShadowStepDrawsTheOverlayWhereTheStencilCounted)
{
	// Registering the tool is what gives the frame its part for this step; the lookup below
	// depends on it.
	RegisterLightTool();
	const ViewFramePart part = GetViewFramePart(ViewFrameStep::StencilShadows);
	ASSERT_NE(part, nullptr);
	ASSERT_NE(Lights().GetGlobalIllumination().GetShadowCaster(), nullptr);
	// Drops the calls made while setting up, so that the log holds this step's device calls only.
	Log().Clear();
	part(Document());
	const std::vector<std::string>& calls = Log().Calls();
	const std::string notEqual = "SetRenderState(" + std::to_string(D3DRS_STENCILFUNC) + ", " + std::to_string(D3DCMP_NOTEQUAL) + ")";
	const auto compare = std::find(calls.begin(), calls.end(), notEqual);
	ASSERT_NE(compare, calls.end());
	// The search starts at the stencil compare, so a strip drawn before that state was set would
	// not count. A match at position 0 means that the call's text starts with the strip type.
	const auto strip = std::find_if(compare, calls.end(), [](const std::string& call)
		{ return call.rfind("DrawIndexedPrimitive(" + std::to_string(D3DPT_TRIANGLESTRIP) + ",", 0) == 0; });
	ASSERT_NE(strip, calls.end());
	// The last argument of DrawIndexedPrimitive is the number of primitives.
	EXPECT_NE(strip->find(", 52)"), std::string::npos) << *strip;
}

TEST_F(LightToolTest, ADoubleClickedLightTakesTheCameraTargetTheEyeKeepingItsOffset)
{
	m_placeTool->Press(ClickAt(20, 40));
	const uint32_t id = Lights().CollectLights()[0]->GetId();
	LightPanelModel panel(&Document(), &m_hints);
	panel.InitialUpdate();
	// Taken before the camera moves. The fixture's camera stands at (0, -32, 40) from its target,
	// so looking at (20, 40) should bring the eye near (20, 8), 40 above the ground there.
	const L_Vector offset = m_camera.Get().position - m_camera.Get().target;

	// "Sun/Moon" is nowhere to look at.
	EXPECT_FALSE(panel.LookAtLight(LightPanelModel::SunEntryData, m_camera));
	ASSERT_TRUE(panel.LookAtLight(id, m_camera));
	const L_Camera& camera = m_camera.Get();
	EXPECT_FLOAT_EQ(camera.target.x, 20.0f);
	EXPECT_FLOAT_EQ(camera.target.y, 40.0f);
	EXPECT_FLOAT_EQ(camera.target.z, GroundAt(20, 40)) << "the ground under the light, not the light";
	const L_Vector kept = camera.position - camera.target;
	EXPECT_NEAR(kept.x, offset.x, 1e-3f);
	EXPECT_NEAR(kept.y, offset.y, 1e-3f);
	EXPECT_NEAR(kept.z, offset.z, 1e-3f);
}

TEST_F(LightToolTest, TheHiddenPresetListHoldsTheDocumentsPresets)
{
	CGlobalIllumination& global = Lights().GetGlobalIllumination();
	for (const char* name : {"Dawn", "Dusk"})
	{
		// The same object is renamed and added twice. Both names must show up, so each preset has
		// to keep its own copy.
		global.SetName(L_String(name));
		Document().AddLightPreset(global);
	}
	LightPanelModel panel(&Document(), &m_hints);
	panel.InitialUpdate();
	EXPECT_EQ(panel.GetPresetNames(), (std::vector<std::string>{"Dawn", "Dusk"}));
	Document().RemoveLightPreset(L_String("Dawn"));
	// Updating the panel again reads the document's presets afresh.
	panel.InitialUpdate();
	EXPECT_EQ(panel.GetPresetNames(), (std::vector<std::string>{"Dusk"}));
}
