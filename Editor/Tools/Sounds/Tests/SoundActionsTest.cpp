/*
 * Runs the sound actions against a test document and checks names, ids, node places, history
 * entries and messages after doing, undoing and redoing them. Tests that expect a sound to be
 * placed call LoadIcons first, since placing fails without the icon model. Undoing a placement or
 * redoing it replaces the item, so those tests fetch the sound again by id before looking at it.
 * The last test also starts a sound system driven by hand and has to shut it down itself.
 */
#include "SoundFixture.h"

#include "L_ArchiveRegistry.h"
#include "L_ContentArchives.h"
#include "L_SoundDevice.h"
#include "L_SoundEffectArchive.h"
#include "L_SoundEmitterManager.h"
#include "L_SoundInstanceManager.h"
#include "L_SoundVoicePool.h"
#include "ManualPcmSink.h"
#include "SoundEventCallbacks.h"
#include "StreamTimer.h"
#include "TimerClock.h"
#include "World.h"

#include <vector>

namespace
{
// Returns copies, so the places can still be compared after the sound they came from has been
// deleted.
std::vector<L_Vector> PlacesOf(const CSoundItem& sound)
{
	std::vector<L_Vector> places;
	for (const SoundNode& node : sound.GetNodes())
		places.push_back(node.position);
	return places;
}
}

class SoundActionsTest : public SoundDocumentTest
{
};

TEST_F(SoundActionsTest, NewSoundsAreNumberedFromZeroAndTakeAFreedNumberAgain)
{
	LoadIcons();
	CSoundItem* first = Place(10, 10);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(NameOf(*first), "Wind 0");
	EXPECT_FLOAT_EQ(first->GetVolume(), 0.8f) << "the middle of the event's volumes";
	EXPECT_EQ(first->GetMinimumRange(), 20.0f);
	EXPECT_EQ(first->GetMaximumRange(), 40.0f);
	EXPECT_TRUE(first->IsPlaying());
	EXPECT_EQ(NameOf(*Place(20, 10)), "Wind 1");

	first->SelectAllNodes();
	// Placing leaves each new sound selected, so the selection is cleared and only the first sound
	// put back; the second must survive the delete.
	Sounds().DeselectAll();
	Sounds().SelectSoundById(first->GetId());
	DeleteSelectedSounds(Document(), nullptr);
	EXPECT_EQ(Sounds().GetSoundCount(), 1u);
	// "Wind 1" is still in use, so the new sound takes the gap at 0 and not the next number, 2.
	EXPECT_EQ(NameOf(*Place(30, 10)), "Wind 0");
	EXPECT_TRUE(Document().IsModified());
}

TEST_F(SoundActionsTest, PlacingIsRefusedWithoutAnEventAndBeyondThirtyTwoSounds)
{
	LoadIcons();
	// Event -1 stands for no chosen event.
	EXPECT_EQ(Place(5, 5, -1), nullptr);
	EXPECT_EQ(HistoryEntries(), 1u) << "only the start entry";
	for (int i = 0; i < 32; ++i)
		ASSERT_NE(Place(float(i), 5), nullptr) << i;
	// Cleared so that the count below covers only the refusal of the thirty-third sound.
	PresentedMessages().clear();
	const auto* last = Document().GetHistory().GetCurrentNode();
	EXPECT_EQ(Place(40, 40), nullptr);
	EXPECT_EQ(Document().GetHistory().GetCurrentNode(), last) << "nothing recorded";
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"You have reached the maximum number of sounds allowed on a map.");
	EXPECT_EQ(Sounds().GetSoundCount(), 32u);
}

TEST_F(SoundActionsTest, PlaceUndoRedoKeepsTheSoundAndNodeIds)
{
	LoadIcons();
	CSoundItem* sound = Place(10, 12);
	ASSERT_NE(sound, nullptr);
	const uint32_t id = sound->GetId(), node = sound->GetNodes()[0].id;
	// The action draws the sound's id and then the node's, in the order in which its members are
	// declared, so the two are consecutive. Swapping those members would break this.
	EXPECT_EQ(node, id + 1);
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(Sounds().GetSoundCount(), 0u);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Wind 0"))) << "its name is free again";
	Document().GetHistory().OnEditRedo();
	// Undo deleted the item, so the old pointer is dead and the sound has to be found again by its
	// id.
	sound = Sounds().FindSound(id);
	ASSERT_NE(sound, nullptr);
	EXPECT_EQ(sound->GetNodes()[0].id, node);
	EXPECT_EQ(NameOf(*sound), "Wind 0");
	EXPECT_TRUE(sound->IsSelected());
}

TEST_F(SoundActionsTest, DeletingAWholeSoundIsOneEntryWhoseUndoRestoresItDeselectedAndPlaying)
{
	LoadIcons();
	CSoundItem* sound = Place(10, 10, 1);
	ASSERT_NE(sound, nullptr);
	RecordPlaceSoundNode(Document(), nullptr, *sound, L_Vector(20, 10, 0));
	RecordPlaceSoundNode(Document(), nullptr, *sound, L_Vector(30, 15, 0));
	// Volume and range are set directly on the sound, after it was placed, so the undo below can
	// bring them back only if the action copied the live sound and did not build a new one from
	// its event.
	sound->SetVolume(0.3f);
	sound->SetMaximumRange(55.0f);
	const uint32_t id = sound->GetId();
	const std::vector<L_Vector> places = PlacesOf(*sound);
	ASSERT_EQ(places.size(), 3u);
	// Counted after the two added nodes, which record entries of their own, so the difference
	// below is the delete alone.
	const uint32_t entries = HistoryEntries();

	// With its nodes and the sound itself all selected, the delete takes the whole sound as one
	// entry and does not remove the nodes one by one.
	sound->SelectAllNodes();
	Sounds().SelectSoundById(id);
	DeleteSelectedSounds(Document(), nullptr);
	EXPECT_EQ(HistoryEntries(), entries + 1);
	EXPECT_EQ(Document().GetHistory().EntryOf(Document().GetHistory().GetCurrentNode())->GetName(), L_String("Delete Sound"));
	EXPECT_EQ(Sounds().FindSound(id), nullptr);

	Document().GetHistory().OnEditUndo();
	sound = Sounds().FindSound(id);
	ASSERT_NE(sound, nullptr);
	EXPECT_EQ(NameOf(*sound), "Birds 0");
	EXPECT_EQ(PlacesOf(*sound), places);
	EXPECT_FLOAT_EQ(sound->GetVolume(), 0.3f);
	EXPECT_EQ(sound->GetMaximumRange(), 55.0f);
	// The sound was selected when it was deleted, so this shows that Undo drops the selection held
	// in the copy.
	EXPECT_FALSE(sound->IsSelected());
	EXPECT_EQ(sound->GetSelectedNodeCount(), 0u);
	EXPECT_TRUE(sound->IsPlaying());
	EXPECT_NE(sound->GetModelInstance(), nullptr);
}

TEST_F(SoundActionsTest, DeletingTwoOfThreeNodesKeepsTheSoundInTwoEntries)
{
	LoadIcons();
	CSoundItem* sound = Place(10, 10);
	ASSERT_NE(sound, nullptr);
	RecordPlaceSoundNode(Document(), nullptr, *sound, L_Vector(20, 10, 0));
	RecordPlaceSoundNode(Document(), nullptr, *sound, L_Vector(30, 10, 0));
	// Starts from an empty selection, so that only the nodes at x 10 and x 30 are marked and the
	// middle one stays.
	Sounds().DeselectAll();
	sound->SelectNodeAt(L_Vector(10, 10, 0));
	sound->SelectNodeAt(L_Vector(30, 10, 0));
	Sounds().AddToSelection(sound);
	const uint32_t entries = HistoryEntries();
	DeleteSelectedSounds(Document(), nullptr);
	EXPECT_EQ(HistoryEntries(), entries + 2) << "the first sound's actions do not merge";
	// The same pointer is expected, not just the same id: the item was never deleted, which is why
	// it can still be used after the undos.
	ASSERT_EQ(Sounds().FindSound(sound->GetId()), sound);
	EXPECT_EQ(PlacesOf(*sound), std::vector<L_Vector>{L_Vector(20, 10, 0)});

	// One undo for each of the two entries brings the count from one node back to three.
	Document().GetHistory().OnEditUndo();
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(sound->GetNodeCount(), 3u);
}

TEST_F(SoundActionsTest, NodeHeightAboveGroundGoesUpAndBackAndMovesLandOnTheGround)
{
	LoadIcons();
	L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	CSoundItem* sound = Place(10, 10);
	ASSERT_NE(sound, nullptr);
	// A reference to the live node, so the checks below see each change directly. It stays usable
	// because this test adds and removes no nodes.
	SoundNode& node = sound->GetNodes()[0];
	const float ground = node.position.z;
	// The constructor takes a world height. The node stands on the ground, so ground + 3 is stored
	// as 3 above it.
	auto* height = new CChangeSoundNodeHeightAction(&Document(), nullptr, *sound, node, ground + 3.0f);
	ASSERT_TRUE(height->Do());
	// The action has already been done by hand, so it is only recorded here, ready for the undos
	// below.
	Document().GetHistory().AddHistoryEntry(height, false);
	EXPECT_EQ(node.position.z, ground + 3.0f);
	EXPECT_EQ(node.heightAboveGround, 3.0f);
	EXPECT_EQ(sound->GetHeightOffset(), 3.0f) << "a one-node sound saves its node's height";

	// A drag left the node anywhere; the recorded move puts it on the ground plus its height.
	const L_Vector before = node.position;
	// The drag raises the node by 7, but the recorded move discards that: the node ends at the new
	// ground height plus 3, its height above ground.
	sound->MoveNodeBy(node, L_Vector(5, 0, 7));
	auto* move = new CMoveSoundNodeAction(&Document(), nullptr, *sound, node, before);
	ASSERT_TRUE(move->Do());
	Document().GetHistory().AddHistoryEntry(move, false);
	EXPECT_EQ(node.position, L_Vector(15, 10, terrain.GetHeightAt(15, 10) + 3.0f));

	// The undos run backwards: the first takes back the move, which keeps the height of 3, and the
	// second takes the height back to 0.
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(node.position, before);
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(node.position.z, ground);
	EXPECT_EQ(node.heightAboveGround, 0.0f);
}

TEST_F(SoundActionsTest, AnIconThatDoesNotLoadPlacesNothingWithTheMessage)
{
	// LoadIcons is left out on purpose, so that creating the sound's icon fails.
	PresentedMessages().clear();
	EXPECT_EQ(Place(10, 10), nullptr);
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"Sorry, the model did not load.");
	EXPECT_EQ(Sounds().GetSoundCount(), 0u);
	EXPECT_EQ(HistoryEntries(), 1u);
}

TEST_F(SoundActionsTest, BuiltSoundsWithoutTheirIconAreKeptAndSavedAgain)
{
	World& world = Document().GetWorld();
	const L_String strings[] = {L_String("Creek"), L_String("Owl"), L_String("Wind")};
	world.StringTable.Build(strings, 3);
	world.Sounds.Allocate(3);
	world.SoundNodes.Allocate(5);
	// The counts add up to the five nodes allocated. The sound with three lies between two with
	// one, so a slip in assigning nodes to sounds would show in the counts or places checked
	// later.
	const uint32_t nodeCounts[] = {1, 3, 1};
	for (uint32_t i = 0; i < 3; ++i)
	{
		world.Sounds[i].NameIndex = int32_t(i);
		world.Sounds[i].NodeCount = nodeCounts[i];
		world.Sounds[i].SoundIndex = 0;
		world.Sounds[i].Volume = 0.5f;
		world.Sounds[i].MinRange = 10.0f;
		world.Sounds[i].MaxRange = 30.0f;
	}
	// The nodes stand at x 0, 4, 8, 12 and 16; the last one is checked at the end to show that the
	// order survived.
	for (uint32_t i = 0; i < 5; ++i)
		world.SoundNodes[i].Position = L_Vector(float(i * 4), 8.0f, 0.0f);
	uint32_t counter = 100;
	CItemBuildContext context(Document().GetScriptNames(), counter);
	PresentedMessages().clear();
	Sounds().BuildFromWorld(world, context); // no model list: no icon loads
	EXPECT_EQ(Sounds().GetSoundCount(), 3u) << "the sounds after the first one without its icon are built too";
	ASSERT_EQ(PresentedMessages().size(), 1u) << "one warning for all of them";
	EXPECT_EQ(PresentedMessages()[0].text, u"3 placed sounds whose icon did not load were kept without it.");

	// Writes the built sounds back into the same world, so the values below must match what was
	// filled in above, even though no icon was loaded.
	Sounds().Gather(world, world.StringTable);
	ASSERT_EQ(world.Sounds.GetCount(), 3u);
	ASSERT_EQ(world.SoundNodes.GetCount(), 5u);
	for (uint32_t i = 0; i < 3; ++i)
	{
		EXPECT_EQ(world.Sounds[i].NodeCount, nodeCounts[i]);
		EXPECT_EQ(world.Sounds[i].NameIndex, int32_t(i));
		EXPECT_EQ(world.Sounds[i].MaxRange, 30.0f);
	}
	EXPECT_EQ(world.SoundNodes[4].Position, L_Vector(16, 8, 0));
}

TEST_F(SoundActionsTest, APlayingPathSoundKeepsPlayingWhileItsNodesAreMovedAndDeleted)
{
	// The editor's sound system on a manual sink and clock, over the sample's sound effects.
	PcmMixer mixer;
	ManualPcmSink sink(mixer);
	ManualTimerClock clock(1000);
	uint32_t key = 0x241, voices = 30;
	L_SoundSettings settings;
	settings.mixer = &mixer;
	settings.clock = &clock;
	settings.period = StreamTimer::MaximumPeriod;
	settings.resolution = 5;
	settings.groupCount = 1;
	settings.groupKeys = &key;
	settings.groupSizes = &voices;
	ASSERT_TRUE(L_SoundDevice::Init(settings));
	ASSERT_TRUE(L_SoundVoicePool::Init(settings));
	L_SoundEffectArchive archive(L_ArchiveRegistry::Instance().GetArchive(Document().GetArchiveNode(ContentSoundEffects)));
	L_SoundInstanceManager::Init(64, 16, 4194304, &ComputeSoundInstanceParameters);
	L_SoundEmitterManager::Init(16, &archive, &ResolveSoundEvent);
	L_SoundInstanceManager::SetListenerPosition(L_Vector(20.0f, 12.0f, 0.0f));
	// Runs the sound system by hand for a number of rounds. Sink and clock move on by fixed steps
	// before the voices, instances and emitters are updated, so the test does not depend on real
	// time.
	const auto periods = [&](int count)
	{
		for (int i = 0; i < count; ++i)
		{
			sink.Advance(1764);
			clock.Advance(40);
			L_SoundVoicePool::Tick();
			L_SoundInstanceManager::Update();
			L_SoundEmitterManager::Update();
		}
	};

	LoadIcons();
	CSoundItem* sound = Place(10, 10); // "Wind" loops
	ASSERT_NE(sound, nullptr);
	RecordPlaceSoundNode(Document(), nullptr, *sound, L_Vector(20.0f, 10.0f, 0.0f));
	RecordPlaceSoundNode(Document(), nullptr, *sound, L_Vector(30.0f, 10.0f, 0.0f));
	periods(10);
	ASSERT_TRUE(L_SoundEmitterManager::IsEmitterPlaying(sound->GetEmitter()));

	// Each change stops the sound, whose instance fades out on the points it had, and starts it
	// again on the new path; the fading instances outlive the item's arrays.
	SoundNode& last = sound->GetNodes().back();
	last.position = L_Vector(30.0f, 40.0f, 0.0f); // where a drag left it
	// The move and the delete below live on the stack because they are run directly and never
	// handed to the history. The node already stands at y 40, so that is the position this action
	// applies.
	CMoveSoundNodeAction move(&Document(), nullptr, *sound, last, L_Vector(30.0f, 10.0f, 0.0f));
	ASSERT_TRUE(move.Do());
	periods(3);
	// Removes the middle node, which leaves those at (10, 10) and (30, 40). The emitter's path
	// must then have two points, the second at y 40.
	CDeleteSoundNodeAction erase(&Document(), nullptr, *sound, sound->GetNodes()[1].position);
	ASSERT_TRUE(erase.Do());
	periods(40);
	ASSERT_EQ(sound->GetNodeCount(), 2u);
	EXPECT_TRUE(sound->IsPlaying());
	const L_SoundEmitter* emitter = L_SoundEmitterManager::FindEmitter(sound->GetEmitter());
	ASSERT_NE(emitter, nullptr);
	EXPECT_EQ(emitter->pathPoints.size(), 2u);
	EXPECT_EQ(emitter->pathPoints[1].y, 40.0f);

	// The sounds are deleted while the sound system still runs, and a few more rounds follow
	// before it is shut down.
	Sounds().DeleteAllItems();
	periods(3);
	// Shut down in the reverse order of the Init calls, and before the local archive, clock and
	// mixer that were passed in by address go out of scope.
	L_SoundEmitterManager::Kill();
	L_SoundInstanceManager::Kill();
	L_SoundVoicePool::Kill();
	L_SoundDevice::Kill();
}
