// The Environment Settings dialog without its window: weather, wind, sky, fog of war and grass
// of the document's world. Every control writes into the world and the live sky and cloud
// objects as it changes and marks the document modified, so closing asks to save; nothing is
// undone and Cancel does not exist. The widget forwards each control's event here and shows
// the state back.
#pragma once

#include "L_Color.h"
#include "L_String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CWedDoc;
class L_ResourceDatabase;
class UpdateHints;

class EnvironmentSettingsDialog
{
public:
	// The trackbars, each with its range; the grass ones have an edit beside them.
	enum Trackbar : int32_t
	{
		MinHumidity,
		MaxHumidity,
		InitialHumidity,
		MinWindSpeed,
		MaxWindSpeed,
		InitialWindSpeed,
		LowLightLevel, // the cloud layer's density bytes, hidden and disabled
		HighLightLevel,
		FogOfWarAlpha, // (1 - alpha) x 100
		GrassDensity,
		GrassSpringiness, // the grass values x 100
		GrassMotionResistance,
		GrassWindResponse,
		GrassObjectResponse,
		GrassHeight,
		TrackbarCount
	};
	struct Range
	{
		int32_t minimum, maximum;
	};
	static const Range TrackbarRanges[TrackbarCount];
	static bool IsGrassTrackbar(Trackbar trackbar) { return trackbar >= GrassDensity && trackbar <= GrassHeight; }

	// A drop-down list as shown: items in display order, each with its data, and the selection.
	struct ListItem
	{
		L_String text;
		int32_t data;
	};
	struct List
	{
		std::vector<ListItem> items;
		int32_t selection = -1; // -1: nothing selected
		const ListItem* Selected() const { return selection >= 0 && size_t(selection) < items.size() ? &items[size_t(selection)] : nullptr; }
	};
	// The sorted lists keep their entries in this order: by name, letters compared without case.
	static void SortByName(List& list);
	// A database table's rows in table order (row name, row id), then the table's invalid entry
	// with data -1; empty when the database is not loaded or lacks the table. The item whose
	// data is the value is selected, else the invalid entry.
	static void FillTableList(const L_ResourceDatabase& database, const char* table, uint32_t value, List& list);

	// The grass rebuilds its buffers on each application, which can take longer than the
	// frame's tick: while a trackbar is dragged the latest values wait for the next Tick.
	static constexpr uint32_t GrassTickMs = 10;
	static constexpr uint32_t FallbackGrassAnimation = 889;
	// "Default": the fog colour (shown without its alpha) and the alpha trackbar's position.
	static constexpr uint32_t DefaultFogOfWarColor = 0x4B232830u;
	static constexpr int32_t DefaultFogOfWarPosition = 70;
	// The views' hint after a change of the wind's direction or variance: the clouds follow.
	static constexpr uint32_t WindHintFamily = 3;
	static constexpr int32_t WindHintCode = 6;

	EnvironmentSettingsDialog(CWedDoc* document, UpdateHints& hints);

	// Opening: every control from the world. False without a document (the controls stay unset).
	bool Open();
	// Closing, by OK or otherwise: every change stays; grass values still waiting are applied.
	void Close();
	// The dialog's 10 ms tick: applies grass values a drag left waiting.
	void Tick();

	// Trackbars. Move is any trackbar message: dragging is true while the thumb is held.
	int32_t GetPosition(Trackbar trackbar) const { return m_positions[trackbar]; }
	void MoveTrackbar(Trackbar trackbar, int32_t position, bool dragging);

	// The wind dials: the direction 0..360 clockwise from +y, the variance 0..180.
	int32_t GetDirection() const { return m_direction; }
	int32_t GetVariance() const { return m_variance; }
	void TurnDirection(int32_t degrees);
	void TurnVariance(int32_t degrees);

	// The database lists.
	const List& GetPrecipitationList() const { return m_precipitation; }
	const List& GetWindTypeList() const { return m_windTypes; }
	void SelectPrecipitation(int32_t item);
	void SelectWindType(int32_t item);

	// Clouds.
	bool AreCloudsDisabled() const { return m_cloudsDisabled; }
	void DisableClouds(bool disable);

	// Sky.
	bool UsesSkyBox() const { return m_useSkyBox; }
	void UseSkyBox(bool skyBox); // "Use SkyBox" or "Use SkyDome"
	bool AreWrapEditsEnabled() const { return !m_useSkyBox; }
	const List& GetSkyList() const { return m_sky; }
	void SelectSky(int32_t item);
	const L_String& GetWrapText(uint32_t axis) const { return m_wrapTexts[axis & 1]; } // 0 U, 1 V
	void LeaveWrapEdit(uint32_t axis, const L_String& text);
	L_Color GetSkyColor() const { return m_skyColor; }
	void SetSkyColor(L_Color color);

	// Fog of war.
	L_Color GetFogOfWarColor() const { return m_fogColor; }
	void SetFogOfWarColor(L_Color color);
	void RestoreFogOfWarDefault();

	// Grass.
	bool UsesGrass() const { return m_useGrass; }
	bool AreGrassControlsEnabled() const { return m_useGrass; }
	void UseGrass(bool use);
	const List& GetGrassAnimationList() const { return m_grassAnimations; }
	void SelectGrassAnimation(int32_t item);
	L_Color GetGrassTint() const { return m_grassTint; }
	void SetGrassTint(L_Color tint);
	// The edit beside a grass trackbar: the density and percentages as integers, the height in
	// metres with 5 decimals.
	const L_String& GetGrassEditText(Trackbar trackbar) const { return m_grassTexts[GrassSlot(trackbar)]; }
	void LeaveGrassEdit(Trackbar trackbar, const L_String& text);

	// How often the grass settings went to the grass field since Open.
	uint32_t GetGrassApplyCount() const { return m_grassApplyCount; }
	bool IsGrassApplyWaiting() const { return m_grassWaiting; }

private:
	static uint32_t GrassSlot(Trackbar trackbar) { return IsGrassTrackbar(trackbar) ? uint32_t(trackbar - GrassDensity) : 0; }
	bool HasWorld() const;
	void Changed(); // the document is marked modified
	void SetPosition(Trackbar trackbar, int32_t position);
	void CoupleLimits(Trackbar minimum, Trackbar maximum, Trackbar initial);
	void StoreTrackbars();
	void StoreGrassTrackbar(Trackbar trackbar);
	void ShowGrassEdit(Trackbar trackbar);
	void GrassChanged(bool dragging);
	void ApplyGrass();
	void FillSkyList();
	void ShowSkyEntry();
	void SelectTableItem(const List& list, bool precipitation);
	void ChooseTableItem(List& list, int32_t item, bool precipitation);

	CWedDoc* m_document;
	UpdateHints& m_hints;
	int32_t m_positions[TrackbarCount] = {};
	int32_t m_direction = 0;
	int32_t m_variance = 0;
	List m_precipitation;
	List m_windTypes;
	bool m_cloudsDisabled = false;
	bool m_useSkyBox = true;
	List m_sky;
	L_String m_wrapTexts[2];
	L_Color m_skyColor;
	L_Color m_fogColor;
	bool m_useGrass = true;
	List m_grassAnimations;
	L_Color m_grassTint;
	L_String m_grassTexts[GrassHeight - GrassDensity + 1];
	bool m_grassWaiting = false;
	uint32_t m_grassApplyCount = 0;
};
