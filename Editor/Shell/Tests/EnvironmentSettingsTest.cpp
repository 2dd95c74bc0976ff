// The Environment Settings dialog's rules over a document on the sample content: the humidity
// and wind trackbars keep minimum < maximum around the initial value, the grass edits clamp,
// "Default" restores the fog, the lists come from the database (sorted ones store their own
// entry's id), the wind direction reads back with its sign, a dragged grass trackbar reaches
// the grass field at most once per tick, and every change marks the document modified.
#include "EnvironmentSettingsDialog.h"
#include "DocumentObserver.h"
#include "Environment.h"
#include "RdbJson.h"
#include "RdbWriter.h"
#include "ShellTestSupport.h"

#include <functional>
#include <string>

namespace
{
using Dialog = EnvironmentSettingsDialog;

// Moves the dialog's controls by direct calls and checks what each move leaves in the dialog, the
// World, the document and the grass settings of Environment. A test usually writes starting values
// into the World, calls OpenDialog, which opens a new dialog on them and clears the modified flag,
// and then makes its change. Tests of the lists first call UseDatabase, which joins the JSON of
// Row and Table, writes it out as a database and loads it; this has to come before the dialog
// opens.
std::string Narrow(const L_String& text)
{
	return text.GetNarrow();
}

// Counts view invalidations and minimap refreshes, the two notifications a test here looks at, and
// ignores the others. The counts are not reset within a test.
class RecordingObserver : public DocumentObserver
{
public:
	void TitleChanged(const L_String&) override {}
	void UpdateViews(ViewHint, uint32_t) override {}
	void RefillHistory() override {}
	void RepaintHistory() override {}
	void InvalidateView() override { ++invalidations; }
	void CentreViewOnMap() override {}
	void RefreshMinimap() override { ++minimaps; }
	void RefreshBrushWindow() override {}

	int invalidations = 0;
	int minimaps = 0;
};

// The values go in as raw JSON and nothing is escaped, so the caller writes the quotes: Row(4,
// "RAIN", "\"Name\": \"Rain\"") gives {"id": 4, "name": "RAIN", "values": {"Name": "Rain"}}.
std::string Row(uint32_t id, const std::string& name, const std::string& values)
{
	return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name + "\", \"values\": {" + values + "}}";
}

// The columns and rows are raw JSON too, and the type doubles as the label. The rows keep the
// order they are given in, which the precipitation test relies on.
std::string Table(const std::string& type, const std::string& columns, const std::vector<std::string>& rows)
{
	std::string text = "{\"type\": \"" + type + "\", \"label\": \"" + type + "\", \"columns\": [" + columns + "], \"rows\": [";
	for (size_t n = 0; n < rows.size(); ++n)
		text += (n ? ", " : "") + rows[n];
	return text + "]}";
}

class EnvironmentSettingsTest : public ShellDocumentTest
{
protected:
	void SetUp() override
	{
		ShellDocumentTest::SetUp();
		// Without a loaded world the weather controls leave the World alone, so the tests need
		// this flag set; the one about that case clears it again.
		Document().SetWorldLoaded(true);
		Document().SetObserver(&m_observer);
		m_hints.SetView(&m_hintRecorder);
	}
	void TearDown() override
	{
		// The observer is a member of this class and is destroyed before the base class's
		// document, which must not keep a pointer to it.
		Document().SetObserver(nullptr);
		std::error_code ignored;
		// With the error code passed in, a failed removal is not thrown. The path is still empty
		// in tests that never called UseDatabase.
		std::filesystem::remove_all(m_databaseFolder, ignored);
		ShellDocumentTest::TearDown();
	}

	// Opens the dialog on a world that is not modified yet.
	Dialog& OpenDialog()
	{
		// The assignment destroys the dialog of an earlier call, so a reference returned by that
		// call must not be used after this one.
		m_dialog = std::make_unique<Dialog>(&Document(), m_hints);
		EXPECT_TRUE(m_dialog->Open());
		// Cleared after Open, so a flag found set later comes from what the test did with the
		// dialog.
		Document().SetModifiedFlag(false);
		return *m_dialog;
	}

	// Replaces the database by one of the given tables and reads the document's sky and grass
	// tables from it again.
	void UseDatabase(const std::vector<std::string>& tables)
	{
		std::string json = "{\"tables\": [";
		for (size_t n = 0; n < tables.size(); ++n)
			json += (n ? ", " : "") + tables[n];
		json += "]}";
		rdbgen::RdbDatabase database;
		std::string error;
		// The ASSERT macros return without a value, which is why this helper returns void.
		ASSERT_TRUE(rdbgen::ParseDatabaseJson(json, rdbgen::NewestTableVersion, database, error)) << error;
		// The process id keeps test processes that run at the same time out of each other's
		// folder.
		m_databaseFolder = std::filesystem::temp_directory_path() / ("EnvironmentSettingsTest." + std::to_string(getpid()));
		std::filesystem::create_directories(m_databaseFolder);
		const std::string index = (m_databaseFolder / "Tovara.rdx").string();
		ASSERT_TRUE(rdbgen::WriteDatabase(database, index, error)) << error;
		ASSERT_TRUE(GetResourceDatabase().Load(L_String(index.c_str())));
		CDocumentTables& documentTables = Document().GetTables();
		// Read only after the load above, since the document keeps tables of its own that would
		// still hold the earlier rows.
		ASSERT_TRUE(documentTables.ReadGrassUVTable());
		ASSERT_TRUE(documentTables.ReadSkyBoxTable());
		ASSERT_TRUE(documentTables.ReadSkyDomeTable());
	}

	World& TheWorld() { return Document().GetWorld(); }

	RecordingObserver m_observer;
	HintRecorder m_hintRecorder;
	UpdateHints m_hints;
	std::unique_ptr<Dialog> m_dialog;
	std::filesystem::path m_databaseFolder;
};

// Two grass animations and two skies of each kind whose names sort against their ids.
const std::vector<std::string> SortedTables = {
	Table("GrassUVAs", "{\"name\": \"UVA\", \"kind\": \"integer\"}, {\"name\": \"Name\", \"kind\": \"string\"}",
		{Row(3, "GRASS_TALL", "\"UVA\": 501, \"Name\": \"Tall\""), Row(7, "GRASS_AUTUMN", "\"UVA\": 889, \"Name\": \"autumn\"")}),
	Table("SkyBoxes", "{\"name\": \"Name\", \"kind\": \"string\"}, {\"name\": \"FrontTexture\", \"kind\": \"integer\"}",
		{Row(1, "BOX_NOON", "\"Name\": \"Noon\", \"FrontTexture\": 877"), Row(5, "BOX_DUSK", "\"Name\": \"Dusk\", \"FrontTexture\": 878")}),
	Table("SkyDomes", "{\"name\": \"Name\", \"kind\": \"string\"}, {\"name\": \"BaseTexture\", \"kind\": \"integer\"}",
		{Row(2, "DOME_STORM", "\"Name\": \"Storm\", \"BaseTexture\": 881"), Row(4, "DOME_CLEAR", "\"Name\": \"Clear\", \"BaseTexture\": 881")}),
	Table("Precipitation", "{\"name\": \"Name\", \"kind\": \"string\"}",
		{Row(4, "RAIN", "\"Name\": \"Rain\""), Row(2, "SNOW", "\"Name\": \"Snow\"")}),
};
}

// Each case is run for humidity and again for wind. A minimum or maximum moved past the initial
// value stops at it, while a moved initial value takes the limit it passes along with it.
TEST_F(EnvironmentSettingsTest, HumidityAndWindKeepTheirMinimumBelowTheirMaximumAroundTheInitialValue)
{
	struct Case
	{
		const char* what;
		int32_t minimum, initial, maximum; // set on the world before opening
		Dialog::Trackbar moved;
		int32_t position;
		int32_t expectMinimum, expectInitial, expectMaximum;
	};
	// With all three at 50, moving the minimum to 50 pushes the maximum to 51, since the two may
	// not be equal. In the last case the same step takes the maximum from 99 to 100, the end of
	// the range.
	const Case cases[] = {
		{"all at 50", 50, 50, 50, Dialog::MinHumidity, 50, 50, 50, 51},
		{"initial below the minimum drags it", 30, 50, 80, Dialog::InitialHumidity, 20, 20, 20, 80},
		{"minimum above the initial goes back to it", 30, 50, 80, Dialog::MinHumidity, 60, 50, 50, 80},
		{"maximum below the initial goes back to it", 30, 50, 80, Dialog::MaxHumidity, 40, 30, 50, 50},
		{"initial above the maximum drags it", 30, 50, 80, Dialog::InitialHumidity, 90, 30, 90, 90},
		{"minimum 99 leaves the maximum at 100", 10, 99, 99, Dialog::MinHumidity, 99, 99, 99, 100},
	};
	for (const bool wind : {false, true})
		for (const Case& c : cases)
		{
			World& world = TheWorld();
			// Humidity and wind get the same numbers, so the checks differ only in which set of
			// three they read.
			world.MinHumidity = world.MinWindSpeed = float(c.minimum);
			world.MaxHumidity = world.MaxWindSpeed = float(c.maximum);
			world.InitialHumidity = world.InitialWindSpeed = float(c.initial);
			Dialog& dialog = OpenDialog();
			// This holds only while the wind trackbars follow one another in the enum in the same
			// order as the humidity ones.
			const int32_t shift = wind ? Dialog::MinWindSpeed - Dialog::MinHumidity : 0;
			dialog.MoveTrackbar(Dialog::Trackbar(c.moved + shift), c.position, false);
			const std::string label = std::string(c.what) + (wind ? " (wind)" : " (humidity)");
			EXPECT_EQ(dialog.GetPosition(Dialog::Trackbar(Dialog::MinHumidity + shift)), c.expectMinimum) << label;
			EXPECT_EQ(dialog.GetPosition(Dialog::Trackbar(Dialog::InitialHumidity + shift)), c.expectInitial) << label;
			EXPECT_EQ(dialog.GetPosition(Dialog::Trackbar(Dialog::MaxHumidity + shift)), c.expectMaximum) << label;
			EXPECT_EQ(wind ? world.MinWindSpeed : world.MinHumidity, float(c.expectMinimum)) << label;
			EXPECT_EQ(wind ? world.InitialWindSpeed : world.InitialHumidity, float(c.expectInitial)) << label;
			EXPECT_EQ(wind ? world.MaxWindSpeed : world.MaxHumidity, float(c.expectMaximum)) << label;
			// The initial value also goes to the sky dome, as cloud coverage for humidity and as
			// wind strength for wind.
			EXPECT_EQ(wind ? Document().GetSkyDome().windStrength : Document().GetSkyDome().cloudCoverage, float(c.expectInitial)) << label;
		}
}

TEST_F(EnvironmentSettingsTest, WithoutAWorldTheWeatherControlsLeaveTheWorldAlone)
{
	Document().SetWorldLoaded(false);
	const float directionX = TheWorld().WindDirection.x;
	Dialog& dialog = OpenDialog();
	dialog.MoveTrackbar(Dialog::InitialWindSpeed, 80, false);
	// Unlike the trackbar, the direction has no known starting number here, so it is compared with
	// the value read before the dialog opened.
	dialog.TurnDirection(90);
	EXPECT_EQ(TheWorld().InitialWindSpeed, 50.0f);
	EXPECT_EQ(TheWorld().WindDirection.x, directionX);
	EXPECT_TRUE(m_hintRecorder.hints.empty());

	// With no document to work on, Open reports failure.
	Dialog none(nullptr, m_hints);
	EXPECT_FALSE(none.Open());
}

TEST_F(EnvironmentSettingsTest, GrassEditsAreClampedAndShownAsTheTrackbarTakesThem)
{
	struct Case
	{
		Dialog::Trackbar trackbar;
		const char* typed;
		int32_t position;
		const char* shown;
		float stored;
	};
	// Springiness, resistance, response and height are stored as position / 100, density as the
	// position itself. Typed 300 is held to 200 and stored as 2.0. Height 1.234 becomes position
	// 123 and is stored as 1.23, while the edit still shows 1.23400; text that is not a number
	// ends at the minimum, 50.
	const Case cases[] = {
		{Dialog::GrassSpringiness, "300", 200, "200", 2.0f},
		{Dialog::GrassMotionResistance, "75", 75, "75", 0.75f},
		{Dialog::GrassWindResponse, "10", 50, "50", 0.5f},
		{Dialog::GrassDensity, "1", 2, "2", 2.0f},
		{Dialog::GrassDensity, "12", 8, "8", 8.0f},
		{Dialog::GrassHeight, "0.25", 50, "0.50000", 0.5f},
		{Dialog::GrassHeight, "1.234", 123, "1.23400", 1.23f},
		{Dialog::GrassHeight, "nan", 50, "0.50000", 0.5f},
	};
	for (const Case& c : cases)
	{
		Dialog& dialog = OpenDialog();
		dialog.LeaveGrassEdit(c.trackbar, L_String(c.typed));
		EXPECT_EQ(dialog.GetPosition(c.trackbar), c.position) << c.typed;
		EXPECT_EQ(Narrow(dialog.GetGrassEditText(c.trackbar)), c.shown) << c.typed;
		const World& world = TheWorld();
		const float stored = c.trackbar == Dialog::GrassDensity ? float(world.GrassDensity)
			: c.trackbar == Dialog::GrassSpringiness            ? world.GrassSpringiness
			: c.trackbar == Dialog::GrassMotionResistance       ? world.GrassMotionResistance
			: c.trackbar == Dialog::GrassWindResponse           ? world.GrassWindResponse
																: world.GrassHeight;
		EXPECT_FLOAT_EQ(stored, c.stored) << c.typed;
		// What the grass field took is the world's block.
		EXPECT_FLOAT_EQ(Environment::GetSettings().height, world.GrassHeight) << c.typed;
		EXPECT_EQ(Environment::GetSettings().density, world.GrassDensity) << c.typed;
		// The count belongs to the dialog opened for this case: leaving the edit applies the grass
		// once, with no Tick needed, and opening does not add to it.
		EXPECT_EQ(dialog.GetGrassApplyCount(), 1u) << c.typed;
	}
}

TEST_F(EnvironmentSettingsTest, DefaultRestoresTheFogAndTheAlphaIsHeldToZeroToOne)
{
	Dialog& dialog = OpenDialog();
	dialog.SetFogOfWarColor(L_Color(0xFF102030u));
	// The trackbar runs against the alpha: position 10 gives 1 - 10 / 100 = 0.9, and the default
	// alpha of 0.3 puts it at 70 below.
	dialog.MoveTrackbar(Dialog::FogOfWarAlpha, 10, false);
	EXPECT_FLOAT_EQ(TheWorld().FogOfWarAlpha, 0.9f);
	dialog.RestoreFogOfWarDefault();
	EXPECT_EQ(TheWorld().FogOfWarColor.value, 0xFF232830u);
	EXPECT_EQ(Document().GetFogOfWarColor().value, 0xFF232830u); // what the save writes back
	EXPECT_EQ(dialog.GetFogOfWarColor().value, 0xFF232830u);
	EXPECT_FLOAT_EQ(TheWorld().FogOfWarAlpha, 0.3f);
	EXPECT_EQ(dialog.GetPosition(Dialog::FogOfWarAlpha), 70);

	const float alphas[][2] = {{-0.5f, 0.0f}, {0.4f, 0.4f}, {1.5f, 1.0f}};
	for (const auto& alpha : alphas)
	{
		TheWorld().SetFogOfWarAlpha(alpha[0]);
		EXPECT_EQ(TheWorld().FogOfWarAlpha, alpha[1]) << alpha[0];
	}
	// A world whose alpha is out of range opens with the trackbar at its end.
	TheWorld().FogOfWarAlpha = -2.0f;
	// The field was written directly because SetFogOfWarAlpha would have clamped it. The dialog
	// takes -2 as 0, which is position 100.
	EXPECT_EQ(OpenDialog().GetPosition(Dialog::FogOfWarAlpha), 100);
}

TEST_F(EnvironmentSettingsTest, TheWindDirectionReadsBackWithItsSign)
{
	// The angles past 180 are the ones that need the sign of x: 270 gives x = -1, y = 0, and an
	// angle taken from y alone would read back as 90.
	for (const int32_t degrees : {0, 45, 90, 180, 270, 315})
	{
		OpenDialog().TurnDirection(degrees);
		const L_Vector& direction = TheWorld().WindDirection;
		EXPECT_EQ(direction.x, TheWorld().CurrentWindDirection.x) << degrees;
		EXPECT_NEAR(direction.x, std::sin(double(degrees) * 3.14159265358979 / 180.0), 0.01) << degrees;
		EXPECT_NEAR(direction.y, std::cos(double(degrees) * 3.14159265358979 / 180.0), 0.01) << degrees;
		EXPECT_EQ(direction.w, 1.0f) << degrees;
		// A newly opened dialog has only the world's vector to work from, so this checks the
		// conversion back to degrees and not a remembered position.
		EXPECT_EQ(OpenDialog().GetDirection(), degrees) << degrees;
	}
	EXPECT_TRUE(m_hintRecorder.Got(Dialog::WindHintCode));
	EXPECT_EQ(m_hintRecorder.hints.back(), (RecordedHint{Dialog::WindHintFamily, Dialog::WindHintCode}));

	// The variance folds at 180 and takes the current direction back to the base one.
	TheWorld().CurrentWindDirection = L_Vector(1.0f, 0.0f, 0.0f);
	Dialog& dialog = OpenDialog();
	// 300 lies past 180 and folds to 360 - 300 = 60.
	dialog.TurnVariance(300);
	EXPECT_EQ(dialog.GetVariance(), 60);
	EXPECT_EQ(TheWorld().WindVariance, 60.0f);
	EXPECT_EQ(TheWorld().CurrentWindDirection.x, TheWorld().WindDirection.x);
}

TEST_F(EnvironmentSettingsTest, TableListsEndWithTheInvalidEntryAndAMissingTableGivesNone)
{
	UseDatabase(SortedTables);
	TheWorld().PrecipitationType = 2;
	// SortedTables has no table of wind types, so this list stays empty with selection -1, and
	// opening must leave the stored 0 as it is.
	TheWorld().WindType = 0;
	Dialog& dialog = OpenDialog();
	const Dialog::List& precipitation = dialog.GetPrecipitationList();
	ASSERT_EQ(precipitation.items.size(), 3u);
	EXPECT_EQ(Narrow(precipitation.items[0].text), "RAIN"); // table order, not sorted
	EXPECT_EQ(precipitation.items[1].data, 2);
	EXPECT_EQ(Narrow(precipitation.items[2].text), "PRECIPITATIONINVALID");
	EXPECT_EQ(precipitation.items[2].data, -1);
	// The rows have the ids 4 and 2, so the stored 2 is found at index 1.
	EXPECT_EQ(precipitation.selection, 1);
	EXPECT_TRUE(dialog.GetWindTypeList().items.empty());
	EXPECT_EQ(dialog.GetWindTypeList().selection, -1);
	EXPECT_EQ(TheWorld().WindType, 0u);

	dialog.SelectPrecipitation(0);
	EXPECT_EQ(TheWorld().PrecipitationType, 4u);
	dialog.SelectPrecipitation(2);
	// The invalid entry's -1 becomes 0xFFFFFFFF in the world's unsigned field.
	EXPECT_EQ(TheWorld().PrecipitationType, 0xFFFFFFFFu);

	// A value the table lacks selects the invalid entry, which the world then holds.
	TheWorld().PrecipitationType = 9;
	EXPECT_EQ(OpenDialog().GetPrecipitationList().selection, 2);
	EXPECT_EQ(TheWorld().PrecipitationType, 0xFFFFFFFFu);
}

TEST_F(EnvironmentSettingsTest, SortedListsStoreTheirOwnEntrysIdAndAMissingAnimationFallsBack)
{
	UseDatabase(SortedTables);
	// The world holds the row's UVA value here, not its id: 501 belongs to "Tall", row 3.
	TheWorld().GrassUvAnimation = 501;
	Dialog& dialog = OpenDialog();
	const Dialog::List& grass = dialog.GetGrassAnimationList();
	ASSERT_EQ(grass.items.size(), 2u);
	EXPECT_EQ(Narrow(grass.items[0].text), "autumn"); // letters compared without case
	// Compared with case, "Tall" would come before "autumn" and the selection would be 0.
	EXPECT_EQ(grass.selection, 1);
	dialog.SelectGrassAnimation(0);
	EXPECT_EQ(TheWorld().GrassUvAnimation, 889u);
	EXPECT_EQ(Environment::GetSettings().uvAnimation, 889);
	dialog.SelectGrassAnimation(1);
	EXPECT_EQ(TheWorld().GrassUvAnimation, 501u);

	TheWorld().GrassUvAnimation = 4242;
	Dialog& reopened = OpenDialog();
	// No row has 4242, so the first entry in sorted order is taken and its value, 889, is written
	// to the world by opening alone. This list has no invalid entry to fall back on.
	EXPECT_EQ(reopened.GetGrassAnimationList().selection, 0);
	EXPECT_EQ(TheWorld().GrassUvAnimation, 889u);
}

TEST_F(EnvironmentSettingsTest, SwitchingSkyKindsSelectsTheFirstEntryOfTheSortedList)
{
	UseDatabase(SortedTables);
	// The sky index is a row id, and its meaning depends on this switch: 1 is "Noon" among the
	// boxes, while the domes have the ids 2 and 4.
	TheWorld().UseSkyBox = 1;
	TheWorld().SkyIndex = 1;
	Dialog& dialog = OpenDialog();
	ASSERT_EQ(dialog.GetSkyList().items.size(), 2u);
	EXPECT_EQ(Narrow(dialog.GetSkyList().items[0].text), "Dusk");
	EXPECT_EQ(dialog.GetSkyList().selection, 1); // Noon, the world's row 1
	EXPECT_FALSE(dialog.AreWrapEditsEnabled());

	dialog.UseSkyBox(false);
	EXPECT_EQ(TheWorld().UseSkyBox, 0);
	EXPECT_TRUE(Document().IsSkyDomeInUse());
	EXPECT_TRUE(dialog.AreWrapEditsEnabled());
	EXPECT_EQ(dialog.GetSkyList().selection, 0);
	// The domes sort as "Clear" (4), "Storm" (2), so the first entry stores 4 and index 1 stores 2
	// below. Storing the list index or the table's row order would give other numbers.
	EXPECT_EQ(TheWorld().SkyIndex, 4); // "Clear"
	dialog.SelectSky(1);
	EXPECT_EQ(TheWorld().SkyIndex, 2);
	dialog.UseSkyBox(true);
	EXPECT_FALSE(Document().IsSkyDomeInUse());
	EXPECT_EQ(TheWorld().SkyIndex, 5); // "Dusk"

	dialog.LeaveWrapEdit(1, L_String("2.5x"));
	// The number is read up to the first character that does not fit, and the edit is rewritten
	// with five decimals.
	EXPECT_EQ(Narrow(dialog.GetWrapText(1)), "2.50000");
	EXPECT_EQ(TheWorld().SkyWrapV, 2.5f);

	dialog.SetSkyColor(L_Color(0xFF405060u));
	EXPECT_EQ(TheWorld().SkyColor.value, 0xFF405060u);
	// The counters have run since the start of the test, so the sky switches and the wrap edit
	// above caused no refresh; the colour alone did.
	EXPECT_EQ(m_observer.minimaps, 1);
	EXPECT_EQ(m_observer.invalidations, 1);
}

TEST_F(EnvironmentSettingsTest, ADraggedGrassTrackbarReachesTheGrassAtMostOncePerTick)
{
	Dialog& dialog = OpenDialog();
	// Nine moves here and one of the height below make ten changes, none of which reaches the
	// grass before the tick. The last argument, true, marks a thumb still being dragged.
	for (int32_t position = 60; position <= 140; position += 10)
		dialog.MoveTrackbar(Dialog::GrassSpringiness, position, true);
	dialog.MoveTrackbar(Dialog::GrassHeight, 150, true);
	EXPECT_EQ(dialog.GetGrassApplyCount(), 0u);
	EXPECT_TRUE(dialog.IsGrassApplyWaiting());
	dialog.Tick();
	// Nothing is waiting by the second tick, so the count stays at one. That single apply carries
	// the last position of both trackbars, 140 as 1.4 and 150 as 1.5.
	dialog.Tick();
	EXPECT_EQ(dialog.GetGrassApplyCount(), 1u);
	EXPECT_FLOAT_EQ(Environment::GetSettings().springiness, 1.4f);
	EXPECT_FLOAT_EQ(Environment::GetSettings().height, 1.5f);

	// A drag the dialog closes on still reaches the grass once.
	dialog.MoveTrackbar(Dialog::GrassDensity, 7, true);
	// No Tick follows the drag, so Close itself has to pass the waiting density on.
	dialog.Close();
	EXPECT_EQ(dialog.GetGrassApplyCount(), 2u);
	EXPECT_EQ(Environment::GetSettings().density, 7u);
	// The thumb let go, or a key, applies at once.
	dialog.MoveTrackbar(Dialog::GrassDensity, 3, false);
	EXPECT_EQ(dialog.GetGrassApplyCount(), 3u);
	EXPECT_FALSE(dialog.IsGrassApplyWaiting());
}

TEST_F(EnvironmentSettingsTest, EveryChangeMarksTheDocumentModified)
{
	UseDatabase(SortedTables);
	// The rows run in order on the same world, so each starts from what the earlier ones left:
	// "sky entry" picks from the domes because "sky kind" has just switched to them. "wind speed"
	// is still being dragged and has to set the flag all the same.
	const std::pair<const char*, std::function<void(Dialog&)>> changes[] = {
		{"humidity", [](Dialog& d)
			{ d.MoveTrackbar(Dialog::InitialHumidity, 40, false); }},
		{"wind speed", [](Dialog& d)
			{ d.MoveTrackbar(Dialog::MaxWindSpeed, 90, true); }},
		{"direction", [](Dialog& d)
			{ d.TurnDirection(30); }},
		{"variance", [](Dialog& d)
			{ d.TurnVariance(30); }},
		{"precipitation", [](Dialog& d)
			{ d.SelectPrecipitation(0); }},
		{"clouds", [](Dialog& d)
			{ d.DisableClouds(true); }},
		{"sky kind", [](Dialog& d)
			{ d.UseSkyBox(false); }},
		{"sky entry", [](Dialog& d)
			{ d.SelectSky(1); }},
		{"wrap", [](Dialog& d)
			{ d.LeaveWrapEdit(0, L_String("3")); }},
		{"sky colour", [](Dialog& d)
			{ d.SetSkyColor(L_Color(0xFF000000u)); }},
		{"fog colour", [](Dialog& d)
			{ d.SetFogOfWarColor(L_Color(0xFF000000u)); }},
		{"fog default", [](Dialog& d)
			{ d.RestoreFogOfWarDefault(); }},
		{"fog alpha", [](Dialog& d)
			{ d.MoveTrackbar(Dialog::FogOfWarAlpha, 20, false); }},
		{"use grass", [](Dialog& d)
			{ d.UseGrass(false); }},
		{"grass tint", [](Dialog& d)
			{ d.SetGrassTint(L_Color(0xFF000000u)); }},
		{"grass animation", [](Dialog& d)
			{ d.SelectGrassAnimation(1); }},
		{"grass trackbar", [](Dialog& d)
			{ d.MoveTrackbar(Dialog::GrassObjectResponse, 120, false); }},
		{"grass edit", [](Dialog& d)
			{ d.LeaveGrassEdit(Dialog::GrassDensity, L_String("5")); }},
	};
	for (const auto& [what, change] : changes)
	{
		// Opening clears the flag again, so one row's change can't pass for the next one's.
		Dialog& dialog = OpenDialog();
		EXPECT_FALSE(Document().IsModified()) << what;
		change(dialog);
		EXPECT_TRUE(Document().IsModified()) << what;
	}
	// Opening alone changes nothing.
	OpenDialog();
	// OpenDialog clears the flag after its own Open and would hide a change made there, so the
	// dialog is opened once more without the clearing.
	m_dialog->Open();
	EXPECT_FALSE(Document().IsModified());
}
