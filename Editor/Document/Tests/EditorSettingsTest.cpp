// The editor settings: the defaults of an empty store, whole-number floats, the preview
// backgrounds, the custom colour keys, and a record that survives a save and a load.
#include "CEditorSettings.h"
#include "MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Handed to each settings object as its fallback preview background, except where a test needs a
// different one. It is opaque light grey and not 0, so a colour resolved from a missing or zero
// key can be told from the raw zero.
constexpr L_Color ButtonFace{0xFFF0F0F0u};
using Switch = uint8_t CEditorSettings::*;

TEST(EditorSettings, AnEmptyStoreGivesTheDefaultsAndTheSwitchesOfTheDefaultBits)
{
	CEditorSettings settings(ButtonFace);
	settings.LoadSettings(MemorySettingsStore());

	// 0x1777E2F7, switch by switch; Sky and Locked Items are not stored and stay on.
	struct Case
	{
		const char* name;
		// A pointer to member lets one loop check fields that share nothing but their uint8_t
		// type; settings.*c.member reads the field named by the row.
		Switch member;
		bool on;
	};
	// The rows up to Marker Radii follow the bits of the default word upwards from bit 0, passing
	// over bits 12 and 23. For example, the low byte 0xF7 is 1111 0111, so bit 3, the fourth row
	// (Force 4:3), is the only one off among the first eight.
	const Case cases[] = {
		{"Object Models", &CEditorSettings::showObjectModels, true},
		{"Clouds", &CEditorSettings::showClouds, true},
		{"Effects", &CEditorSettings::showEffects, true},
		{"Force 4:3", &CEditorSettings::force4To3, false},
		{"Brushes window", &CEditorSettings::showBrushesWindow, true},
		{"Sound Points", &CEditorSettings::showSoundPoints, true},
		{"Markers", &CEditorSettings::showMarkers, true},
		{"Water", &CEditorSettings::showWater, true},
		{"command 32826", &CEditorSettings::command32826, false},
		{"Sound Ranges", &CEditorSettings::showSoundRanges, true},
		{"Normals", &CEditorSettings::showNormals, false},
		{"Grid", &CEditorSettings::showGrid, false},
		{"Animate World", &CEditorSettings::animateWorld, true},
		{"Camera Paths", &CEditorSettings::showCameraPaths, true},
		{"Camera Boundaries", &CEditorSettings::showCameraBoundaries, true},
		{"Object and Effect View window", &CEditorSettings::showObjectEffectWindow, true},
		{"Effect Handles", &CEditorSettings::showEffectHandles, true},
		{"Grass", &CEditorSettings::showGrass, true},
		{"Walkable Meshes", &CEditorSettings::showWalkableMeshes, false},
		{"Camera Planes", &CEditorSettings::showCameraPlanes, true},
		{"Object Decals", &CEditorSettings::showObjectDecals, true},
		{"Stencil Shadows", &CEditorSettings::showStencilShadows, true},
		{"MiniMap window", &CEditorSettings::showMiniMapWindow, true},
		{"Toolbar window", &CEditorSettings::showToolbarWindow, true},
		{"Properties window", &CEditorSettings::showPropertiesWindow, true},
		{"Light Ranges", &CEditorSettings::showLightRanges, false},
		{"Marker Radii", &CEditorSettings::showMarkerRadii, true},
		{"Sky", &CEditorSettings::showSky, true},
		{"Locked Items", &CEditorSettings::showLockedItems, true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(settings.*c.member, c.on ? 1 : 0) << c.name;

	for (const L_String& file : settings.brushFiles)
		EXPECT_EQ(std::string(file.GetNarrow()), "TempBrushes.wbr");
	EXPECT_TRUE(settings.vdfPath.IsEmpty());
	EXPECT_EQ(settings.backClipPlane, 300.0f);
	EXPECT_EQ(settings.scrollSpeed, 2.0f);
	EXPECT_EQ(settings.cameraMode, 32782);
	EXPECT_EQ(settings.statWindowX, -1);
	EXPECT_EQ(settings.statWindowY, -1);
	EXPECT_EQ(settings.soundsMuted, 0);
	EXPECT_EQ(settings.previewWindowX, 0);
	EXPECT_EQ(settings.previewWindowY, 0);
	EXPECT_EQ(settings.previewObjectBackground.value, ButtonFace.value);
	EXPECT_EQ(settings.previewEffectBackground.value, ButtonFace.value);
	for (uint32_t colour : settings.customColors)
		EXPECT_EQ(colour, 0u);
}

// The float settings pass through integer keys, so a save drops the fraction and a load goes
// through an unsigned 32-bit reading.
TEST(EditorSettings, FloatsAreStoredAsWholeNumbersAndReadAsUnsigned)
{
	CEditorSettings settings(ButtonFace);
	// Both fractions lie above one half, so rounding would give 301 and 3; only truncation gives
	// the expected 300 and 2.
	settings.backClipPlane = 300.7f;
	settings.scrollSpeed = 2.9f;
	MemorySettingsStore store;
	settings.SaveSettings(store, CSettingsSaveState());
	EXPECT_EQ(store.GetInt("Settings", "Back Clip Plane", 0), 300);
	EXPECT_EQ(store.GetInt("Settings", "Scroll Speed", 0), 2);

	// A missing key keeps the value held now, without its fraction.
	CEditorSettings defaults(ButtonFace);
	// The value differs from the 300 an empty store gives a new object, which shows that the
	// fallback for a missing key is the field's current value and not a fixed default.
	defaults.backClipPlane = 450.5f;
	defaults.LoadSettings(MemorySettingsStore());
	EXPECT_EQ(defaults.backClipPlane, 450.0f);

	// A negative number comes back as the unsigned value, and is written back as it came.
	store.WriteInt("Settings", "Back Clip Plane", -1);
	settings.LoadSettings(store);
	// A float cannot hold 4294967295 exactly: both sides of the comparison round to 4294967296,
	// which is 2^32.
	EXPECT_EQ(settings.backClipPlane, 4294967295.0f);
	MemorySettingsStore again;
	settings.SaveSettings(again, CSettingsSaveState());
	// The held 2^32 is one more than the largest uint32_t, so wrapping it to 32 bits would write
	// 0. The save has to end at all ones, which reads as -1.
	EXPECT_EQ(again.GetInt("Settings", "Back Clip Plane", 0), -1);
}

// The object colour is resolved first, because a missing effect key takes that result. A key that
// is present but 0 counts as stored, and selects the button face instead.
TEST(EditorSettings, TheEffectBackgroundFollowsTheObjectBackgroundAndZeroKeepsTheButtonFace)
{
	// The store holds signed integers, and these colours have their top bit set, so they are
	// negative here. Casting back to uint32_t restores the same 32 bits for the comparison.
	constexpr int32_t Blue = int32_t(0xFF2040A0u), Green = int32_t(0xFF00C000u);
	constexpr int32_t NotStored = 1; // a marker of the table, never a colour written
	struct Case
	{
		const char* what;
		int32_t object;
		int32_t effect;
		uint32_t objectResult;
		uint32_t effectResult;
	};
	// The last row separates a missing effect key from a zero one: with the object colour Blue, a
	// missing key would give Blue, while the stored 0 gives the button face.
	const Case cases[] = {
		{"nothing stored", NotStored, NotStored, ButtonFace.value, ButtonFace.value},
		{"only the object colour", Blue, NotStored, uint32_t(Blue), uint32_t(Blue)},
		{"a stored 0", 0, NotStored, ButtonFace.value, ButtonFace.value},
		{"0 and an effect colour", 0, Green, ButtonFace.value, uint32_t(Green)},
		{"both", Blue, Green, uint32_t(Blue), uint32_t(Green)},
		{"an effect colour of 0", Blue, 0, uint32_t(Blue), ButtonFace.value},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		MemorySettingsStore store;
		// The key is left out entirely for NotStored, since writing any number, 0 included, would
		// make it a stored key.
		if (c.object != NotStored)
			store.WriteInt("Settings", "PreviewObjectBackgroundColor", c.object);
		if (c.effect != NotStored)
			store.WriteInt("Settings", "PreviewEffectBackgroundColor", c.effect);
		CEditorSettings settings(ButtonFace);
		settings.LoadSettings(store);
		EXPECT_EQ(settings.previewObjectBackground.value, c.objectResult);
		EXPECT_EQ(settings.previewEffectBackground.value, c.effectResult);
	}
}

// Keys count from 1 and the array from 0, so key n belongs to element n - 1 in both directions.
TEST(EditorSettings, TheCustomColoursAreSixteenNumberedKeys)
{
	MemorySettingsStore store;
	// Each key gets its own value, so a swapped or shifted slot shows up: n = 3 gives 0x30003,
	// expected in customColors[2].
	for (int n = 1; n <= 16; ++n)
		store.WriteInt("BrushColors", "CustomColor " + std::to_string(n), 0x10000 * n + n);
	// Keys 0 and 17 lie just outside the range; a load that was off by one would pick up a 99 at
	// one end.
	store.WriteInt("BrushColors", "CustomColor 0", 99);
	store.WriteInt("BrushColors", "CustomColor 17", 99);
	CEditorSettings settings(ButtonFace);
	settings.LoadSettings(store);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(settings.customColors[i], uint32_t(0x10000 * (i + 1) + i + 1)) << i;

	MemorySettingsStore saved;
	settings.SaveSettings(saved, CSettingsSaveState());
	// The fallback of -1 equals none of the expected values, so a key that was not written fails
	// the check.
	for (int n = 1; n <= 16; ++n)
		EXPECT_EQ(saved.GetInt("BrushColors", "CustomColor " + std::to_string(n), -1), 0x10000 * n + n) << n;
	EXPECT_FALSE(saved.Has("BrushColors", "CustomColor 0"));
	EXPECT_FALSE(saved.Has("BrushColors", "CustomColor 17"));
}

TEST(EditorSettings, SaveThenLoadGivesTheSameRecord)
{
	CEditorSettings original(ButtonFace);
	// The loop below indexes this array up to BrushFileCount, so it needs at least that many
	// names. The last one has a non-ASCII letter as the single byte E4, which the store must hold
	// as UTF-8.
	const char* files[] = {"lake.wbr", "river.wbr", "height.wbr", "texture.wbr", "smooth.wbr", "move.wbr",
		"paint.wbr", "select.wbr", "veggie.wbr", "flatten.wbr", "roughen.wbr", "B\xE4ume.wbr"};
	for (int i = 0; i < CEditorSettings::BrushFileCount; ++i)
		original.brushFiles[i] = files[i];
	original.vdfPath = "C:\\Data\\main.vdf";
	original.backClipPlane = 1200.0f;
	original.scrollSpeed = 7.0f;
	original.cameraMode = 5;
	original.statWindowX = 640;
	original.statWindowY = -20;
	original.soundsMuted = 1;
	original.previewWindowX = 31;
	original.previewWindowY = 47;
	original.previewObjectBackground = L_Color(0xFF102030u);
	original.previewEffectBackground = L_Color(0xFF405060u);
	// Every stored switch the other way round from a new document's.
	const Switch switches[] = {&CEditorSettings::showObjectModels, &CEditorSettings::showClouds,
		&CEditorSettings::showEffects, &CEditorSettings::force4To3, &CEditorSettings::showBrushesWindow,
		&CEditorSettings::showSoundPoints, &CEditorSettings::showMarkers, &CEditorSettings::showWater,
		&CEditorSettings::command32826, &CEditorSettings::showSoundRanges, &CEditorSettings::showNormals,
		&CEditorSettings::showGrid, &CEditorSettings::animateWorld, &CEditorSettings::showCameraPaths,
		&CEditorSettings::showCameraBoundaries, &CEditorSettings::showObjectEffectWindow,
		&CEditorSettings::showEffectHandles, &CEditorSettings::showGrass, &CEditorSettings::showWalkableMeshes,
		&CEditorSettings::showCameraPlanes, &CEditorSettings::showObjectDecals, &CEditorSettings::showStencilShadows,
		&CEditorSettings::showMiniMapWindow, &CEditorSettings::showToolbarWindow,
		&CEditorSettings::showPropertiesWindow, &CEditorSettings::showLightRanges, &CEditorSettings::showMarkerRadii};
	// The flip starts from the constructor's values, so a freshly constructed record differs in
	// every listed switch, and the loaded one can match only if the load sets each of them. Sky
	// and Locked Items are absent because they are not stored.
	for (Switch s : switches)
		original.*s = !(original.*s);
	for (int i = 0; i < CEditorSettings::CustomColorCount; ++i)
		original.customColors[i] = 0x00FF0000u + uint32_t(i);

	// Mute state and preview position are saved from this state and not from the record, so it
	// must repeat the record's values for the round trip to compare equal.
	CSettingsSaveState shell;
	shell.soundsMuted = true;
	shell.mainFrameWindowVisible = true;
	shell.previewWindowX = original.previewWindowX;
	shell.previewWindowY = original.previewWindowY;
	MemorySettingsStore store;
	// The switches use the bits 0x1F7FEFFF, which is bits 0 to 28 without 12 and 23. 0x106CE2E7
	// XOR that mask is 0x0F130D18, and bit 23 for the visible frame adds 0x00800000, making
	// 0x0F930D18.
	original.SaveSettings(store, shell);
	// A new document's switches are 0x106CE2E7; every used bit flipped, and the frame's bit 23.
	EXPECT_EQ(uint32_t(store.GetInt("Settings", "ViewOptions", 0)), 0x0F930D18u);
	EXPECT_EQ(store.GetString("BrushFiles", "PathData", ""), "B\xC3\xA4ume.wbr"); // UTF-8 in the store

	// A button face unlike the original's, and unlike both preview colours, so a background that
	// fell back to it would not pass.
	CEditorSettings loaded(L_Color(0xFF000001u));
	loaded.LoadSettings(store);
	for (int i = 0; i < CEditorSettings::BrushFileCount; ++i)
		EXPECT_TRUE(loaded.brushFiles[i] == original.brushFiles[i]) << i;
	EXPECT_TRUE(loaded.vdfPath == original.vdfPath);
	EXPECT_EQ(loaded.backClipPlane, original.backClipPlane);
	EXPECT_EQ(loaded.scrollSpeed, original.scrollSpeed);
	EXPECT_EQ(loaded.cameraMode, original.cameraMode);
	EXPECT_EQ(loaded.statWindowX, original.statWindowX);
	EXPECT_EQ(loaded.statWindowY, original.statWindowY);
	EXPECT_EQ(loaded.soundsMuted, original.soundsMuted);
	EXPECT_EQ(loaded.previewWindowX, original.previewWindowX);
	EXPECT_EQ(loaded.previewWindowY, original.previewWindowY);
	EXPECT_EQ(loaded.previewObjectBackground.value, original.previewObjectBackground.value);
	EXPECT_EQ(loaded.previewEffectBackground.value, original.previewEffectBackground.value);
	for (Switch s : switches)
		EXPECT_EQ(loaded.*s, original.*s);
	for (int i = 0; i < CEditorSettings::CustomColorCount; ++i)
		EXPECT_EQ(loaded.customColors[i], original.customColors[i]);
}

TEST(EditorSettings, TheShellSuppliesTheMuteStateTheFrameBitAndThePreviewPosition)
{
	CEditorSettings settings(ButtonFace);
	// The record deliberately disagrees with the shell state here, 1 against not muted and 5
	// against 300, so the stored values show which source the save used.
	settings.soundsMuted = 1;
	settings.previewWindowX = 5;
	MemorySettingsStore store;
	CSettingsSaveState shell;
	shell.previewWindowX = 300;
	shell.previewWindowY = 200;
	settings.SaveSettings(store, shell);
	EXPECT_EQ(store.GetInt("Settings", "MuteSounds", -1), 0); // no sound system: not muted
	EXPECT_EQ(store.GetInt("Settings", "PreviewWindowX", -1), 300);
	EXPECT_EQ(store.GetInt("Settings", "PreviewWindowY", -1), 200);
	const int32_t bits = store.GetInt("Settings", "ViewOptions", 0);
	EXPECT_EQ(bits & (1 << 23), 0);

	// Saving again into the same store replaces the earlier ViewOptions, so the change of bit 23
	// comes from this flag alone.
	shell.mainFrameWindowVisible = true;
	settings.SaveSettings(store, shell);
	EXPECT_NE(store.GetInt("Settings", "ViewOptions", 0) & (1 << 23), 0);
	// Bit 23 is never read back, and other stored bits are taken as they are.
	store.WriteInt("Settings", "ViewOptions", 1 << 23 | 1 << 10);
	// Bit 10 is Normals, off by default, and the clear bit 0 is Object Models, on by default. Both
	// results therefore differ from the defaults and must come from the stored word.
	settings.LoadSettings(store);
	EXPECT_EQ(settings.showNormals, 1);
	EXPECT_EQ(settings.showObjectModels, 0);
}
} // namespace
