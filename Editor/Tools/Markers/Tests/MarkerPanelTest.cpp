// The marker panel without its window: the type list, the tree of "Name (count)" nodes and its
// selection, driven by the hints the actions send as the panel's window would be.
#include "MarkerFixture.h"

#include "CScriptNameRegistry.h"
#include "L_Camera.h"
#include "MarkerPanelModel.h"
#include "UpdateHints.h"
#include "ViewCamera.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// Passes every hint to the panel's model, as the panel's window does, and keeps the codes.
class PanelReceiver : public HintReceiver
{
public:
	void OnUpdate(HintReceiver*, uint32_t, int32_t code) override
	{
		codes.push_back(code);
		if (model != nullptr)
			model->OnUpdate(code);
	}
	MarkerPanelModel* model = nullptr;
	std::vector<int32_t> codes;
};
} // namespace

class MarkerPanelTest : public MarkerDocumentTest
{
protected:
	void SetUp() override
	{
		MarkerDocumentTest::SetUp();
		LoadModels();
		m_hints.SetPanel(&m_receiver);
		m_panel = std::make_unique<MarkerPanelModel>(&Document(), &m_hints);
		m_receiver.model = m_panel.get();
	}
	void TearDown() override
	{
		m_receiver.model = nullptr;
		m_panel.reset();
		MarkerDocumentTest::TearDown();
	}

	CMarkerItem* PlaceWithHints(int32_t type, float x, float y)
	{
		Markers().SetCurrentType(type);
		Markers().UpdatePlacementPreview(L_Vector(x, y, 0.0f), L_Vector(x, y, 100.0f), L_Vector(0.0f, 0.0f, -1.0f));
		return PlaceMarker(Document(), &m_hints);
	}
	std::vector<std::string> NodeTexts() const
	{
		std::vector<std::string> texts;
		for (const MarkerPanelModel::TypeNode& node : m_panel->GetTree())
			texts.push_back(node.text.GetNarrow());
		return texts;
	}
	const MarkerPanelModel::TypeNode& NodeOf(int32_t type) const
	{
		for (const MarkerPanelModel::TypeNode& node : m_panel->GetTree())
			if (node.typeIndex == type)
				return node;
		ADD_FAILURE() << "no node for type " << type;
		return m_panel->GetTree().front();
	}

	UpdateHints m_hints;
	PanelReceiver m_receiver;
	std::unique_ptr<MarkerPanelModel> m_panel;
};

TEST_F(MarkerPanelTest, EveryTypeHasANodeCountingItsMarkersAndTheFirstTypeIsChosen)
{
	Markers().SetCurrentType(WaterRipple);
	ASSERT_NE(Place(ScriptWaypoint, 10, 10), nullptr);
	ASSERT_NE(Place(ScriptWaypoint, 20, 10), nullptr);
	m_panel->InitialUpdate();

	ASSERT_FALSE(m_panel->GetTypes().empty());
	EXPECT_EQ(m_panel->GetTypes()[0].typeIndex, StartPoint);
	EXPECT_EQ(Markers().GetCurrentType(), StartPoint) << "a first showing chooses the first type";
	EXPECT_EQ(m_panel->GetChosenPosition(), 0);
	EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Start Point (0)", "Creature Spawn Point (0)", "Script Waypoint (2)", "Defensive Objective Point (0)", "Water Ripple (0)"}));
	const MarkerPanelModel::TypeNode& waypoints = NodeOf(ScriptWaypoint);
	ASSERT_EQ(waypoints.markers.size(), 2u);
	EXPECT_EQ(std::string(waypoints.markers[0].text.GetNarrow()), "Script Waypoint 0");
	EXPECT_EQ(std::string(waypoints.markers[1].text.GetNarrow()), "Script Waypoint 1");

	// The combo's choice; a position outside the list changes nothing.
	m_panel->ChooseType(int32_t(m_panel->GetTypes().size()) - 1);
	EXPECT_EQ(Markers().GetCurrentType(), m_panel->GetTypes().back().typeIndex);
	m_panel->ChooseType(-1);
	m_panel->ChooseType(99);
	EXPECT_EQ(Markers().GetCurrentType(), m_panel->GetTypes().back().typeIndex);
}

TEST_F(MarkerPanelTest, ThePlacedMarkerIsSelectedInTheTreeAndTheTreesSelectionSelectsMarkers)
{
	m_panel->InitialUpdate();
	CMarkerItem* first = PlaceWithHints(ScriptWaypoint, 10, 10);
	CMarkerItem* second = PlaceWithHints(ScriptWaypoint, 20, 10);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	const MarkerPanelModel::TypeNode& node = NodeOf(ScriptWaypoint);
	EXPECT_EQ(std::string(node.text.GetNarrow()), "Script Waypoint (2)");
	EXPECT_TRUE(node.expanded);
	ASSERT_EQ(node.markers.size(), 2u);
	EXPECT_FALSE(node.markers[0].selected);
	EXPECT_TRUE(node.markers[1].selected) << "the last placed marker's node";

	const uint32_t firstId = first->GetId();
	// A selection made in the tree selects exactly those markers and tells the views.
	m_receiver.codes.clear();
	m_panel->SelectMarkers({first->GetId()});
	EXPECT_TRUE(first->IsSelected());
	EXPECT_FALSE(second->IsSelected());
	EXPECT_EQ(m_receiver.codes, (std::vector<int32_t>{HintMarkerSelection}));
	EXPECT_TRUE(NodeOf(ScriptWaypoint).markers[0].selected);
	EXPECT_FALSE(NodeOf(ScriptWaypoint).markers[1].selected);

	// Delete in the tree: one entry, the node gone and the count down; Undo brings both back.
	const uint32_t entries = HistoryEntries();
	m_panel->DeleteSelected();
	EXPECT_EQ(HistoryEntries(), entries + 1);
	EXPECT_EQ(std::string(NodeOf(ScriptWaypoint).text.GetNarrow()), "Script Waypoint (1)");
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(std::string(NodeOf(ScriptWaypoint).text.GetNarrow()), "Script Waypoint (2)");

	// The selection goes with the panel. (Undo brought the first back as a new marker.)
	m_panel->SelectMarkers({firstId, second->GetId()});
	ASSERT_NE(Markers().GetFirstSelected(), nullptr);
	m_receiver.model = nullptr;
	m_panel.reset();
	EXPECT_EQ(Markers().GetFirstSelected(), nullptr);
}

TEST_F(MarkerPanelTest, ADoubleClickedMarkerComesIntoViewTheEyeKeepingItsOffset)
{
	m_panel->InitialUpdate();
	CMarkerItem* marker = Place(ScriptWaypoint, 40, 30);
	ASSERT_NE(marker, nullptr);
	ViewCamera camera(m_hints);
	camera.Place(L_Vector(10.0f, 0.0f, 30.0f), L_Vector(10.0f, 20.0f, 0.0f));
	ASSERT_TRUE(m_panel->LookAtMarker(marker->GetId(), camera));
	const L_Camera& record = camera.Get();
	EXPECT_FLOAT_EQ(record.target.x, 40.0f);
	EXPECT_FLOAT_EQ(record.target.y, 30.0f);
	EXPECT_FLOAT_EQ(record.position.x - record.target.x, 0.0f);
	EXPECT_FLOAT_EQ(record.position.y - record.target.y, -20.0f);
	EXPECT_FLOAT_EQ(record.position.z - record.target.z, 30.0f);
	EXPECT_FALSE(m_panel->LookAtMarker(marker->GetId() + 1000, camera));
}
