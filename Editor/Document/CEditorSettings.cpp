/*
 * Moves the editor's preferences between a CEditorSettings record and a SettingsStore.
 * LoadSettings turns keyed strings and 32-bit integers into members, and SaveSettings writes them
 * back under the same section and key names, so a name changed in one must change in the other.
 * Display switches pass through one shared bit table, floats and text through paired converters.
 * Values that belong to the running shell come from CSettingsSaveState at saving, not from the
 * members.
 */
#include "CEditorSettings.h"

#include "L_CodePage.h"
#include "SettingsStore.h"

#include <string>

namespace
{
constexpr const char* BrushFilesSection = "BrushFiles";
constexpr const char* PathsSection = "Paths";
constexpr const char* SettingsSection = "Settings";
constexpr const char* BrushColorsSection = "BrushColors";
constexpr const char* DefaultBrushFile = "TempBrushes.wbr";

// Indexed by CEditorSettings::BrushFile, so the order must match that enum. An enumerator added
// without a key here would leave a null pointer at the end of the array.
constexpr const char* BrushFileKeys[CEditorSettings::BrushFileCount] = {
	"Lake",
	"River",
	"Height",
	"Texture",
	"Smooth",
	"Move",
	"Paint",
	"Select",
	"Veggie",
	"Flatten",
	"Roughen",
	"PathData",
};

// "ViewOptions": the bit of each display switch. Bit 23 belongs to the frame and is only
// written; bit 12 and bits 29 to 31 are not used.
struct ViewOptionBit
{
	int bit;
	uint8_t CEditorSettings::*member;
};
// Loading and saving both walk this table, so a switch listed here is handled in both directions.
// Moving a bit changes the meaning of settings already stored.
constexpr ViewOptionBit ViewOptionBits[] = {
	{0, &CEditorSettings::showObjectModels},
	{1, &CEditorSettings::showClouds},
	{2, &CEditorSettings::showEffects},
	{3, &CEditorSettings::force4To3},
	{4, &CEditorSettings::showBrushesWindow},
	{5, &CEditorSettings::showSoundPoints},
	{6, &CEditorSettings::showMarkers},
	{7, &CEditorSettings::showWater},
	{8, &CEditorSettings::command32826},
	{9, &CEditorSettings::showSoundRanges},
	{10, &CEditorSettings::showNormals},
	{11, &CEditorSettings::showGrid},
	{13, &CEditorSettings::animateWorld},
	{14, &CEditorSettings::showCameraPaths},
	{15, &CEditorSettings::showCameraBoundaries},
	{16, &CEditorSettings::showObjectEffectWindow},
	{17, &CEditorSettings::showEffectHandles},
	{18, &CEditorSettings::showGrass},
	{19, &CEditorSettings::showWalkableMeshes},
	{20, &CEditorSettings::showCameraPlanes},
	{21, &CEditorSettings::showObjectDecals},
	{22, &CEditorSettings::showStencilShadows},
	{24, &CEditorSettings::showMiniMapWindow},
	{25, &CEditorSettings::showToolbarWindow},
	{26, &CEditorSettings::showPropertiesWindow},
	{27, &CEditorSettings::showLightRanges},
	{28, &CEditorSettings::showMarkerRadii},
};
constexpr int MainFrameWindowBit = 23;

// Keys count from 1: index 0 gives "CustomColor 1" and index 15 gives "CustomColor 16".
std::string CustomColorKey(int index)
{
	return "CustomColor " + std::to_string(index + 1);
}

std::string ToStored(const L_String& text)
{
	return WideToUtf8(text.GetText(), text.GetLength());
}

L_String FromStored(const std::string& text)
{
	return L_String(Utf8ToWide(text.c_str(), text.size()).c_str());
}

// The floats are stored as whole numbers, the fraction dropped, and read back as unsigned.
// Values beyond the 32 bits are held at the ends so that what was read is written back as
// it came (a stored -1 reads as 4294967295).
int32_t FloatToStored(float value)
{
	// The negated comparison also catches NaN, which gives 0 instead of reaching the integer cast,
	// where it would be undefined.
	if (!(value > -2147483648.0f))
		return value < 0.0f ? INT32_MIN : 0;
	// A stored -1 reads back as 4294967296.0f, since a float cannot hold 4294967295. This test
	// turns it into -1 again; the cast below would wrap it to 0.
	if (value >= 4294967296.0f)
		return -1;
	// Going through 64 bits keeps the cast defined over the whole range: 300.7 gives 300, and
	// 3000000000 gives -1294967296, which StoredToFloat reads as 3000000000.
	return int32_t(uint32_t(int64_t(value)));
}

float StoredToFloat(int32_t value)
{
	return float(uint32_t(value));
}
} // namespace

CEditorSettings::CEditorSettings(L_Color buttonFace)
	: previewObjectBackground(buttonFace), previewEffectBackground(buttonFace)
{
}

// Most integer keys pass the member's present value as the default, so a missing key leaves it
// unchanged. "ViewOptions" instead falls back to DefaultViewOptions, which differs from the member
// initialisers: bit 4 is set there, so showBrushesWindow goes from 0 to 1.
void CEditorSettings::LoadSettings(const SettingsStore& store)
{
	for (int i = 0; i < BrushFileCount; ++i)
		brushFiles[i] = FromStored(store.GetString(BrushFilesSection, BrushFileKeys[i], DefaultBrushFile));
	vdfPath = FromStored(store.GetString(PathsSection, "VDF", ""));

	backClipPlane = StoredToFloat(store.GetInt(SettingsSection, "Back Clip Plane", FloatToStored(backClipPlane)));
	scrollSpeed = StoredToFloat(store.GetInt(SettingsSection, "Scroll Speed", FloatToStored(scrollSpeed)));
	cameraMode = store.GetInt(SettingsSection, "Camera Mode", cameraMode);
	statWindowX = store.GetInt(SettingsSection, "StatWindowX", statWindowX);
	statWindowY = store.GetInt(SettingsSection, "StatWindowY", statWindowY);
	soundsMuted = store.GetInt(SettingsSection, "MuteSounds", soundsMuted) != 0;
	const uint32_t viewOptions = uint32_t(store.GetInt(SettingsSection, "ViewOptions", DefaultViewOptions));
	for (const ViewOptionBit& option : ViewOptionBits)
		this->*option.member = (viewOptions >> option.bit) & 1;
	previewWindowX = store.GetInt(SettingsSection, "PreviewWindowX", previewWindowX);
	previewWindowY = store.GetInt(SettingsSection, "PreviewWindowY", previewWindowY);
	// A stored 0 means "not chosen": the colour stays the button face. The effect preview
	// follows the object preview unless it was given a colour of its own.
	const int32_t objectBackground = store.GetInt(SettingsSection, "PreviewObjectBackgroundColor", 0);
	if (objectBackground != 0)
		previewObjectBackground = L_Color(uint32_t(objectBackground));
	// The raw stored object colour is the default here, so 0 carries through and leaves the button
	// face in place.
	const int32_t effectBackground = store.GetInt(SettingsSection, "PreviewEffectBackgroundColor", objectBackground);
	if (effectBackground != 0)
		previewEffectBackground = L_Color(uint32_t(effectBackground));

	for (int i = 0; i < CustomColorCount; ++i)
		customColors[i] = uint32_t(store.GetInt(BrushColorsSection, CustomColorKey(i), 0));
}

void CEditorSettings::SaveSettings(SettingsStore& store, const CSettingsSaveState& shell) const
{
	for (int i = 0; i < BrushFileCount; ++i)
		store.WriteString(BrushFilesSection, BrushFileKeys[i], ToStored(brushFiles[i]));
	store.WriteString(PathsSection, "VDF", ToStored(vdfPath));

	store.WriteInt(SettingsSection, "Back Clip Plane", FloatToStored(backClipPlane));
	store.WriteInt(SettingsSection, "Scroll Speed", FloatToStored(scrollSpeed));
	store.WriteInt(SettingsSection, "Camera Mode", cameraMode);
	store.WriteInt(SettingsSection, "StatWindowX", statWindowX);
	store.WriteInt(SettingsSection, "StatWindowY", statWindowY);
	store.WriteInt(SettingsSection, "MuteSounds", shell.soundsMuted ? 1 : 0);
	// Built from nothing rather than from the stored value, so the unused bits are written as 0.
	uint32_t viewOptions = shell.mainFrameWindowVisible ? 1u << MainFrameWindowBit : 0;
	// Comparing with 0 first limits each switch to its own bit; a member holding 2 would otherwise
	// set the next one.
	for (const ViewOptionBit& option : ViewOptionBits)
		viewOptions |= uint32_t(this->*option.member != 0) << option.bit;
	store.WriteInt(SettingsSection, "ViewOptions", int32_t(viewOptions));
	store.WriteInt(SettingsSection, "PreviewWindowX", shell.previewWindowX);
	store.WriteInt(SettingsSection, "PreviewWindowY", shell.previewWindowY);
	// The colours in force are written, including a button face that was never replaced.
	store.WriteInt(SettingsSection, "PreviewObjectBackgroundColor", int32_t(previewObjectBackground.value));
	store.WriteInt(SettingsSection, "PreviewEffectBackgroundColor", int32_t(previewEffectBackground.value));

	for (int i = 0; i < CustomColorCount; ++i)
		store.WriteInt(BrushColorsSection, CustomColorKey(i), int32_t(customColors[i]));
}
