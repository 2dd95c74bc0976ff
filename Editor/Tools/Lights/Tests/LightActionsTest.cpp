/*
 * Runs the light edits through the document's undo history and checks what each leaves behind. A
 * test edits the fixture's new flat world through PlaceLight, DeleteLights, an action or the light
 * dialog, then steps the history and compares the lights, the script names in use and the engine's
 * own lights. A light that was taken away and brought back is looked up again by its id. Icons
 * have to be loaded before a light can be placed, so most tests begin with that; the sun is
 * reached through the global illumination instead of the list.
 */
#include "LightFixture.h"

#include "L_Light.h"
#include "LightDialogModel.h"

#include <utility>
#include <vector>

class LightActionsTest : public LightDocumentTest
{
};

TEST_F(LightActionsTest, PlacingStandsALightTwoAboveTheGroundAndUndoRedoKeepsItsId)
{
	LoadIcons();
	CLightItem* light = Place(20, 30);
	ASSERT_NE(light, nullptr);
	EXPECT_EQ(NameOf(*light), "Point Light 0");
	L_Vector position;
	light->GetPosition(position);
	EXPECT_FLOAT_EQ(position.z, GroundAt(20, 30) + 2.0f);
	EXPECT_TRUE(light->IsSelected());
	EXPECT_EQ(light->GetModelId(), CLightItem::IconModelId);
	EXPECT_TRUE(Document().IsModified());
	const CHistoryEntry* entry = CurrentEntry();
	EXPECT_EQ(entry->GetName(), L_String("Place Light"));
	EXPECT_EQ(entry->GetCategory(), LightHistoryCategory);
	EXPECT_EQ(entry->GetSize(), 48u);

	// The id is kept instead of the pointer, because the undo takes the light out of the list and
	// the redo is checked by looking the id up. The name must be freed by the undo too, so that
	// the redo can take it again.
	const uint32_t id = light->GetId();
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(Lights().GetLightCount(), 0u);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Point Light 0")));
	Document().GetHistory().OnEditRedo();
	ASSERT_NE(Lights().FindLight(id), nullptr);
	EXPECT_EQ(NameOf(*Lights().FindLight(id)), "Point Light 0");
}

TEST_F(LightActionsTest, UndoOfDeleteBringsTheLightBackWholeUnselectedAndLit)
{
	LoadIcons();
	CLightItem* light = Place(20, 30);
	// Adds a second key at 0.5 (noon) beside the one the light was placed with. The two keys get
	// different values, so a mix-up after the undo would show: the red key has range 20, the first
	// has intensity 0.5.
	light->SetKeyframe(L_Color::Red, L_Color::Black, 0.5f)->range = 20.0f;
	light->GetKeyframes()[0]->intensity = 0.5f;
	const uint32_t id = light->GetId();
	L_Vector before;
	light->GetPosition(before);

	// 9999 is no light's id. It is passed over without failing the call, so the count returned is
	// 1.
	EXPECT_EQ(DeleteLights(Document(), nullptr, {id, 9999}), 1u);
	EXPECT_EQ(Lights().GetLightCount(), 0u);
	EXPECT_EQ(CurrentEntry()->GetName(), L_String("Delete Light"));
	EXPECT_EQ(CurrentEntry()->GetSize(), 200u);
	Document().GetHistory().OnEditUndo();
	CLightItem* back = Lights().FindLight(id);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(NameOf(*back), "Point Light 0");
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Point Light 0")));
	EXPECT_FALSE(back->IsSelected());
	// The light's own flag and the list's selection are both checked, since one could come back
	// without the other.
	EXPECT_TRUE(Lights().GetSelectedItems().IsEmpty());
	L_Vector after;
	back->GetPosition(after);
	EXPECT_EQ(after, before);
	ASSERT_EQ(back->GetKeyframeCount(), 2u);
	EXPECT_EQ(back->GetKeyframes()[1]->range, 20.0f);
	EXPECT_NE(back->GetModelInstance(), nullptr);
	// Lit by its own values at the time of day (noon: the key at 0.5, red).
	const L_Light* engine = L_LightManager::GetLight(back->GetEngineLight());
	ASSERT_NE(engine, nullptr);
	EXPECT_EQ(engine->position.x, after.x);
	EXPECT_FLOAT_EQ(engine->diffuse.r, 1.0f);
	EXPECT_FLOAT_EQ(engine->diffuse.g, 0.0f);
}

// The device lights only the first enabled lights of the engine's order: a light that undo and
// redo took away and gave back keeps its place by id, or a save's pictures after undoing and
// redoing everything are lit by other lights.
TEST_F(LightActionsTest, EngineLightsKeepTheirIdsOrderThroughUndoAndRedo)
{
	LoadIcons();
	std::vector<uint32_t> ids;
	for (float x : {10.0f, 20.0f, 30.0f})
		ids.push_back(Place(x, 30)->GetId());
	// Walks the engine's used lights in their order and notes the id of the item that holds each
	// one. A light without an engine light is missing from the result, so comparing with ids
	// checks the number as well as the order.
	const auto engineOrder = [this]
	{
		std::vector<uint32_t> order;
		for (uint32_t n = 0; n < L_LightManager::GetUsedCount(); ++n)
			for (CLightItem* light : Lights().CollectLights())
				if (light->GetEngineLight() == L_LightManager::GetUsedLight(n))
					order.push_back(light->GetId());
		return order;
	};
	ASSERT_EQ(engineOrder(), ids);

	// The first light's place undone and redone, then its deletion undone: each time a new
	// engine light.
	EXPECT_EQ(DeleteLights(Document(), nullptr, {ids[0]}), 1u);
	// This undoes only the deletion. The three undos after it take back the three placements, last
	// first, and the three redos place them again in their first order.
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(engineOrder(), ids);
	for (int n = 0; n < 3; ++n)
		Document().GetHistory().OnEditUndo();
	for (int n = 0; n < 3; ++n)
		Document().GetHistory().OnEditRedo();
	EXPECT_EQ(engineOrder(), ids);
}

TEST_F(LightActionsTest, ChangeLightUndoGivesBackEveryValueAndTheEngineItsHalfColour)
{
	LoadIcons();
	CLightItem* light = Place(20, 30);
	// Good only until the action runs: a change gives the light new keys, so later checks ask the
	// light for its key again.
	CLightKeyframe& key = *light->GetKeyframes()[0];
	key.intensity = 0.5f;
	// Two copies of the light as it is now, at intensity 0.5. Only the second is edited, so name,
	// intensity and range are all that differ between the two states.
	CLightItem before;
	before.CopyFrom(*light);
	CLightItem after;
	after.CopyFrom(*light);
	after.SetName(L_String("Lantern"));
	after.GetKeyframes()[0]->intensity = 1.0f;
	after.GetKeyframes()[0]->range = 30.0f;

	auto* action = new CChangeLightAction(&Document(), nullptr, before, after);
	// The action is done here by hand and then handed to the history, so that the undo below
	// reaches it.
	ASSERT_TRUE(action->Do());
	Document().GetHistory().AddHistoryEntry(action, false);
	EXPECT_EQ(action->GetSize(), 392u);
	EXPECT_EQ(NameOf(*light), "Lantern");
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Lantern")));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Point Light 0")));
	EXPECT_EQ(light->GetKeyframes()[0]->range, 30.0f);
	EXPECT_TRUE(light->IsSelected()) << "the change keeps the selection";

	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(NameOf(*light), "Point Light 0");
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Point Light 0")));
	EXPECT_EQ(light->GetKeyframes()[0]->range, 8.0f);
	const L_Light* engine = L_LightManager::GetLight(light->GetEngineLight());
	ASSERT_NE(engine, nullptr);
	// The placed light's key is white, so at intensity 0.5 the engine's red is 1.0 * 0.5 = 0.5.
	// The undo must reach the engine's light and not just the item.
	EXPECT_FLOAT_EQ(engine->diffuse.r, 0.5f);
	EXPECT_EQ(engine->range, 8.0f);
}

TEST_F(LightActionsTest, ChangeOfTheSunsKeysAndActionsWhoseLightIsGone)
{
	LoadIcons();
	// The sun's keys sit in a light item that the global illumination holds, outside the light
	// list. The change action must find that item as well.
	CLightItem& sun = *Lights().GetGlobalIllumination().GetKeyHolder();
	CLightItem before;
	before.CopyFrom(sun);
	CLightItem after;
	after.CopyFrom(sun);
	after.GetKeyframes()[0]->diffuseColor = L_Color::Blue;
	CChangeLightAction change(&Document(), nullptr, before, after);
	ASSERT_TRUE(change.Do());
	EXPECT_EQ(sun.GetKeyframes()[0]->diffuseColor, L_Color::Blue);
	EXPECT_TRUE(change.Undo());
	EXPECT_EQ(sun.GetKeyframes()[0]->diffuseColor, before.GetKeyframes()[0]->diffuseColor);

	// The history and the list disagree: nothing changes and the actions say so.
	CLightItem* light = Place(10, 10);
	// The three actions are made while the light still exists. It is then deleted straight from
	// the list, past the history, so each action has to look for its light when it runs and fail
	// when there is none.
	CMoveLightAction move(&Document(), nullptr, *light);
	CDeleteLightAction gone(&Document(), nullptr, *light);
	CChangeLightAction changeGone(&Document(), nullptr, *light, *light);
	Lights().DeleteLight(light);
	EXPECT_FALSE(move.Do());
	EXPECT_FALSE(move.Undo());
	EXPECT_FALSE(gone.Do());
	EXPECT_FALSE(changeGone.Do());
}

TEST_F(LightActionsTest, PlacingRefusesTheTwentySixthLightAndAMissingIcon)
{
	// The icons are not loaded yet, so this placement must fail with its own message before the
	// limit is tried.
	PresentedMessages().clear();
	EXPECT_EQ(Place(10, 10), nullptr);
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"Sorry, the model did not load.");
	EXPECT_EQ(HistoryEntries(), 1u);

	LoadIcons();
	// Fills the map to its limit of 25, at x from 0 to 48 in steps of 2.
	for (int i = 0; i < 25; ++i)
		ASSERT_NE(Place(float(i) * 2.0f, 5), nullptr) << i;
	PresentedMessages().clear();
	// Comparing the current node shows that the refused placement neither added an entry nor moved
	// within the history.
	const auto* last = Document().GetHistory().GetCurrentNode();
	EXPECT_EQ(Place(40, 40), nullptr);
	EXPECT_EQ(Document().GetHistory().GetCurrentNode(), last) << "nothing recorded";
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"You have reached the maximum number of lights allowed on a map.");
	EXPECT_EQ(Lights().GetLightCount(), 25u);
}

TEST_F(LightActionsTest, BuiltLightsWithoutTheirIconAreKeptAndSavedAgain)
{
	World& world = Document().GetWorld();
	const L_String strings[] = {L_String("Lamp"), L_String("Torch")};
	world.StringTable.Build(strings, 2);
	world.PointLights.Allocate(3);
	for (uint32_t i = 0; i < 3; ++i)
	{
		// The table has two strings, so lights 0 and 1 get "Lamp" and "Torch", while index 7 lies
		// past its end and leaves the third light without a name.
		world.PointLights[i].NameIndex = i < 2 ? int32_t(i) : 7;
		world.PointLights[i].Position = L_Vector(float(i) * 4.0f, 8.0f, 1.0f);
	}
	uint32_t counter = 100;
	CItemBuildContext context(Document().GetScriptNames(), counter);
	PresentedMessages().clear();
	Lights().BuildFromWorld(world, context); // no model list: no icon loads
	EXPECT_EQ(Lights().GetLightCount(), 2u);
	ASSERT_EQ(PresentedMessages().size(), 2u);
	// Each problem gives one message with a count, however many lights it concerns. A missing icon
	// keeps the light; a missing name drops it.
	EXPECT_EQ(PresentedMessages()[0].text, u"2 point lights whose icon did not load were kept without it.");
	EXPECT_EQ(PresentedMessages()[1].text, u"1 point lights without a name were left out.");
	// Gathering writes the list back over the world's three records, so the two kept lights remain
	// and the nameless one is gone from the save.
	Lights().Gather(world, world.StringTable);
	EXPECT_EQ(world.PointLights.GetCount(), 2u);
}

TEST_F(LightActionsTest, TheDialogsOkRecordsOneChangeThatUndoTakesBackWhole)
{
	LoadIcons();
	// Placed first so that "Point Light 0" belongs to another light when the dialog tries to take
	// it.
	Place(10, 10);
	CLightItem* light = Place(20, 30);
	LightDialogModel dialog(&Document(), nullptr);
	ASSERT_TRUE(dialog.Open(light));
	EXPECT_EQ(dialog.name, "Point Light 1");
	EXPECT_EQ(dialog.height, "2.00");
	EXPECT_TRUE(dialog.IsHeightEnabled());
	EXPECT_EQ(dialog.radius, "8.00");

	// Leaving the height edit brings the typed value into 0 to 100 and shows it with two decimals:
	// 250 becomes 100.00, -3 becomes 0.00.
	for (const auto& [typed, shown] : {std::pair{"250", "100.00"}, std::pair{"-3", "0.00"}, std::pair{"4.5", "4.50"}})
	{
		dialog.height = typed;
		dialog.HeightLeft();
		EXPECT_EQ(dialog.height, shown) << typed;
	}
	// Another light's name is refused when the edit is left and again on OK.
	PresentedMessages().clear();
	dialog.name = "Point Light 0";
	EXPECT_FALSE(dialog.NameLeft());
	EXPECT_FALSE(dialog.Ok());
	ASSERT_EQ(PresentedMessages().size(), 2u);
	EXPECT_EQ(PresentedMessages()[0].text, u"The scriptname specified is already used by another light and not allowed.");
	dialog.name = "Point Light 1";
	EXPECT_TRUE(dialog.NameLeft()) << "its own name again";

	const uint32_t entries = HistoryEntries();
	dialog.name = "Beacon";
	dialog.color = L_Color(10, 20, 30, 255);
	dialog.intensity = "0.5";
	dialog.radius = "12";
	dialog.constant = "1";
	dialog.linear = "0.25";
	dialog.quadratic = "0.125";
	// The switch is the reverse of the light's absolute height: off here makes IsAbsoluteHeight
	// true, and the undo gives back the offset of 2 above the ground.
	dialog.SetUseHeight(false);
	ASSERT_TRUE(dialog.Ok());
	EXPECT_EQ(HistoryEntries(), entries + 1);
	EXPECT_EQ(CurrentEntry()->GetName(), L_String("Change Light"));
	// The change and its undo give the light new keys: each is looked up afresh.
	const auto key = [&]
	{ return *light->GetKeyframes()[0]; };
	EXPECT_EQ(NameOf(*light), "Beacon");
	EXPECT_EQ(key().diffuseColor, L_Color(10, 20, 30, 255));
	EXPECT_EQ(key().range, 12.0f);
	EXPECT_EQ(key().quadraticAttenuation, 0.125f);
	EXPECT_TRUE(light->IsAbsoluteHeight());

	// One undo must restore every field the dialog wrote, here to the values a newly placed light
	// has.
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(NameOf(*light), "Point Light 1");
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Point Light 1")));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Beacon")));
	EXPECT_FALSE(light->IsAbsoluteHeight());
	EXPECT_EQ(light->GetHeightOffset(), 2.0f);
	EXPECT_EQ(key().diffuseColor, L_Color::White);
	EXPECT_EQ(key().intensity, 1.0f);
	EXPECT_EQ(key().range, 8.0f);
	EXPECT_EQ(key().constantAttenuation, 0.0f);
	EXPECT_EQ(key().linearAttenuation, 1.0f);
	EXPECT_EQ(key().quadraticAttenuation, 0.0f);
}

TEST_F(LightActionsTest, TheDialogOnTheSunEditsItsKeyWithoutAnEntry)
{
	LightDialogModel dialog(&Document(), nullptr);
	CLightItem* sun = Lights().GetGlobalIllumination().GetKeyHolder();
	ASSERT_TRUE(dialog.Open(sun));
	EXPECT_TRUE(dialog.IsSun());
	EXPECT_EQ(dialog.name, "Sun/Moon");
	// Cleared so that the flag at the end can only come from the dialog's OK, which writes the
	// sun's key directly and leaves nothing to undo.
	Document().SetModifiedFlag(false);
	const uint32_t entries = HistoryEntries();
	dialog.intensity = "0.75";
	dialog.color = L_Color::Yellow;
	ASSERT_TRUE(dialog.Ok());
	EXPECT_EQ(HistoryEntries(), entries);
	EXPECT_EQ(sun->GetKeyframes()[0]->intensity, 0.75f);
	EXPECT_EQ(sun->GetKeyframes()[0]->diffuseColor, L_Color::Yellow);
	EXPECT_TRUE(Document().IsModified());
}
