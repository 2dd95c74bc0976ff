/*
 * Drives SoundPanelModel without a window over the fixture's document and checks what each panel
 * action leaves in the sound list, the placed sounds and the settings. Each test builds its own
 * model and calls InitialUpdate before reading it. The model gets no UpdateHints, so where its
 * lists must follow a change in the document the test passes the hint code to OnUpdate itself. The
 * last test swaps the program-wide sound event table and puts the sample's back.
 */
#include "CSoundDatabase.h"
#include "SoundFixture.h"
#include "SoundPanelModel.h"
#include "UpdateHints.h"
#include "TableDatabase.h"
#include "ViewCamera.h"

#include <filesystem>
#include <unistd.h>

class SoundPanelTest : public SoundDocumentTest
{
protected:
	void SetUp() override
	{
		SoundDocumentTest::SetUp();
		LoadIcons();
	}
};

TEST_F(SoundPanelTest, ListsThePlaceableEventsAndChoosesTheFirst)
{
	SoundPanelModel panel(&Document(), nullptr);
	panel.InitialUpdate();
	ASSERT_EQ(panel.GetAvailable().size(), 4u) << "every placeable row of the sample content";
	EXPECT_EQ(Narrow(panel.GetAvailable()[0].name), "Wind");
	EXPECT_EQ(Narrow(panel.GetAvailable()[3].name), "Ambience");
	EXPECT_EQ(panel.GetAvailable()[1].data, 1);
	EXPECT_EQ(Sounds().GetCurrentEvent(), 0);
	// ChooseEvent takes a position in the available list, not an event number; for "Birds" both
	// happen to be 1.
	panel.ChooseEvent(1);
	EXPECT_EQ(Sounds().GetCurrentEvent(), 1);
	// The four entries have positions 0 to 3, so 7 is past the end.
	panel.ChooseEvent(7);
	EXPECT_EQ(Sounds().GetCurrentEvent(), 1) << "no such entry: the choice stays";
	EXPECT_FALSE(panel.AreSlidersEnabled());

	// The sound system is not running here: Play starts nothing and the button stays "Play".
	panel.PlayOrStop();
	EXPECT_FALSE(panel.IsPreviewing());
	EXPECT_STREQ(panel.GetPlayCaption(), "Play");
	// With -1, no current event at all, Play likewise starts nothing.
	Sounds().SetCurrentEvent(-1);
	panel.PlayOrStop();
	EXPECT_FALSE(panel.IsPreviewing());
}

TEST_F(SoundPanelTest, SlidersEditTheOneSelectedSoundAndKeepTheRangesInOrder)
{
	SoundPanelModel panel(&Document(), nullptr);
	panel.InitialUpdate();
	CSoundItem* first = Place(10, 10);
	CSoundItem* second = Place(30, 10);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	// Place changes only the document; this hint makes the model list the two sounds.
	panel.OnUpdate(HintSoundPlaced);
	ASSERT_EQ(panel.GetUsed().size(), 2u);
	// Both sounds play event 0, "Wind", so the second one's name carries a number to tell them
	// apart.
	EXPECT_EQ(Narrow(panel.GetUsed()[1].name), "Wind 1");

	panel.SelectUsed({first->GetId()});
	ASSERT_TRUE(panel.AreSlidersEnabled());
	// A newly placed sound has ranges 20 and 40 and volume 0.8, which the slider shows as 80.
	EXPECT_EQ(panel.GetMinimumSlider(), 20);
	EXPECT_EQ(panel.GetMaximumSlider(), 40);
	EXPECT_EQ(panel.GetVolumeSlider(), 80);
	// Cleared so that only the slider moves can satisfy the IsModified check below.
	Document().SetModifiedFlag(false);

	// Each case starts from the ranges the one before it left, so their order matters: from 20 and
	// 40, a minimum of 45 gives 45 and 45, a maximum of 30 gives 30 and 30, a maximum of 60 gives
	// 30 and 60, and a minimum of 5 stops at 10 with the maximum still 60.
	struct Case
	{
		bool minimumSlider;
		int32_t position, minimum, maximum;
	};
	const Case cases[] = {
		{true, 45, 45, 45}, // the maximum follows a minimum above it
		{false, 30, 30, 30}, // the minimum follows a maximum below it
		{false, 60, 30, 60},
		{true, 5, 10, 60}, // clamped to the slider's range
	};
	for (const Case& c : cases)
	{
		if (c.minimumSlider)
			panel.MoveMinimumSlider(c.position);
		else
			panel.MoveMaximumSlider(c.position);
		EXPECT_EQ(first->GetMinimumRange(), float(c.minimum)) << c.position;
		EXPECT_EQ(first->GetMaximumRange(), float(c.maximum)) << c.position;
		EXPECT_EQ(panel.GetMinimumSlider(), c.minimum);
		EXPECT_EQ(panel.GetMaximumSlider(), c.maximum);
	}
	// The slider counts in hundredths, so 25 is stored as 0.25.
	panel.MoveVolumeSlider(25);
	EXPECT_FLOAT_EQ(first->GetVolume(), 0.25f);
	EXPECT_TRUE(Document().IsModified()) << "outside the history, still a change to save";
	EXPECT_FLOAT_EQ(second->GetVolume(), 0.8f);

	panel.SelectUsed({first->GetId(), second->GetId()});
	EXPECT_FALSE(panel.AreSlidersEnabled()) << "two selected sounds";
	// Moved while two sounds are selected; the 80 read from the second sound at the end shows that
	// it kept its volume.
	panel.MoveVolumeSlider(90);

	// A selection made in the view reaches the list through its hint.
	Sounds().DeselectAll();
	Sounds().SelectSoundById(second->GetId());
	panel.OnUpdate(HintSoundSelection);
	EXPECT_EQ(panel.GetUsedSelection(), std::vector<uint32_t>{second->GetId()});
	EXPECT_TRUE(panel.AreSlidersEnabled());
	EXPECT_EQ(panel.GetVolumeSlider(), 80);
}

TEST_F(SoundPanelTest, MutingIsKeptInTheSettingsAndMarksTheDocument)
{
	SoundPanelModel panel(&Document(), nullptr);
	panel.InitialUpdate();
	// Cleared so that the flag checked below comes from muting alone.
	Document().SetModifiedFlag(false);
	panel.SetMuted(true);
	EXPECT_TRUE(panel.IsMuted());
	EXPECT_EQ(Document().GetSettings().soundsMuted, 1);
	EXPECT_TRUE(Document().IsModified());
	panel.SetMuted(false);
	EXPECT_FALSE(panel.IsMuted());
}

TEST_F(SoundPanelTest, ADoubleClickPutsTheCameraOnTheFirstNodeKeepingItsOffset)
{
	SoundPanelModel panel(&Document(), nullptr);
	panel.InitialUpdate();
	CSoundItem* sound = Place(10, 20);
	ASSERT_NE(sound, nullptr);
	// The second node shows that the camera goes to the first node and not to the middle of the
	// path, which would be at x = 25.
	RecordPlaceSoundNode(Document(), nullptr, *sound, L_Vector(40.0f, 20.0f, 0.0f));
	UpdateHints hints;
	ViewCamera camera(hints);
	// The camera stands at an offset of (0, -30, 25) from its target; carried over to the node at
	// (10, 20) that gives (10, -10, ground + 25).
	camera.Place(L_Vector(0.0f, -30.0f, 25.0f), L_Vector(0.0f, 0.0f, 0.0f));

	ASSERT_TRUE(panel.LookAtSound(sound->GetId(), camera));
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	const float ground = terrain.GetHeightAt(10.0f, 20.0f);
	EXPECT_EQ(camera.Get().target, L_Vector(10.0f, 20.0f, ground)) << "the first node, on the ground";
	EXPECT_EQ(camera.Get().position, L_Vector(10.0f, -10.0f, ground + 25.0f)) << "direction and distance kept";
	EXPECT_FALSE(panel.LookAtSound(sound->GetId() + 100, camera));
}

TEST_F(SoundPanelTest, WithoutAPlaceableRowTheListIsEmptyAndPlayDoesNothing)
{
	// A "SoundEvents" table whose only row is not placeable, read in place of the sample's.
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("SoundPanelTest." + std::to_string(getpid()));
	// The process id in the folder's name keeps test processes that run at the same time apart.
	std::filesystem::create_directories(folder);
	rdbgen::RdbDatabase description;
	std::string error;
	ASSERT_TRUE(rdbgen::ParseDatabaseJson("{\"tables\": [" +
			Table("SoundEvents", {"Name:string", "EditorPlaceable:string"},
				{R"({"id": 0, "name": "EV_WIND", "values": {"Name": "Wind", "EditorPlaceable": "0"}})"}) +
			"]}",
		rdbgen::NewestTableVersion, description, error))
		<< error;
	const std::string index = (folder / "Tovara.rdx").string();
	ASSERT_TRUE(rdbgen::WriteDatabase(description, index, error)) << error;
	L_ResourceDatabase database;
	ASSERT_TRUE(database.Load(L_String(index.c_str())));
	// The event table outlives this test, so the destructor reads the sample's rows back, even
	// when a failed ASSERT leaves the test early. Being declared after the database, this object
	// is destroyed before it.
	struct SampleEventsAgain
	{
		~SampleEventsAgain() { CSoundDatabase::ReadSoundEvents(GetResourceDatabase()); }
	} restore;
	ASSERT_TRUE(CSoundDatabase::ReadSoundEvents(database));

	SoundPanelModel panel(&Document(), nullptr);
	panel.InitialUpdate();
	EXPECT_TRUE(panel.GetAvailable().empty());
	// With nothing to choose, the position and the current event are both -1, and PlayOrStop has
	// to cope with that.
	EXPECT_EQ(panel.GetChosenPosition(), -1);
	EXPECT_EQ(Sounds().GetCurrentEvent(), -1);
	panel.PlayOrStop();
	EXPECT_FALSE(panel.IsPreviewing());
	EXPECT_STREQ(panel.GetPlayCaption(), "Play");
	database.Clear();
	std::filesystem::remove_all(folder);
}
