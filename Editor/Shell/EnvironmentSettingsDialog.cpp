/*
 * Holds the state of a dialog over a world's weather, sky, fog and grass, and writes each edit
 * through to the document at once. Open reads the world into positions, selections and texts;
 * afterwards a handler updates this copy, then the world and the sky, cloud or terrain objects
 * that depend on it, and marks the document modified. Applying grass during a trackbar drag is put
 * off until Tick or Close. Without a document the handlers change at most the dialog's own state,
 * and humidity, wind and cloud levels are stored only for a loaded world.
 */
#include "EnvironmentSettingsDialog.h"

#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "Environment.h"
#include "L_ResourceDatabase.h"
#include "L_Rotation2D.h"
#include "UpdateHints.h"

#include <algorithm>
#include <cmath>

// Indexed by Trackbar, so the rows must keep the enum's order. The minimum limits end at 99 and
// the maximum limits start at 1, which leaves room for CoupleLimits to keep a maximum one above
// its minimum.
const EnvironmentSettingsDialog::Range EnvironmentSettingsDialog::TrackbarRanges[TrackbarCount] = {
	{0, 99}, // MinHumidity
	{1, 100}, // MaxHumidity
	{0, 100}, // InitialHumidity
	{0, 99}, // MinWindSpeed
	{1, 100}, // MaxWindSpeed
	{0, 100}, // InitialWindSpeed
	{0, 255}, // LowLightLevel
	{0, 255}, // HighLightLevel
	{0, 100}, // FogOfWarAlpha
	{2, 8}, // GrassDensity
	{50, 200}, // GrassSpringiness
	{50, 200}, // GrassMotionResistance
	{50, 200}, // GrassWindResponse
	{50, 200}, // GrassObjectResponse
	{50, 200}, // GrassHeight
};

namespace
{
// Folds only A to Z; other letters are compared by their code units as they are.
char16_t LowerAscii(char16_t c)
{
	return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// A strict order, as the sort needs: equal names answer false both ways. The terminating zero is
// the lowest unit, so "Fog" comes before "Foggy".
bool NameBefore(const L_String& a, const L_String& b)
{
	const char16_t* x = a.GetText();
	const char16_t* y = b.GetText();
	for (;; ++x, ++y)
	{
		const char16_t cx = LowerAscii(*x), cy = LowerAscii(*y);
		if (cx != cy)
			return cx < cy;
		if (cx == 0)
			return false;
	}
}

// A float as the trackbars take it: truncated toward zero, then held to the range.
int32_t Truncated(float value, EnvironmentSettingsDialog::Range range)
{
	// Written as a negation so that a NaN also gives the minimum. Both limits are tested before
	// the cast, since converting a float outside int32_t's range is undefined.
	if (!(value >= float(range.minimum)))
		return range.minimum;
	return value >= float(range.maximum) ? range.maximum : int32_t(value);
}

// The angle of a ground direction clockwise from +y, in whole degrees 0..359: the dial's 270
// (west) reads back as 270, not as its unsigned angle to the axis.
int32_t DirectionDegrees(const L_Vector& direction)
{
	// A zero vector has no direction and is shown as 0.
	if (direction.x == 0.0f && direction.y == 0.0f)
		return 0;
	// Rounded: the rotation that stored the vector reads its sines from a table.
	int32_t degrees = int32_t(std::lround(std::atan2(double(direction.x), double(direction.y)) * 180.0 / 3.14159265358979323846));
	// With x as its first argument atan2 measures clockwise from +y, from -180 to 180: (1, 0)
	// gives 90, and (-1, 0) gives -90, which becomes 270.
	if (degrees < 0)
		degrees += 360;
	return degrees % 360;
}

// The rows whose present flag is set, each with its name and its row id as the item's data.
template <typename Record>
void ListPresentRows(const CIdIndexedTable<Record>& table, EnvironmentSettingsDialog::List& list)
{
	// The item keeps the row id rather than its place in the table, so it still finds its record
	// after the list is sorted. Rows are appended; the callers clear the list first.
	for (uint32_t row = 0; row < table.GetRowCount(); ++row)
		if (table.GetRow(row).present != 0)
			list.items.push_back({table.GetRow(row).name, int32_t(table.GetRowId(row))});
}

L_String Decimals5(float value)
{
	L_String text;
	text.Format("%.5f", double(value));
	return text;
}

L_String Integer(int32_t value)
{
	L_String text;
	text.Format("%d", value);
	return text;
}
}

void EnvironmentSettingsDialog::SortByName(List& list)
{
	std::stable_sort(list.items.begin(), list.items.end(), [](const ListItem& a, const ListItem& b)
		{ return NameBefore(a.text, b.text); });
}

// Lists a database table's rows, adds the type's invalid entry with data -1, and selects the item
// whose id is the given value. An unloaded database or an unknown table leaves the list empty with
// nothing selected.
void EnvironmentSettingsDialog::FillTableList(const L_ResourceDatabase& database, const char* table, uint32_t value, List& list)
{
	list.items.clear();
	list.selection = -1;
	const int32_t type = database.IsLoaded() ? database.FindType(L_String(table)) : -1;
	if (type < 0)
		return;
	const int32_t rows = database.GetRowCount(type);
	for (int32_t row = 0; row < rows; ++row)
	{
		uint32_t id = 0;
		if (!database.GetRowId(type, row, id))
			continue;
		const L_String* name = database.GetRowName(type, row);
		list.items.push_back({name != nullptr ? *name : L_String(), int32_t(id)});
	}
	L_String invalid;
	database.GetInvalidName(invalid, type);
	list.items.push_back({invalid, -1});
	int32_t invalidItem = -1;
	for (size_t item = 0; item < list.items.size(); ++item)
	{
		// Compared as signed, so a stored 0xFFFFFFFF equals -1 and selects the invalid entry.
		if (list.items[item].data == int32_t(value))
		{
			list.selection = int32_t(item);
			return;
		}
		if (list.items[item].data == -1 && invalidItem < 0)
			invalidItem = int32_t(item);
	}
	// No row has the value: the invalid entry is selected in its place.
	list.selection = invalidItem;
}

EnvironmentSettingsDialog::EnvironmentSettingsDialog(CWedDoc* document, UpdateHints& hints) : m_document(document), m_hints(hints)
{
	// The minimum and not 0, because several ranges, such as the grass ones, do not contain 0.
	for (int32_t trackbar = 0; trackbar < TrackbarCount; ++trackbar)
		m_positions[trackbar] = TrackbarRanges[trackbar].minimum;
}

bool EnvironmentSettingsDialog::HasWorld() const
{
	return m_document != nullptr && m_document->IsWorldLoaded();
}

// Accepts a missing document because MoveTrackbar and LeaveGrassEdit call it without testing for
// one.
void EnvironmentSettingsDialog::Changed()
{
	if (m_document != nullptr)
		m_document->SetModifiedFlag(true);
}

void EnvironmentSettingsDialog::SetPosition(Trackbar trackbar, int32_t position)
{
	const Range range = TrackbarRanges[trackbar];
	m_positions[trackbar] = std::clamp(position, range.minimum, range.maximum);
}

// Without a loaded world the humidity, wind and cloud controls keep their earlier values, while
// sky, fog and grass are still read. The limits are shown as the world holds them; CoupleLimits
// first runs when a trackbar moves.
bool EnvironmentSettingsDialog::Open()
{
	m_grassWaiting = false;
	m_grassApplyCount = 0;
	if (m_document == nullptr)
		return false;
	World& world = m_document->GetWorld();

	FillTableList(GetResourceDatabase(), "Precipitation", world.PrecipitationType, m_precipitation);
	FillTableList(GetResourceDatabase(), "Wind", world.WindType, m_windTypes);
	// Taken before SelectTableItem writes the lists' selections back. An id that is not in its
	// table is replaced by the invalid entry's there, and the comparison at the end then notices
	// it.
	const uint32_t precipitationBefore = world.PrecipitationType, windBefore = world.WindType;
	if (HasWorld())
	{
		const Trackbar floats[] = {MinHumidity, MaxHumidity, InitialHumidity, MinWindSpeed, MaxWindSpeed, InitialWindSpeed};
		const float values[] = {world.MinHumidity, world.MaxHumidity, world.InitialHumidity, world.MinWindSpeed, world.MaxWindSpeed, world.InitialWindSpeed};
		for (size_t n = 0; n < std::size(floats); ++n)
			m_positions[floats[n]] = Truncated(values[n], TrackbarRanges[floats[n]]);
		m_direction = DirectionDegrees(world.WindDirection);
		m_variance = Truncated(world.WindVariance, {0, 180});
		CloudLayer& clouds = m_document->GetEditContext().GetCloudLayer();
		m_positions[LowLightLevel] = clouds.GetMinDensity();
		m_positions[HighLightLevel] = clouds.GetMaxDensity();
		m_cloudsDisabled = !clouds.IsVisible();
		SelectTableItem(m_precipitation, true);
		SelectTableItem(m_windTypes, false);
	}

	m_useSkyBox = world.UseSkyBox != 0;
	// Needs m_useSkyBox set first, since that picks the table to list. It also clears the
	// selection, which the loop below then finds again.
	FillSkyList();
	for (size_t item = 0; item < m_sky.items.size(); ++item)
		if (m_sky.items[item].data == world.SkyIndex)
			m_sky.selection = int32_t(item);
	m_skyColor = world.SkyColor;
	m_wrapTexts[0] = Decimals5(world.SkyWrapU);
	m_wrapTexts[1] = Decimals5(world.SkyWrapV);
	m_fogColor = world.FogOfWarColor;
	// The trackbar runs opposite to the stored alpha: alpha 0.25 is position 75, and alpha 1 is
	// position 0.
	m_positions[FogOfWarAlpha] = Truncated((1.0f - world.FogOfWarAlpha) * 100.0f, TrackbarRanges[FogOfWarAlpha]);

	// Clamped while still unsigned, so a very large value becomes 8 instead of turning negative in
	// the cast.
	m_positions[GrassDensity] = int32_t(std::clamp<uint32_t>(world.GrassDensity, 2, 8));
	const Trackbar percents[] = {GrassSpringiness, GrassMotionResistance, GrassWindResponse, GrassObjectResponse, GrassHeight};
	const float grass[] = {world.GrassSpringiness, world.GrassMotionResistance, world.GrassWindResponse, world.GrassObjectResponse, world.GrassHeight};
	// The added half makes the truncation round to the nearest percent: 1.237 becomes 124.2 and so
	// 124.
	for (size_t n = 0; n < std::size(percents); ++n)
		m_positions[percents[n]] = Truncated(grass[n] * 100.0f + 0.5f, TrackbarRanges[percents[n]]);
	// Relies on the grass trackbars being consecutive in the enum, from GrassDensity to
	// GrassHeight.
	for (int32_t trackbar = GrassDensity; trackbar <= GrassHeight; ++trackbar)
		ShowGrassEdit(Trackbar(trackbar));

	m_grassAnimations.items.clear();
	m_grassAnimations.selection = -1;
	const CIdIndexedTable<GrassUVARecord>& animations = m_document->GetTables().GetGrassUVAs();
	ListPresentRows(animations, m_grassAnimations);
	SortByName(m_grassAnimations);
	// Matches the record's uva, which is what the world stores, not the row id. The first match in
	// name order ends the search.
	for (size_t item = 0; item < m_grassAnimations.items.size() && m_grassAnimations.selection < 0; ++item)
		if (animations[uint32_t(m_grassAnimations.items[item].data)].uva == world.GrassUvAnimation)
			m_grassAnimations.selection = int32_t(item);
	const uint32_t animationBefore = world.GrassUvAnimation;
	if (m_grassAnimations.selection < 0)
	{
		m_grassAnimations.selection = m_grassAnimations.items.empty() ? -1 : 0;
		world.GrassUvAnimation = FallbackGrassAnimation;
	}
	m_grassTint = world.GrassTint;
	m_useGrass = world.UseGrass != 0;

	// Opening changes the world only where it held a value the lists do not offer.
	if (world.PrecipitationType != precipitationBefore || world.WindType != windBefore || world.GrassUvAnimation != animationBefore)
		Changed();
	return true;
}

// A drag may end with its last grass change still waiting; it is applied here so that it is not
// lost.
void EnvironmentSettingsDialog::Close()
{
	Tick();
}

void EnvironmentSettingsDialog::Tick()
{
	if (m_grassWaiting)
		ApplyGrass();
}

// Brings one group to minimum <= initial <= maximum with minimum < maximum. The initial value
// wins: at 20, 60 and an initial 40, dragging the minimum to 50 pulls it back to 40, and an
// initial of 10 takes the minimum down to 10. If all three meet at 30, the maximum goes to 31.
void EnvironmentSettingsDialog::CoupleLimits(Trackbar minimum, Trackbar maximum, Trackbar initial)
{
	int32_t* positions = m_positions;
	if (positions[initial] < positions[minimum])
		SetPosition(minimum, positions[initial]);
	else if (positions[initial] > positions[maximum])
		SetPosition(maximum, positions[initial]);
	if (positions[maximum] <= positions[minimum])
		SetPosition(maximum, positions[minimum] + 1);
}

// Needs a document. It stores both groups and the cloud levels whole, because coupling may have
// moved trackbars other than the one the user touched.
void EnvironmentSettingsDialog::StoreTrackbars()
{
	World& world = m_document->GetWorld();
	world.SetMinHumidity(float(m_positions[MinHumidity]));
	world.SetMaxHumidity(float(m_positions[MaxHumidity]));
	world.SetInitialHumidity(float(m_positions[InitialHumidity]));
	world.SetMinWindSpeed(float(m_positions[MinWindSpeed]));
	world.SetMaxWindSpeed(float(m_positions[MaxWindSpeed]));
	world.SetInitialWindSpeed(float(m_positions[InitialWindSpeed]));
	// The dome has its own coverage and wind strength, which follow the initial values.
	SkyDome& dome = m_document->GetSkyDome();
	dome.cloudCoverage = float(m_positions[InitialHumidity]);
	dome.windStrength = float(m_positions[InitialWindSpeed]);
	CloudLayer& clouds = m_document->GetEditContext().GetCloudLayer();
	// Positions 0 to 255 are handed over as 0 to 1: 51 becomes 0.2.
	clouds.SetMinDensity(float(m_positions[LowLightLevel]) / 255.0f);
	clouds.SetMaxDensity(float(m_positions[HighLightLevel]) / 255.0f);
}

void EnvironmentSettingsDialog::MoveTrackbar(Trackbar trackbar, int32_t position, bool dragging)
{
	if (trackbar < 0 || trackbar >= TrackbarCount)
		return;
	SetPosition(trackbar, position);
	// Both groups are coupled whichever trackbar moved, so limits that Open read out of order are
	// put right at the first move. This must come before StoreTrackbars, which writes the
	// positions as they stand.
	CoupleLimits(MinHumidity, MaxHumidity, InitialHumidity);
	CoupleLimits(MinWindSpeed, MaxWindSpeed, InitialWindSpeed);
	if (HasWorld())
		StoreTrackbars();
	if (IsGrassTrackbar(trackbar))
	{
		StoreGrassTrackbar(trackbar);
		ShowGrassEdit(trackbar);
		// However many moves arrive between two ticks, the grass is applied once. The release, a
		// move without dragging, applies it immediately and clears the waiting mark.
		if (dragging)
			m_grassWaiting = true;
		else
			ApplyGrass();
	}
	else if (trackbar == FogOfWarAlpha && m_document != nullptr)
		m_document->GetWorld().SetFogOfWarAlpha(1.0f - float(m_positions[FogOfWarAlpha]) * 0.01f);
	Changed();
}

// Writes only the given trackbar's field. The others keep their exact values in the world, even
// where Open had to round or clamp them to show them.
void EnvironmentSettingsDialog::StoreGrassTrackbar(Trackbar trackbar)
{
	if (m_document == nullptr)
		return;
	World& world = m_document->GetWorld();
	const float value = float(m_positions[trackbar]) * 0.01f;
	switch (trackbar)
	{
	case GrassDensity: world.GrassDensity = uint32_t(m_positions[GrassDensity]); break;
	case GrassSpringiness: world.GrassSpringiness = value; break;
	case GrassMotionResistance: world.GrassMotionResistance = value; break;
	case GrassWindResponse: world.GrassWindResponse = value; break;
	case GrassObjectResponse: world.GrassObjectResponse = value; break;
	case GrassHeight: world.GrassHeight = value; break;
	default: break;
	}
}

// The height is shown in units with five decimals, so position 125 reads 1.25000; the other grass
// values are shown as the whole position.
void EnvironmentSettingsDialog::ShowGrassEdit(Trackbar trackbar)
{
	m_grassTexts[GrassSlot(trackbar)] = trackbar == GrassHeight ? Decimals5(float(m_positions[GrassHeight]) * 0.01f) : Integer(m_positions[trackbar]);
}

// Clears the waiting mark first, so a direct apply also settles a pending drag and the next Tick
// does not repeat it.
void EnvironmentSettingsDialog::ApplyGrass()
{
	m_grassWaiting = false;
	if (m_document == nullptr)
		return;
	Environment::ApplyGrassSettings(m_document->GetWorld().GetTerrain(), m_document->GetWorldGrassSettings(), 0);
	++m_grassApplyCount;
}

void EnvironmentSettingsDialog::TurnDirection(int32_t degrees)
{
	m_direction = std::clamp(degrees, 0, 360);
	if (!HasWorld())
		return;
	// (0, 1) turned clockwise by the dial's angle, which the rotation takes counter-clockwise.
	L_Rotation2D rotation;
	// Dial 90 becomes a turn of 270 counter-clockwise, which takes (0, 1) to (1, 0);
	// DirectionDegrees reads that back as 90. Dial 360 is a turn of 0 and reads back as 0.
	rotation.FromAngleDegrees(float(360 - m_direction));
	float x = 0.0f, y = 1.0f;
	rotation.Apply(x, y);
	const L_Vector direction(x, y, 0.0f, 1.0f);
	m_document->GetWorld().SetWindDirection(direction);
	m_document->GetSkyDome().windDirection = direction;
	Changed();
	m_hints.UpdateAllViews(nullptr, WindHintFamily, WindHintCode);
}

void EnvironmentSettingsDialog::TurnVariance(int32_t degrees)
{
	degrees = std::clamp(degrees, 0, 360);
	// Folds the dial's left half onto the right, since the variance only runs from 0 to 180: 200
	// becomes 160 and 360 becomes 0.
	m_variance = degrees > 180 ? 360 - degrees : degrees;
	if (!HasWorld())
		return;
	m_document->GetWorld().SetWindVariance(float(m_variance));
	Changed();
	m_hints.UpdateAllViews(nullptr, WindHintFamily, WindHintCode);
}

// Writes the selection to the world without marking a change: Open calls it too and decides that
// by comparing, while ChooseTableItem marks it itself. The invalid entry's -1 is stored as
// 0xFFFFFFFF.
void EnvironmentSettingsDialog::SelectTableItem(const List& list, bool precipitation)
{
	const ListItem* item = list.Selected();
	if (item == nullptr || !HasWorld())
		return;
	World& world = m_document->GetWorld();
	if (precipitation)
		world.SetPrecipitationType(uint32_t(item->data));
	else
		world.SetWindType(uint32_t(item->data));
}

void EnvironmentSettingsDialog::ChooseTableItem(List& list, int32_t item, bool precipitation)
{
	if (item < 0 || size_t(item) >= list.items.size())
		return;
	list.selection = item;
	SelectTableItem(list, precipitation);
	if (HasWorld())
		Changed();
}

void EnvironmentSettingsDialog::SelectPrecipitation(int32_t item)
{
	ChooseTableItem(m_precipitation, item, true);
}

void EnvironmentSettingsDialog::SelectWindType(int32_t item)
{
	ChooseTableItem(m_windTypes, item, false);
}

void EnvironmentSettingsDialog::DisableClouds(bool disable)
{
	m_cloudsDisabled = disable;
	if (m_document == nullptr)
		return;
	CTerrainEditContext& context = m_document->GetEditContext();
	if (disable)
		context.HideClouds();
	else
		context.GetCloudLayer().SetVisible(true);
	Changed();
}

void EnvironmentSettingsDialog::FillSkyList()
{
	m_sky.items.clear();
	m_sky.selection = -1;
	if (m_document == nullptr)
		return;
	const CDocumentTables& tables = m_document->GetTables();
	if (m_useSkyBox)
		ListPresentRows(tables.GetSkyBoxes(), m_sky);
	else
		ListPresentRows(tables.GetSkyDomes(), m_sky);
	SortByName(m_sky);
}

// The selected entry's textures go to the sky that is switched on.
void EnvironmentSettingsDialog::ShowSkyEntry()
{
	// The table is chosen below by which sky is enabled, but the list was filled by m_useSkyBox.
	// The two must agree, or the row id would be looked up in the wrong table.
	const ListItem* item = m_sky.Selected();
	if (item == nullptr)
		return;
	const CDocumentTables& tables = m_document->GetTables();
	if (m_document->GetSkyBox().IsEnabled())
	{
		const SkyBoxRecord& box = tables.GetSkyBoxes()[uint32_t(item->data)];
		int32_t faces[SkyBox::Faces];
		for (uint32_t face = 0; face < SkyBox::Faces; ++face)
			faces[face] = int32_t(box.textures[face]);
		m_document->GetSkyBox().SetFaceTextures(faces);
	}
	else
	{
		const SkyDomeRecord& dome = tables.GetSkyDomes()[uint32_t(item->data)];
		m_document->GetSkyDome().SetTexture(int32_t(dome.baseTexture));
		m_document->GetSkyDome().SetSecondTexture(int32_t(dome.cloudTexture));
	}
}

void EnvironmentSettingsDialog::UseSkyBox(bool skyBox)
{
	m_useSkyBox = skyBox;
	FillSkyList();
	if (m_document == nullptr)
		return;
	// A row id of one sky table means nothing in the other, so switching starts at the first entry
	// by name. With an empty list SkyIndex becomes -1.
	m_sky.selection = m_sky.items.empty() ? -1 : 0;
	World& world = m_document->GetWorld();
	world.UseSkyBox = skyBox ? 1 : 0;
	world.SkyIndex = m_sky.selection >= 0 ? m_sky.items[0].data : -1;
	SkyBox& box = m_document->GetSkyBox();
	SkyDome& dome = m_document->GetSkyDome();
	if (skyBox)
	{
		// Enabled before ShowSkyEntry, which asks IsEnabled where the new list's row ids belong;
		// the dome branch disables the box first for the same reason.
		box.SetEnabled(true);
		m_document->SetSkyDomeInUse(false);
		ShowSkyEntry();
		box.SetColor(world.SkyColor);
	}
	else
	{
		box.SetEnabled(false);
		m_document->SetSkyDomeInUse(true);
		ShowSkyEntry();
		// The dome is given the world's values again, since a colour chosen while the box was
		// enabled went only to the box.
		dome.SetColor(world.SkyColor);
		dome.SetWrap(world.SkyWrapU, world.SkyWrapV);
		dome.cloudCoverage = world.InitialHumidity;
		dome.windStrength = world.InitialWindSpeed;
		dome.windDirection = world.WindDirection;
	}
	Changed();
}

void EnvironmentSettingsDialog::SelectSky(int32_t item)
{
	if (m_document == nullptr || item < 0 || size_t(item) >= m_sky.items.size())
		return;
	m_sky.selection = item;
	m_document->GetWorld().SkyIndex = m_sky.items[size_t(item)].data;
	ShowSkyEntry();
	Changed();
}

// Axis 0 is U and 1 is V; only the lowest bit counts, which keeps the index inside the two texts.
// The edit shows the parsed number to five decimals, while the world keeps the float unrounded.
void EnvironmentSettingsDialog::LeaveWrapEdit(uint32_t axis, const L_String& text)
{
	const float value = text.ToFloat();
	m_wrapTexts[axis & 1] = Decimals5(value);
	if (m_document == nullptr)
		return;
	World& world = m_document->GetWorld();
	(axis & 1 ? world.SkyWrapV : world.SkyWrapU) = value;
	m_document->GetSkyDome().SetWrap(world.SkyWrapU, world.SkyWrapV);
	Changed();
}

void EnvironmentSettingsDialog::SetSkyColor(L_Color color)
{
	m_skyColor = color;
	if (m_document == nullptr)
		return;
	m_document->GetWorld().SkyColor = color;
	if (m_document->GetSkyBox().IsEnabled())
		m_document->GetSkyBox().SetColor(color);
	else
		m_document->GetSkyDome().SetColor(color);
	Changed();
	if (DocumentObserver* observer = m_document->GetObserver())
	{
		observer->InvalidateView();
		observer->RefreshMinimap();
	}
}

void EnvironmentSettingsDialog::SetFogOfWarColor(L_Color color)
{
	m_fogColor = color;
	if (m_document == nullptr)
		return;
	m_document->SetFogOfWarColor(color);
	Changed();
}

void EnvironmentSettingsDialog::RestoreFogOfWarDefault()
{
	L_Color color(DefaultFogOfWarColor);
	color.SetAlpha(1.0f); // the swatch shows no alpha and gives back an opaque colour
	// Moves the trackbar by hand, as no MoveTrackbar call follows; the world's alpha is set below
	// from the same position.
	m_positions[FogOfWarAlpha] = DefaultFogOfWarPosition;
	SetFogOfWarColor(color);
	if (m_document != nullptr)
		m_document->GetWorld().SetFogOfWarAlpha(1.0f - float(DefaultFogOfWarPosition) * 0.01f);
}

void EnvironmentSettingsDialog::UseGrass(bool use)
{
	m_useGrass = use;
	if (m_document == nullptr)
		return;
	m_document->GetWorld().UseGrass = use ? 1 : 0;
	ApplyGrass();
	Changed();
}

void EnvironmentSettingsDialog::SelectGrassAnimation(int32_t item)
{
	if (m_document == nullptr || item < 0 || size_t(item) >= m_grassAnimations.items.size())
		return;
	m_grassAnimations.selection = item;
	const uint32_t row = uint32_t(m_grassAnimations.items[size_t(item)].data);
	// The world stores the record's uva and not the row id, which is why Open searches by uva.
	m_document->GetWorld().GrassUvAnimation = m_document->GetTables().GetGrassUVAs()[row].uva;
	ApplyGrass();
	Changed();
}

void EnvironmentSettingsDialog::SetGrassTint(L_Color tint)
{
	m_grassTint = tint;
	if (m_document == nullptr)
		return;
	m_document->GetWorld().GrassTint = tint;
	ApplyGrass();
	Changed();
}

void EnvironmentSettingsDialog::LeaveGrassEdit(Trackbar trackbar, const L_String& text)
{
	if (!IsGrassTrackbar(trackbar))
		return;
	const Range range = TrackbarRanges[trackbar];
	if (trackbar == GrassHeight)
	{
		// Metres: the trackbar takes the hundredths truncated, the edit keeps what was typed.
		const float typed = text.ToFloat() * 100.0f;
		// A NaN fails the comparison and gives the minimum. Typing 3 makes 300, which is held to
		// 200 and shown as 2.00000.
		const float hundredths = typed >= float(range.minimum) ? std::min(typed, float(range.maximum)) : float(range.minimum);
		m_positions[GrassHeight] = int32_t(hundredths);
		m_grassTexts[GrassSlot(GrassHeight)] = Decimals5(hundredths * 0.01f);
	}
	else
	{
		// Clamped before the cast to signed, so a huge number ends at the maximum. For the
		// density, 1 becomes 2 and 20 becomes 8.
		m_positions[trackbar] = int32_t(std::clamp(text.ToUnsigned(), uint32_t(range.minimum), uint32_t(range.maximum)));
		ShowGrassEdit(trackbar);
	}
	// Reads the position set above, so it must come after both branches; ApplyGrass then works
	// from the stored value.
	StoreGrassTrackbar(trackbar);
	ApplyGrass();
	Changed();
}
