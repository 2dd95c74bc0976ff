// The designer's working preferences that outlive a run: the brush set files, the camera
// and scrolling settings, the display switches of the View menu, the preview window's place
// and colours, and the custom colours of the colour dialogs. The document holds one record,
// loads it once when it is created and saves it when the main frame closes.
#pragma once

#include "L_Color.h"
#include "L_String.h"

#include <cstdint>

class SettingsStore;

// What only the running shell knows when the settings are saved.
struct CSettingsSaveState
{
	bool soundsMuted = false; // the sound system's mute state; false when it is not running
	bool mainFrameWindowVisible = false; // written as bit 23 of "ViewOptions", never read back
	int32_t previewWindowX = 0; // the preview window's position now
	int32_t previewWindowY = 0;
};

class CEditorSettings
{
public:
	// The brush set files, in the order of their keys in "BrushFiles".
	enum BrushFile
	{
		LakeBrushes,
		RiverBrushes,
		HeightBrushes, // the one the Brushes window opens
		TextureBrushes,
		SmoothBrushes,
		MoveBrushes,
		PaintBrushes,
		SelectBrushes,
		VeggieBrushes,
		FlattenBrushes,
		RoughenBrushes,
		PathDataBrushes,
		BrushFileCount
	};
	static constexpr int CustomColorCount = 16;
	static constexpr int32_t DefaultViewOptions = 0x1777E2F7;

	// The values of a new document; the preview backgrounds start as the system's
	// button-face colour.
	explicit CEditorSettings(L_Color buttonFace);

	// Loading and saving. A key that is missing or unreadable keeps (or gives) its default;
	// failed writes are ignored.
	void LoadSettings(const SettingsStore& store);
	void SaveSettings(SettingsStore& store, const CSettingsSaveState& shell) const;

	// "BrushFiles" and "Paths".
	L_String brushFiles[BrushFileCount];
	L_String vdfPath;

	// "Settings". The two floats are stored as whole numbers.
	float backClipPlane = 300.0f;
	float scrollSpeed = 2.0f;
	int32_t cameraMode = 32782;
	int32_t statWindowX = -1;
	int32_t statWindowY = -1;
	uint8_t soundsMuted = 0;
	int32_t previewWindowX = 0;
	int32_t previewWindowY = 0;
	L_Color previewObjectBackground;
	L_Color previewEffectBackground;

	// The display switches, stored as the bits of "ViewOptions"; the values here are a new
	// document's, before its settings are loaded.
	uint8_t showObjectModels = 1; // bit 0
	uint8_t showClouds = 1; // bit 1
	uint8_t showEffects = 1; // bit 2
	uint8_t force4To3 = 0; // bit 3
	uint8_t showBrushesWindow = 0; // bit 4
	uint8_t showSoundPoints = 1; // bit 5
	uint8_t showMarkers = 1; // bit 6
	uint8_t showWater = 1; // bit 7
	uint8_t command32826 = 0; // bit 8: no menu offers it; kept and stored
	uint8_t showSoundRanges = 1; // bit 9
	uint8_t showNormals = 0; // bit 10
	uint8_t showGrid = 0; // bit 11
	uint8_t animateWorld = 1; // bit 13
	uint8_t showCameraPaths = 1; // bit 14
	uint8_t showCameraBoundaries = 1; // bit 15
	uint8_t showObjectEffectWindow = 0; // bit 16
	uint8_t showEffectHandles = 0; // bit 17
	uint8_t showGrass = 1; // bit 18
	uint8_t showWalkableMeshes = 1; // bit 19
	uint8_t showCameraPlanes = 0; // bit 20
	uint8_t showObjectDecals = 1; // bit 21
	uint8_t showStencilShadows = 1; // bit 22
	uint8_t showMiniMapWindow = 0; // bit 24
	uint8_t showToolbarWindow = 0; // bit 25
	uint8_t showPropertiesWindow = 0; // bit 26
	uint8_t showLightRanges = 0; // bit 27
	uint8_t showMarkerRadii = 1; // bit 28
	// Not stored: Sky and Locked Items are on at every start, Letterbox Mode off.
	uint8_t showSky = 1;
	uint8_t showLockedItems = 1;
	uint8_t letterboxMode = 0;

	// "BrushColors": the colour dialogs' custom colours, as the dialogs keep them.
	uint32_t customColors[CustomColorCount] = {};
};
