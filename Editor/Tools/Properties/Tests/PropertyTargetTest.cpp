// The Properties bar shows the items its next edit changes. A designer's steps run through the
// code the program runs (the view's tools, the panels' models, the history, the frame's tool-mode
// commands, New and Open), with the bar's page model behind the document's bar hook as the
// program's bar has it; after every step the page's owner and items are the write-back's target,
// and a page of one item (or the sun) shows that item's values as they stand.
#include "CCameraPlaneTool.h"
#include "CCameraPointList.h"
#include "CLightList.h"
#include "CLightTool.h"
#include "CMarkerTool.h"
#include "CMarkerTypeList.h"
#include "CSoundList.h"
#include "CSoundTool.h"
#include "CUndoHistory.h"
#include "CameraPanelModel.h"
#include "JoinObjectModel.h"
#include "L_Camera.h"
#include "L_Terrain.h"
#include "LightPanelModel.h"
#include "MainFrameWindow.h"
#include "MarkerPanelModel.h"
#include "ObjectPanelModel.h"
#include "PropertyDocument.h"
#include "PropertyWriteBack.h"
#include "ShellCommands.h"
#include "SoundPanelModel.h"
#include "ViewCamera.h"
#include "ViewTool.h"
#include "WindowSystem.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The object panel's placement hints (an object, an effect or decal), which its window hands to
// its model.
constexpr int32_t HintObjectPlaced = 9;
constexpr int32_t HintItemPlaced = 26;

std::string Describe(const PropertyTarget& target)
{
	if (target.IsNothing())
		return "nothing";
	std::ostringstream text;
	text << "mode 0x" << std::hex << target.mode << std::dec;
	if (target.sun)
		text << " sun";
	for (uint32_t id : target.ids)
		text << " " << id;
	return text.str();
}

// The frame's left column: the panel model of the tool mode shown, made afresh as the frame makes
// its panel, and the hints a panel hears handed to it.
class PanelColumn final : public MainFrameWindow, public HintReceiver
{
public:
	PanelColumn(CWedDoc& document, UpdateHints& hints) : m_document(document), m_hints(hints) {}

	bool ShowToolPanel(int32_t command) override
	{
		objects.reset();
		lights.reset();
		sounds.reset();
		markers.reset();
		camera.reset();
		switch (command)
		{
		case CommandModeObjects:
			objects = std::make_unique<ObjectPanelModel>(m_document, &m_hints);
			break;
		case CommandModeLighting:
			lights = std::make_unique<LightPanelModel>(&m_document, &m_hints);
			lights->InitialUpdate();
			break;
		case CommandModeSounds:
			sounds = std::make_unique<SoundPanelModel>(&m_document, &m_hints);
			sounds->InitialUpdate();
			break;
		case CommandModeMarkers:
			markers = std::make_unique<MarkerPanelModel>(&m_document, &m_hints);
			markers->InitialUpdate();
			break;
		case CommandModeCameraPlanes:
			camera = std::make_unique<CameraPanelModel>(&m_document, &m_hints, this);
			camera->InitialUpdate();
			break;
		default:
			break;
		}
		return true;
	}

	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override
	{
		if (sender == this)
			return;
		if (objects != nullptr && (code == HintObjectPlaced || code == HintItemPlaced))
			objects->OnItemPlaced();
		if (lights != nullptr)
			lights->OnUpdate(code);
		if (sounds != nullptr)
			sounds->OnUpdate(code);
		if (markers != nullptr)
			markers->OnUpdate(code);
		if (camera != nullptr)
			camera->OnUpdate(family, code);
	}

	void SuspendViewInput() override {}
	void ShowToolBar(bool) override {}
	void ShowPropertiesBar(bool) override {}
	void ViewSwitchChanged(int32_t, bool) override {}
	bool IsHistoryWindowShown() const override { return false; }
	void ShowHistoryWindow(bool) override {}
	void RebuildMinimap() override {}
	void RunViewCommand(int32_t) override {}
	bool HasDialog(int32_t) const override { return false; }
	void RunDialog(int32_t) override {}
	void ShowAbout() override {}
	bool AskOpenPath(L_String&) override { return false; }
	bool OpenWithDefaultApplication(const L_String&) override { return false; }
	void CloseFrame() override {}

	std::unique_ptr<ObjectPanelModel> objects;
	std::unique_ptr<LightPanelModel> lights;
	std::unique_ptr<SoundPanelModel> sounds;
	std::unique_ptr<MarkerPanelModel> markers;
	std::unique_ptr<CameraPanelModel> camera;

private:
	CWedDoc& m_document;
	UpdateHints& m_hints;
};

class PropertyTargetTest : public PropertyDocumentTest
{
protected:
	static constexpr int32_t ScriptWaypoint = 3;
	static constexpr int32_t Sun = -1; // a target of the sun alone

	void SetUp() override
	{
		PropertyDocumentTest::SetUp();
		RegisterObjectTool();
		RegisterLightTool();
		RegisterSoundTool();
		RegisterMarkerTool();
		RegisterCameraPlaneTool();
		m_bar = std::make_unique<PageBar>(*m_page);
		m_column = std::make_unique<PanelColumn>(Document(), m_hints);
		m_commands = std::make_unique<ShellCommands>(*m_column, m_hints);
		m_context = std::make_unique<ViewToolContext>(ViewToolContext{Document(), m_hints, m_camera, m_band});
		m_hints.SetPanel(m_column.get());
		m_writeBack = std::make_unique<PropertyWriteBack>(Document(), *m_page, &m_hints);
		m_page->SetWriteBack(m_writeBack.get());
		Document().SetPropertiesBarHook(m_bar.get());
		m_commands->SetDocument(&Document(), nullptr);
		m_column->ShowToolPanel(CommandModeObjects); // the frame starts in objects mode
		// Looking along +y from the map's south edge, high up: everything placed is in view.
		m_camera.Place(L_Vector(32.0f, 0.0f, 40.0f), L_Vector(32.0f, 32.0f, 0.0f));
	}

	void TearDown() override
	{
		m_tools.clear();
		Document().SetPropertiesBarHook(nullptr);
		m_page->SetWriteBack(nullptr);
		m_writeBack.reset();
		m_hints.SetPanel(nullptr);
		m_commands.reset();
		m_column.reset();
		ClearViewTools();
		PropertyDocumentTest::TearDown();
	}

	// The view's tool of the document's mode and sub-mode, kept as the view keeps it.
	ViewTool& Tool()
	{
		const ViewToolMaker maker = FindViewToolMaker(uint32_t(Document().GetToolMode()), Document().GetEditSubMode());
		std::unique_ptr<ViewTool>& tool = m_tools[maker];
		if (tool == nullptr)
			tool = maker(*m_context);
		return *tool;
	}

	// What the view's frame does before the next input: the lists learn what is in view.
	void Frame()
	{
		Catalog().UpdateVisibleItems();
		Document().GetPointLights().UpdateVisibleLights();
		Document().GetSounds().UpdateVisibleItems();
		Document().GetMarkers().UpdateVisibleItems(false);
	}

	// The cursor over the world point: its ray from the eye, the ground under it.
	ToolInput Over(const L_Vector& point, bool left)
	{
		ToolInput input;
		L_Vector direction = point - m_camera.Get().position;
		direction.w = 0.0f;
		direction.Normalize();
		input.pickDirection = direction;
		input.hit = true;
		input.hitPoint = L_Vector(point.x, point.y, Document().GetWorld().GetTerrain()->GetHeightAt(point.x, point.y));
		input.left = left;
		input.clientWidth = HeadlessDisplayWidth;
		input.clientHeight = HeadlessDisplayHeight;
		return input;
	}

	// A click of the left button in the view over the point, in the sub-mode given.
	void ClickAt(const L_Vector& point, int32_t subMode)
	{
		Document().SetEditSubMode(subMode);
		Frame();
		HoverAt(point);
		Tool().Press(Over(point, true));
		Tool().Release(Over(point, false));
		Tool().EndDrag();
	}
	// The cursor moved there: the tool's move, then the view's own highlight of objects.
	void HoverAt(const L_Vector& point)
	{
		const ToolInput input = Over(point, false);
		Tool().Move(input);
		if (Document().GetToolMode() == PropertyPageModel::ItemsMode)
			Catalog().UpdateHighlight(m_camera.Get().position, input.pickDirection, m_camera.Get().position);
	}
	void PlaceAt(float x, float y) { ClickAt(L_Vector(x, y, 0.0f), CWedDoc::SubModePlace); }
	void PickAt(const L_Vector& point) { ClickAt(point, CWedDoc::SubModeSelect); }
	void PickNothing() { PickAt(L_Vector(4.0f, 60.0f, 0.0f)); }
	void PickItem(const CWorldItem& item) { PickAt(PositionOf(item)); }

	// A rubber band from a press on nothing in the top left corner across the whole view.
	void BandOverTheView()
	{
		Document().SetEditSubMode(CWedDoc::SubModeSelect);
		Frame();
		ToolInput press = Over(L_Vector(4.0f, 60.0f, 0.0f), true);
		HoverAt(L_Vector(4.0f, 60.0f, 0.0f));
		Tool().Press(press);
		ToolInput across = press;
		across.cursorX = int32_t(HeadlessDisplayWidth);
		across.cursorY = int32_t(HeadlessDisplayHeight);
		Tool().Move(across);
		across.left = false;
		Tool().Release(across);
		Tool().EndDrag();
	}

	void Undo() { Document().GetHistory().OnEditUndo(); }
	void Redo() { Document().GetHistory().OnEditRedo(); }
	void Mode(int32_t command) { ASSERT_TRUE(m_commands->Execute(command)); }

	CWorldItem* LastPlaced() { return Catalog().FindItem(Document().GetItemCounter()); }
	CLightList& Lights() { return Document().GetPointLights(); }
	CSoundList& Sounds() { return Document().GetSounds(); }
	CMarkerTypeList& Markers() { return Document().GetMarkers(); }

	// The items of a target, in its order, as a tool's selection list holds them.
	void ListOf(const PropertyTarget& target, L_PointerList& list)
	{
		if (target.sun)
			list.PushBack(Lights().GetGlobalIllumination().GetKeyHolder());
		for (uint32_t id : target.ids)
		{
			void* item = nullptr;
			switch (target.mode)
			{
			case PropertyPageModel::MarkersMode:
				item = Markers().FindMarker(id);
				break;
			case PropertyPageModel::SoundsMode:
				item = Sounds().FindSound(id);
				break;
			case PropertyPageModel::LightsMode:
				item = Lights().FindLight(id);
				break;
			case PropertyPageModel::CameraMode:
				item = Document().GetCameraPoints().FindPoint(id);
				break;
			default:
				item = Catalog().FindItem(id);
				break;
			}
			if (item != nullptr)
				list.PushBack(item);
		}
	}

	// The page is the target; a page of one item shows its values as a page made now would.
	void ExpectPageIsTarget(const char* step, int32_t items)
	{
		const PropertyTarget target = m_writeBack->GetTarget();
		const PropertyTarget& shown = m_page->GetShown();
		EXPECT_EQ(Describe(shown), Describe(target)) << step;
		EXPECT_EQ(target.sun ? Sun : int32_t(target.ids.size()), items) << step << ": the step's own target";
		// The bar's caption names the page's kind, and none with no page.
		EXPECT_EQ(m_page->GetTitle() == L_String("Properties"), shown.IsNothing()) << step << ": captioned " << m_page->GetTitle().GetNarrow();
		if (shown.IsNothing())
		{
			EXPECT_TRUE(m_page->GetOrder().empty()) << step << ": no page, no rows";
			return;
		}
		if (!(shown == target) || (!target.sun && target.ids.size() != 1))
			return;
		PropertyPageModel fresh(Document());
		L_PointerList list;
		ListOf(target, list);
		fresh.ShowSelection(list);
		for (size_t row = 0; row < PropertyRowCount; ++row)
		{
			const PropertyRowState& now = m_page->GetRow(PropertyRow(row));
			const PropertyRowState& made = fresh.GetRow(PropertyRow(row));
			const std::string label((now.present ? now : made).label.GetNarrow());
			EXPECT_EQ(now.present, made.present) << step << ": row " << label;
			if (now.present && made.present)
			{
				EXPECT_EQ(std::string(now.text.GetNarrow()), std::string(made.text.GetNarrow())) << step << ": row " << label;
			}
		}
	}

	struct Step
	{
		const char* name;
		std::function<void()> run;
		int32_t items; // in the target after the step; Sun for the sun
	};
	void Run(const std::vector<Step>& steps)
	{
		for (const Step& step : steps)
		{
			step.run();
			ExpectPageIsTarget(step.name, step.items);
		}
	}

	std::unique_ptr<PageBar> m_bar;
	std::unique_ptr<PanelColumn> m_column;
	std::unique_ptr<ShellCommands> m_commands;
	ViewCamera m_camera{m_hints};
	ViewRubberBand m_band;
	std::unique_ptr<ViewToolContext> m_context;
	std::map<ViewToolMaker, std::unique_ptr<ViewTool>> m_tools;
	std::unique_ptr<PropertyWriteBack> m_writeBack;
};
} // namespace

TEST_F(PropertyTargetTest, ThePageShownIsWhatTheNextEditChanges)
{
	CWorldItem* wall = nullptr; // until its delete and the Undo of it, which make it anew
	uint32_t wallId = 0;
	CLightItem* firstLight = nullptr;
	std::vector<uint32_t> soundIds;
	CMarkerItem* marker = nullptr;
	const L_Camera eye = m_camera.Get();
	Run({
		// Objects, effects and decals.
		{"objects: a wall placed", [&]
			{
				Choose(PlaceableObject, Wall);
				PlaceAt(28.0f, 24.0f);
				wall = LastPlaced();
				wallId = wall->GetId();
			},
			1},
		{"objects: smoke placed", [&]
			{
				Choose(PlaceableEffect, Smoke);
				PlaceAt(34.0f, 24.0f);
			},
			1},
		{"objects: a scorch decal placed", [&]
			{
				Choose(PlaceableDecal, Scorch);
				PlaceAt(31.0f, 30.0f);
			},
			1},
		{"objects: the wall clicked in the view", [&]
			{ PickItem(*wall); },
			1},
		{"objects: a click on nothing", [&]
			{ PickNothing(); },
			0},
		{"objects: a band over the view", [&]
			{ BandOverTheView(); },
			3},
		{"objects: the wall's row alone in the used list", [&]
			{
				for (const L_PointerList::Node* node = Catalog().GetSelection().GetHead(); node != nullptr;)
				{
					const uint32_t id = static_cast<CWorldItem*>(node->value)->GetId();
					node = node->next;
					m_column->objects->SelectPlacedItem(id, id == wall->GetId());
				}
			},
			1},
		{"objects: Undo", [&]
			{ Undo(); },
			1},
		{"objects: Redo", [&]
			{ Redo(); },
			1},
		{"objects: Delete", [&]
			{ Tool().DeleteSelection(); },
			0},
		{"objects: Undo of the delete", [&]
			{ Undo(); },
			1},
		{"objects: the panel's lock box", [&]
			{ m_column->objects->ClickLock(m_column->objects->GetLockState()); },
			1},
		{"objects: a deck joined to the wall, then OK", [&]
			{
				const_cast<CPlaceableType*>(Catalog().GetTypeRecord(PlaceableObject, Deck))->joinable = 1;
				const_cast<CPlaceableType*>(Catalog().GetTypeRecord(PlaceableObject, Wall))->joinable = 1;
				JoinObjectModel join(Document());
				ASSERT_TRUE(join.HasMaster());
				join.ChooseJoint(int32_t(join.GetJoints().size()) - 1);
				const auto& types = join.GetTypes();
				join.Add({int32_t(std::find(types.begin(), types.end(), Deck) - types.begin())});
				join.Apply();
				join.Ok();
			},
			1},
		{"objects: Follow terrain with an object off the ground", [&]
			{
				// The ground sunk away under the wall, as a stroke of the terrain tool leaves it
				// (which moves no object): the wall stands above the ground until Follow terrain
				// is chosen.
				m_column->objects->SetTranslationMode(2);
				L_Terrain& ground = *Document().GetWorld().GetTerrain();
				for (uint32_t n = 0; n < ground.GetVertexCount(); ++n)
					ground.SetHeightByIndex(n, ground.GetVertex(n)->height - 4.0f);
				ground.BuildCellPlanes();
				m_column->objects->SetTranslationMode(0);
				const CWorldItem* standing = Catalog().FindItem(wallId);
				ASSERT_NE(standing, nullptr);
				EXPECT_FLOAT_EQ(PositionOf(*standing).z, ground.GetHeightAt(PositionOf(*standing).x, PositionOf(*standing).y));
			},
			1},

		// Lights and the sun.
		{"F5 from objects", [&]
			{ Mode(CommandModeLighting); },
			0},
		{"lights: Undo of an object's action", [&]
			{ Undo(); },
			0},
		{"lights: Redo of it", [&]
			{ Redo(); },
			0},
		{"lights: a light placed", [&]
			{
				PlaceAt(30.0f, 30.0f);
				firstLight = Lights().GetLastCreated();
			},
			1},
		{"lights: a second placed", [&]
			{ PlaceAt(36.0f, 30.0f); },
			1},
		{"lights: Sun/Moon in the list", [&]
			{ m_column->lights->SelectEntries({0}); },
			Sun},
		{"lights: the sun's intensity slider", [&]
			{ m_column->lights->MoveSlider(LightPanelModel::IntensitySlider, 4); },
			Sun},
		{"lights: the sun's diffuse swatch", [&]
			{ m_column->lights->SetDiffuseColor(L_Color::Red); },
			Sun},
		{"lights: Reset settings", [&]
			{ m_column->lights->ResetSettings(); },
			Sun},
		{"lights: Undo with the sun chosen", [&]
			{ Undo(); },
			Sun},
		{"lights: Redo with the sun chosen", [&]
			{ Redo(); },
			1},
		{"lights: the first light in the list", [&]
			{ m_column->lights->SelectEntries({1}); },
			1},
		{"lights: its radius slider", [&]
			{ m_column->lights->MoveSlider(LightPanelModel::RadiusSlider, 12); },
			1},
		{"lights: Sun/Moon and a light in the list", [&]
			{ m_column->lights->SelectEntries({0, 2}); },
			1},
		{"lights: Sun/Moon, then a click on nothing", [&]
			{
				m_column->lights->SelectEntries({0});
				PickNothing();
			},
			0},
		{"lights: the first light clicked in the view", [&]
			{ PickAt(PositionOf(*firstLight)); },
			1},
		{"lights: a band over the view", [&]
			{ BandOverTheView(); },
			2},
		{"lights: Sun/Moon, then a click in place mode", [&]
			{
				m_column->lights->SelectEntries({0});
				PlaceAt(40.0f, 30.0f);
			},
			1},
		{"lights: Delete", [&]
			{ Tool().DeleteSelection(); },
			0},
		{"lights: Undo of the delete", [&]
			{ Undo(); },
			0},

		// Sounds.
		{"F6 from lights", [&]
			{ Mode(CommandModeSounds); },
			0},
		{"sounds: a sound placed", [&]
			{
				Sounds().SetCurrentEvent(0);
				PlaceAt(30.0f, 26.0f);
				soundIds.push_back(Sounds().CollectSounds().back()->GetId());
			},
			1},
		{"sounds: a second placed", [&]
			{
				PlaceAt(36.0f, 26.0f);
				soundIds.push_back(Sounds().CollectSounds().back()->GetId());
			},
			1},
		{"sounds: both in the used list", [&]
			{ m_column->sounds->SelectUsed(soundIds); },
			2},
		{"sounds: the first alone in the list", [&]
			{ m_column->sounds->SelectUsed({soundIds[0]}); },
			1},
		{"sounds: its volume slider", [&]
			{ m_column->sounds->MoveVolumeSlider(30); },
			1},
		{"sounds: a click on nothing", [&]
			{ PickNothing(); },
			0},
		{"sounds: the first clicked in the view", [&]
			{ PickItem(*Sounds().FindSound(soundIds[0])); },
			1},
		{"sounds: a sound node dragged", [&]
			{
				// Seen while the button is still down: the drag's end shows the page again too.
				const L_Vector from = PositionOf(*Sounds().FindSound(soundIds[0]));
				const L_Vector by(3.0f, 2.0f, 0.0f);
				Frame();
				HoverAt(from);
				Tool().Press(Over(from, true));
				ToolInput moved = Over(from + by, true);
				moved.hitChange = by;
				Tool().Move(moved);
				// The press picked the node, so the move took it along.
				const L_Vector node = Sounds().FindSound(soundIds[0])->GetNodes().front().position;
				EXPECT_FLOAT_EQ(node.x, from.x + by.x);
				EXPECT_FLOAT_EQ(node.y, from.y + by.y);
			},
			1},
		{"sounds: the drag's end", [&]
			{
				const L_Vector to = PositionOf(*Sounds().FindSound(soundIds[0]));
				Tool().Release(Over(to, false));
				Tool().EndDrag();
			},
			1},
		{"sounds: a band over the view", [&]
			{ BandOverTheView(); },
			2},
		{"sounds: Delete", [&]
			{ Tool().DeleteSelection(); },
			0},
		{"sounds: Undo of the delete", [&]
			{ Undo(); },
			0},

		// Markers.
		{"F7 from sounds", [&]
			{ Mode(CommandModeMarkers); },
			0},
		{"markers: a waypoint placed", [&]
			{
				Markers().SetCurrentType(ScriptWaypoint);
				PlaceAt(33.0f, 36.0f);
				marker = Markers().FindMarker(Document().GetItemCounter());
				ASSERT_NE(marker, nullptr);
			},
			0},
		{"markers: a click on nothing", [&]
			{ PickNothing(); },
			0},
		{"markers: it in the tree", [&]
			{ m_column->markers->SelectMarkers({marker->GetId()}); },
			1},
		{"markers: Undo of the placement", [&]
			{ Undo(); },
			0},
		{"markers: Redo of it", [&]
			{ Redo(); },
			0},
		{"markers: it clicked in the view", [&]
			{
				marker = Markers().FindMarker(Document().GetItemCounter());
				ASSERT_NE(marker, nullptr);
				PickItem(*marker);
			},
			1},
		{"markers: a click on nothing, then a band over the view", [&]
			{
				PickNothing();
				BandOverTheView();
			},
			1},
		{"markers: Delete", [&]
			{ Tool().DeleteSelection(); },
			0},

		// Camera points, paths and planes.
		{"F8 from markers", [&]
			{ Mode(CommandModeCameraPlanes); },
			0},
		{"camera: a point placed", [&]
			{ m_column->camera->PlaceCameraPoint(eye); },
			0},
		{"camera: the point in its list", [&]
			{ m_column->camera->SelectPoints({0}); },
			1},
		{"camera: a plane dragged in the view", [&]
			{
				Frame();
				Tool().Press(Over(L_Vector(10.0f, 10.0f, 0.0f), true));
				Tool().Move(Over(L_Vector(20.0f, 20.0f, 0.0f), true));
				Tool().Release(Over(L_Vector(20.0f, 20.0f, 0.0f), false));
			},
			1},
		{"camera: the plane chosen in its list", [&]
			{ m_column->camera->SelectPlane(L_String("Camera Plane 0")); },
			1},
		{"camera: a new path chosen in the tree", [&]
			{
				m_column->camera->NewCameraPath();
				m_column->camera->SelectInTree(0, -1);
			},
			1},
		{"camera: the point renamed from its list", [&]
			{
				m_column->camera->RenamePoint(
					0, [](const L_String&, L_String& text)
					{
						text = L_String("Lookout");
						return true; },
					nullptr);
			},
			1},
		{"camera: Undo of the rename", [&]
			{ Undo(); },
			1},
		{"camera: the point deleted from its list", [&]
			{ m_column->camera->DeleteSelectedPoints(); },
			0},
		{"camera: Undo of the delete", [&]
			{ Undo(); },
			1},

		// Back and across.
		{"F4 from the camera", [&]
			{ Mode(CommandModeObjects); },
			1},
		{"F1 from objects", [&]
			{ Mode(CommandModeTerrain); },
			0},
		{"F5 from the terrain", [&]
			{ Mode(CommandModeLighting); },
			0},
		{"lights: Sun/Moon before New", [&]
			{ m_column->lights->SelectEntries({0}); },
			Sun},
		{"New", [&]
			{ NewWorld(64); },
			0},
		{"lights: Sun/Moon before Open", [&]
			{ m_column->lights->SelectEntries({0}); },
			Sun},
		{"Open", [&]
			{ ASSERT_TRUE(Document().OnOpenDocument(L_String(TOVARA_SAMPLE_CONTENT "/Levels/Sample.wor"))); },
			0},
	});
}
