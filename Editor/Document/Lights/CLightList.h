// The document's point lights and its global illumination. Creates and deletes the lights with
// their engine lights and icons, pushes their values at the time of day to the engine, picks
// them, and carries them and the sun to and from the world's records.
#pragma once

#include "CCarriedKind.h"
#include "CGlobalIllumination.h"
#include "CLightItem.h"
#include "CPlaceableList.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPropertiesBarHook;
class L_Light;
struct L_ScreenRect;

class CLightList : public CPlaceableList, public CCarriedKind
{
public:
	static constexpr uint32_t MaximumLights = 25; // the light tool places no more

	CLightList();
	~CLightList() override;

	// Binds the list to the document and makes the global illumination with its sun.
	bool Init(ItemHost* owner);

	CWorldItem* CreateItem() override { return new CLightItem(); }
	void DeleteItem(CWorldItem* item) override;

	// A new light with the id, named "Point Light n" and filed by id, its engine light set to the
	// time of day; null, after the message "Sorry, the model did not load.", when its icon does
	// not load.
	CLightItem* CreateLight(uint32_t id);
	// Files a light that an undo brings back (its name registered already) with a new engine
	// light at the time of day.
	void RestoreLight(CLightItem* light);
	// Gives the name back, releases the engine light, takes the light out and deletes it.
	void DeleteLight(CLightItem* light);
	// Every light, its engine light released; the sun's keys back to one.
	void DeleteAllLights();
	CLightItem* FindLight(uint32_t id) const { return static_cast<CLightItem*>(FindItem(id)); }
	CLightItem* GetLastCreated() const { return m_lastCreated; }
	std::vector<CLightItem*> CollectLights() const; // by id
	std::vector<CLightItem*> CollectSelectedLights() const; // by id
	uint32_t GetLightCount() const { return GetAllItems().GetCount(); }

	// The sun crosses the terrain (none: a map of no extent); the time of day is applied again
	// to the sun and every light.
	void LinkTerrain(const L_Terrain* terrain);
	// Time of day: the sun's (SetTimeOfDay) and every light's engine values (ApplyTimeOfDay).
	void SetTimeOfDay(float t);
	void ApplyTimeOfDay(float t);
	// A light's engine light takes its values at the time.
	static void ApplyLightAt(const CLightItem& light, float t);
	// The minimap's lighting: the lights on at the time of day, by priority.
	void UpdateEnabledLights();
	// The view's: the lights whose range reaches into the view.
	void UpdateVisibleLights();

	// Picks and bands in the view choose among the lights: the sun is no longer chosen. Each
	// shows the selection in the Properties bar.
	bool PickLight(const L_Vector& origin, const L_Vector& direction, bool add, bool toggle);
	void SelectInRect(const L_ScreenRect& rectangle);
	void SelectNone(); // no light and not the sun
	// The sun chosen ("Sun/Moon" alone in the light panel's list): while no light is selected
	// the Properties bar shows the sun's key holder, and a light edit there writes it. Picks,
	// bands and a new world let it go.
	void ChooseSun(bool chosen) { m_sunChosen = chosen; }
	CLightItem* GetChosenSun() const; // null unless chosen with no light selected
	void SetPropertiesBarHook(CPropertiesBarHook* hook) { m_propertiesBar = hook; }
	// The bar shows the selected lights, or the chosen sun, or nothing.
	void RefreshPropertiesBar();
	static int CompareLights(const L_Light* a, const L_Light* b);

	CGlobalIllumination& GetGlobalIllumination() { return *m_global; }
	const CGlobalIllumination& GetGlobalIllumination() const { return *m_global; }

	// CCarriedKind: the global illumination first, then the point lights. A light whose icon
	// does not load is kept without it; such lights are counted in one warning.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { DeleteAllLights(); }
	void DropToTerrain(const L_Terrain& terrain) override;
	uint32_t GetIconlessCount() const { return m_iconless; } // of the last build

private:
	void BuildGlobalLight(World& world);
	void AttachEngineLight(CLightItem& light);
	void EndPropertyEdit();

	std::unique_ptr<CGlobalIllumination> m_global;
	CLightItem* m_lastCreated = nullptr;
	CPropertiesBarHook* m_propertiesBar = nullptr;
	bool m_sunChosen = false;
	uint32_t m_iconless = 0;
};
