/*
 * Decides which property rows the bar shows for the active tool's selection, fills them, and
 * passes edits on to the write-back. ShowSelection chooses a page from the tool mode and the
 * number of items; the page methods then insert, remove and retext entries of m_rows, with m_order
 * keeping their sequence and m_revision counting changes. It also records in m_shown which items
 * the page stands for. OnPropertyChanged clamps the typed text and compares that record with the
 * write-back's target before applying anything, so a page has to be shown before it can be edited.
 */
#include "PropertyPageModel.h"

#include "CCameraWaypointItem.h"
#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CLightItem.h"
#include "CLightList.h"
#include "CMapObject.h"
#include "CMarkerItem.h"
#include "CMarkerTypeList.h"
#include "CPlaceableCatalog.h"
#include "CSoundItem.h"
#include "CSoundList.h"
#include "CWedDoc.h"
#include "L_PointerList.h"
#include "L_Terrain.h"
#include "World.h"

#include <cfloat>
#include <cstdio>
#include <vector>

namespace
{
// The fixed wording of a row. Insert finds it by using the PropertyRow value as an index into
// RowTexts, so a new row kind needs its line at the matching place in that table.
struct RowText
{
	const char* label;
	// Stays visible until SetRowText replaces it, which the pages for several lights, sounds or
	// markers do not do.
	const char* initial;
	const char* description;
	const char* category;
	PropertyEditor editor;
};

// One line a row kind, in the kinds' order; the variants of a kind follow below.
constexpr RowText RowTexts[PropertyRowCount] = {
	{"Name", "", "The name of the object.", "", PropertyEditor::Text},
	{"PosX", "0.00", "The X coordinate of the position.", "Position", PropertyEditor::Number},
	{"PosY", "0.00", "The Y coordinate of the position.", "Position", PropertyEditor::Number},
	{"PosZ", "0.00", "The Z coordinate of the position.", "Position", PropertyEditor::Number},
	{"Lock Position", "False", "Whether or not an object adjusts to height.", "Position", PropertyEditor::Choice},
	{"Is Master", "False", "Whether an object is master of an object group.", "Joinable Objects", PropertyEditor::Choice},
	{"RotX", "0.00", "The rotation about the X axis.", "Rotation", PropertyEditor::Number},
	{"RotY", "0.00", "The rotation about the Y axis.", "Rotation", PropertyEditor::Number},
	{"RotZ", "0.00", "The rotation about the Z axis.", "Rotation", PropertyEditor::Number},
	{"ScaleX", "1.00", "The scale in the X direction.", "Scale", PropertyEditor::Number},
	{"ScaleY", "1.00", "The scale in the Y direction.", "Scale", PropertyEditor::Number},
	{"ScaleZ", "1.00", "The scale in the Z direction.", "Scale", PropertyEditor::Number},
	{"Hitpoints", "50", "The amount of life of an object.", "Health", PropertyEditor::Number},
	{"Fire Dmg.", "0.5", "The amount of damage taken per second.", "Health", PropertyEditor::Number},
	{"PlayerID", "0", "The player controlling an item.", "", PropertyEditor::Number},
	{"Food Quantity", "0", "The amount of food an item beings with.", "Resources", PropertyEditor::Number},
	{"Ore Quantity", "0", "The amount of ore an item beings with.", "Resources", PropertyEditor::Number},
	{"Opacity", "1.0", "How opaque an item is.", "Appearance", PropertyEditor::Number},
	{"Priority", "0", "The priority of a decal.", "", PropertyEditor::Number},
	{"Radius", "1.0", "The range of a light.", "Appearance", PropertyEditor::Number},
	{"Intensity", "1.0", "How intense a light should appear.", "Appearance", PropertyEditor::Number},
	{"Constant Attenuation", "1.0", "How a light should fade constantly.", "Attenuation", PropertyEditor::Number},
	{"Linear Attenuation", "1.0", "How a light should fade linearly.", "Attenuation", PropertyEditor::Number},
	{"Quadratic Attenuation", "1.0", "How a light should fade quadratically.", "Attenuation", PropertyEditor::Number},
	{"Volume", "0", "How loud a sound is.", "Sound", PropertyEditor::Number},
	{"Minimum Range", "0", "The nearest distance from a sound before the volume fades.", "Sound", PropertyEditor::Number},
	{"Maximum Range", "0", "The furthest distance at which a sound can be heard.", "Sound", PropertyEditor::Number},
	{"Creature Type", "Crow", "The type of creature to spawn.", "Creature Spawn Point", PropertyEditor::Choice},
	{"Max Creatures", "1.0", "The most creatures the point keeps alive.", "Creature Spawn Point", PropertyEditor::Number},
	{"Amplitude", "1.0", "The amplitude of a generated wave.", "Wave Generation", PropertyEditor::Number},
};

constexpr RowText FireCover = {"Fire Cover", "0.5", "The amount of fire covering an item.", "Health", PropertyEditor::Number};
constexpr RowText Transparency = {"Transparency", "1.0", "How transparent an item is.", "Appearance", PropertyEditor::Number};
constexpr RowText LightPriority = {"Priority", "0", "How important it is for a light to be on.", "", PropertyEditor::Number};
constexpr RowText MarkerPriority = {"Priority", "0", "The priority of a defensive waypoint.", "Defensive Waypoint", PropertyEditor::Number};
constexpr RowText MarkerRadius = {"Radius", "1.0", "The radius of effect of a marker.", "Markers", PropertyEditor::Number};
// RowLabels reads the variants from here, so a new variant has to be added to this list as well as
// to the choice in Insert.
constexpr const RowText* RowVariants[] = {&FireCover, &Transparency, &LightPriority, &MarkerPriority, &MarkerRadius};

// A marker's radius can be stored under any of these labels; FindMarkerRadiusRecord accepts
// whichever it meets first.
constexpr const char* RadiusRecords[] = {
	"SCRIPTWAYPOINTPROPERTY_RADIUS",
	"CREATURESPAWNPROPERTY_RADIUS",
	"DEFENSIVEOBJECTIVEPROPERTY_RADIUS",
	"WATERRIPPLEPROPERTY_RADIUS",
};

// These types decide the extra rows of a marker's page: a waypoint has no radius, a spawn point
// adds its creature rows, a defensive marker its priority and a ripple its amplitude. A type not
// named here gets the radius alone.
constexpr int32_t WaypointType = 1;
constexpr int32_t SpawnType = 2;
constexpr int32_t DefensiveType = 3;
constexpr int32_t RippleType = 5;

L_String UnsignedText(uint32_t value)
{
	L_String text;
	text.SetUnsigned(value);
	return text;
}

L_String IntText(int32_t value)
{
	L_String text;
	text.SetInt(value);
	return text;
}

// Guards the casts to CMapObject. It relies on the unit, building and object kinds being
// consecutive values.
bool IsMapObjectKind(int32_t kind)
{
	return kind >= int32_t(PlaceableUnit) && kind <= int32_t(PlaceableObject);
}

// Trimmed text starting with a minus sign and not reading as zero.
bool IsNegative(const L_String& text)
{
	for (uint32_t i = 0; i < text.GetLength(); ++i)
	{
		const char16_t ch = text[i];
		if (ch == u' ' || ch == u'\t')
			continue;
		// The first character that is not a blank decides. "-3" is negative, while "-0" is not and
		// goes on to be read as an unsigned number.
		return ch == u'-' && text.ToFloat() != 0.0f;
	}
	return false;
}

bool IsDigit(char16_t ch)
{
	return ch >= u'0' && ch <= u'9';
}

// Spaces aside at either end, one decimal number: a sign, digits with at most one point among
// them, and an exponent with digits. No words ("abc", "inf", "nan"), no hexadecimal, nothing
// empty: a number row reads nothing else as 0.
bool IsNumberText(const L_String& text)
{
	uint32_t at = 0, end = text.GetLength();
	while (at < end && (text[at] == u' ' || text[at] == u'\t'))
		++at;
	while (end > at && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
		--end;
	if (at < end && (text[at] == u'-' || text[at] == u'+'))
		++at;
	uint32_t digits = 0;
	bool point = false;
	// A second point ends the loop, so "1.2.3" stops before ".3" and is refused by the final test.
	// Digits may stand on either side of the point: "5." and ".5" both pass.
	for (; at < end && (IsDigit(text[at]) || (text[at] == u'.' && !point)); ++at)
	{
		point = point || text[at] == u'.';
		digits += IsDigit(text[at]) ? 1 : 0;
	}
	// Refuses empty text, a lone sign and a lone point before an exponent is looked at, so "e5" is
	// not a number either.
	if (digits == 0)
		return false;
	if (at < end && (text[at] == u'e' || text[at] == u'E'))
	{
		++at;
		if (at < end && (text[at] == u'-' || text[at] == u'+'))
			++at;
		// Remembers where the exponent's digits should begin; if the scan does not move on from
		// here, as with "1e" or "1e+", the text is refused.
		const uint32_t exponent = at;
		while (at < end && IsDigit(text[at]))
			++at;
		if (at == exponent)
			return false;
	}
	// Anything left over makes the text invalid: "0x10" stops at the x and "12 3" at the inner
	// blank.
	return at == end;
}

// One row's limits. ClampValue reads isFloat to choose between clamping a float and limiting an
// unsigned count, for which low is not used.
struct Range
{
	PropertyRow row;
	bool isFloat;
	float low;
	float high;
};

// Has a meaning for unsigned rows alone, where a negative largest value cannot occur. Float rows
// are clamped to whatever numbers they carry.
constexpr float NoLimit = -1.0f;

// The rows with a range; a float row's low and high clamp it, an unsigned row's high is its
// largest value (NoLimit: none).
constexpr Range Ranges[] = {
	{PropertyRow::PosZ, true, -1000.0f, 1000.0f},
	{PropertyRow::RotX, true, -180.0f, 180.0f},
	{PropertyRow::RotY, true, -180.0f, 180.0f},
	{PropertyRow::RotZ, true, -180.0f, 180.0f},
	{PropertyRow::ScaleX, true, -180.0f, 180.0f},
	{PropertyRow::ScaleY, true, -180.0f, 180.0f},
	{PropertyRow::ScaleZ, true, -180.0f, 180.0f},
	{PropertyRow::Hitpoints, false, 0.0f, NoLimit},
	{PropertyRow::Fire, true, 0.0f, FLT_MAX},
	{PropertyRow::PlayerId, false, 0.0f, 9.0f},
	{PropertyRow::FoodQuantity, false, 0.0f, NoLimit},
	{PropertyRow::OreQuantity, false, 0.0f, NoLimit},
	{PropertyRow::Opacity, true, 0.0f, 1.0f},
	{PropertyRow::Priority, false, 0.0f, 100.0f},
	{PropertyRow::Radius, true, 0.0f, 64.0f},
	{PropertyRow::ConstantAttenuation, true, 0.0f, 10.0f},
	{PropertyRow::LinearAttenuation, true, 0.0f, 5.0f},
	{PropertyRow::QuadraticAttenuation, true, 0.0f, 1.0f},
	{PropertyRow::Intensity, true, -10.0f, 10.0f},
	{PropertyRow::Volume, true, 0.0f, 1.0f},
	{PropertyRow::MinimumRange, true, 10.0f, 50.0f},
	{PropertyRow::MaximumRange, true, 20.0f, 100.0f},
	{PropertyRow::MaxCreatures, false, 0.0f, 50.0f},
	{PropertyRow::Amplitude, true, 0.0f, 2.5f},
};

PropertyWriteBackMaker& WriteBackMaker()
{
	// One slot for the whole program, shared by the setter and the getter below, and null until a
	// maker is set.
	static PropertyWriteBackMaker maker = nullptr;
	return maker;
}

// An item of a tool's selection list, by the list's item class.
const CWorldItem& ItemOfList(int32_t mode, const void* value)
{
	// The list holds void pointers, so each must first be cast back to the class it was stored as.
	// The conversion to CWorldItem then happens on a typed pointer, which lets the compiler adjust
	// the address if the base does not lie at the start of the object. A mode that does not match
	// the list would break this.
	switch (mode)
	{
	case PropertyPageModel::MarkersMode:
		return *static_cast<const CMarkerItem*>(value);
	case PropertyPageModel::SoundsMode:
		return *static_cast<const CSoundItem*>(value);
	case PropertyPageModel::LightsMode:
		return *static_cast<const CLightItem*>(value);
	case PropertyPageModel::CameraMode:
		return *static_cast<const CCameraWaypointItem*>(value);
	default:
		return *static_cast<const CWorldItem*>(value);
	}
}

bool IsScaleRow(PropertyRow row)
{
	return row == PropertyRow::ScaleX || row == PropertyRow::ScaleY || row == PropertyRow::ScaleZ;
}
} // namespace

// Returns the first record with the label, or null when the marker has none. The page then falls
// back to a value of its own, such as priority 0 or amplitude 0.
const MarkerPropertyValue* FindMarkerRecord(const CMarkerItem& marker, const char* name)
{
	const L_String wanted(name);
	for (const MarkerPropertyValue& value : marker.GetValues())
		if (value.label == wanted)
			return &value;
	return nullptr;
}

const MarkerPropertyValue* FindMarkerRadiusRecord(const CMarkerItem& marker)
{
	// The marker's values are the outer loop, so with several radius records the first in the
	// marker's order wins, whatever the order of the names.
	for (const MarkerPropertyValue& value : marker.GetValues())
		for (const char* name : RadiusRecords)
			if (value.label == L_String(name))
				return &value;
	return nullptr;
}

// Lists the ids in selection order. Holding ids instead of pointers lets a page remember its items
// without touching them again, even if they are deleted in the meantime.
std::vector<uint32_t> SelectionIds(int32_t mode, const L_PointerList& selection)
{
	std::vector<uint32_t> ids;
	for (const L_PointerList::Node* node = selection.GetHead(); node != nullptr; node = node->next)
		ids.push_back(ItemOfList(mode, node->value).GetId());
	return ids;
}

void SetPropertyWriteBackMaker(PropertyWriteBackMaker maker)
{
	WriteBackMaker() = maker;
}

PropertyWriteBackMaker GetPropertyWriteBackMaker()
{
	return WriteBackMaker();
}

std::vector<L_String> PropertyPageModel::RowLabels()
{
	// The result lists rows first and variants after them, without removing repeats: "Priority"
	// comes up three times and "Radius" twice.
	std::vector<L_String> labels;
	for (const RowText& row : RowTexts)
		labels.emplace_back(row.label);
	for (const RowText* variant : RowVariants)
		labels.emplace_back(variant->label);
	return labels;
}

L_String PropertyPageModel::FloatText(float value)
{
	char buffer[64];
	// Five decimals for each float row, so 0.5 reads "0.50000". The buffer has room for the
	// largest float, which takes 39 digits before the point.
	std::snprintf(buffer, sizeof buffer, "%.5f", double(value));
	return L_String(buffer);
}

void PropertyPageModel::DeleteAllRows()
{
	// Resets the states but leaves m_page alone; ClearPage and BeginPage set that themselves.
	for (PropertyRowState& state : m_rows)
		state = PropertyRowState();
	m_order.clear();
	++m_revision;
}

void PropertyPageModel::Insert(PropertyRow row, Variant variant)
{
	PropertyRowState& state = m_rows[size_t(row)];
	// A row already present keeps its text, its place and its wording, even when another variant
	// is asked for. To change the wording the row has to be removed first.
	if (state.present)
		return;
	const RowText* texts = &RowTexts[size_t(row)];
	// Just these combinations have wording of their own; any other variant, such as Decal, keeps
	// the line from RowTexts.
	if (variant == Variant::Multiple && row == PropertyRow::Fire)
		texts = &FireCover;
	else if (variant == Variant::Multiple && row == PropertyRow::Opacity)
		texts = &Transparency;
	else if (variant == Variant::Light && row == PropertyRow::Priority)
		texts = &LightPriority;
	else if (variant == Variant::Marker && row == PropertyRow::Priority)
		texts = &MarkerPriority;
	else if (variant == Variant::Marker && row == PropertyRow::Radius)
		texts = &MarkerRadius;
	state.present = true;
	// The counter is not reset by DeleteAllRows, so a row that is removed and inserted again gets
	// a new, higher number and can be told from its earlier self.
	state.insertion = ++m_insertions;
	state.label = L_String(texts->label);
	state.text = L_String(texts->initial);
	state.description = L_String(texts->description);
	state.category = L_String(texts->category);
	state.editor = texts->editor;
	state.choices.clear();
	if (row == PropertyRow::LockPosition || row == PropertyRow::IsMaster)
		state.choices = {L_String("True"), L_String("False")};
	else if (row == PropertyRow::CreatureType)
	{
		// Filled once, as the row is inserted.
		const CIdIndexedTable<AmbientLifeEntry>& creatures = m_document.GetMarkers().GetAmbientLife();
		// Ids can have gaps, so each one up to the limit is looked up, and missing entries or
		// those not marked present are left out of the choices.
		for (uint32_t id = 0; id < creatures.GetIdLimit(); ++id)
			if (const AmbientLifeEntry* entry = creatures.Find(id); entry != nullptr && entry->present)
				state.choices.push_back(entry->name);
	}
	m_order.push_back(row);
	++m_revision;
}

void PropertyPageModel::Remove(PropertyRow row)
{
	PropertyRowState& state = m_rows[size_t(row)];
	if (!state.present)
		return;
	// The whole state is reset, so a later Insert starts again from the table's initial text and
	// puts the row at the end of m_order.
	state = PropertyRowState();
	// Insert adds a row to the order just when it is absent, so there is a single entry to erase.
	std::erase(m_order, row);
	++m_revision;
}

void PropertyPageModel::SetRowText(PropertyRow row, const L_String& text)
{
	PropertyRowState& state = m_rows[size_t(row)];
	// Equal text leaves m_revision untouched, so showing the same item again does not count as a
	// change. An absent row is ignored; Show is the way to make it appear.
	if (!state.present || state.text == text)
		return;
	state.text = text;
	++m_revision;
}

void PropertyPageModel::Show(PropertyRow row, const L_String& text, Variant variant)
{
	// Insert must come first because SetRowText skips absent rows. A present row passes through
	// Insert unchanged and gets just the new text.
	Insert(row, variant);
	SetRowText(row, text);
}

void PropertyPageModel::ShowPosition(const L_Vector& position)
{
	Show(PropertyRow::PosX, FloatText(position.x));
	Show(PropertyRow::PosY, FloatText(position.y));
	Show(PropertyRow::PosZ, FloatText(position.z));
}

void PropertyPageModel::BeginPage(int32_t mode, const char* title)
{
	m_title = L_String(title);
	// Rows are rebuilt only when the mode differs from the page's. Within one mode they stay, so
	// moving from item to item changes what differs, and each fill method has to remove the rows
	// its item does not need.
	if (m_page != mode)
	{
		AddCommonRows(mode);
		m_page = mode;
	}
}

void PropertyPageModel::AddCommonRows(int32_t mode)
{
	DeleteAllRows();
	Insert(PropertyRow::Name);
	// A camera point shows its name and nothing else.
	if (mode != CameraMode)
	{
		Insert(PropertyRow::PosX);
		Insert(PropertyRow::PosY);
		Insert(PropertyRow::PosZ);
	}
	if (mode == ItemsMode)
		for (PropertyRow row : {PropertyRow::RotX, PropertyRow::RotY, PropertyRow::RotZ, PropertyRow::ScaleX, PropertyRow::ScaleY, PropertyRow::ScaleZ})
			Insert(row);
	if (mode == LightsMode)
	{
		for (PropertyRow row : {PropertyRow::Radius, PropertyRow::Intensity, PropertyRow::ConstantAttenuation, PropertyRow::LinearAttenuation,
				 PropertyRow::QuadraticAttenuation})
			Insert(row, Variant::Light);
		// Rows appear in the order they are inserted, so on a fresh light page the priority
		// follows the attenuations.
		Insert(PropertyRow::Priority, Variant::Light);
	}
	if (mode == SoundsMode)
		for (PropertyRow row : {PropertyRow::Volume, PropertyRow::MinimumRange, PropertyRow::MaximumRange})
			Insert(row);
}

bool PropertyPageModel::ShowSelectionOf(SelectionOwner owner, const L_PointerList& selection)
{
	int32_t mode = ItemsMode;
	switch (owner)
	{
	case SelectionOwner::Objects:
		mode = ItemsMode;
		break;
	case SelectionOwner::Markers:
		mode = MarkersMode;
		break;
	case SelectionOwner::Sounds:
		mode = SoundsMode;
		break;
	case SelectionOwner::Lights:
		mode = LightsMode;
		break;
	case SelectionOwner::CameraPoints:
		mode = CameraMode;
		break;
	}
	// A selection change in a list whose tool is not active must not replace the page of the
	// active one. The bar is left as it is and the caller gets false.
	if (m_document.GetToolMode() != mode)
		return false;
	ShowSelection(selection);
	return true;
}

const L_String& PropertyPageModel::GetTitle() const
{
	// Static because the method returns a reference, which has to stay valid after the call.
	static const L_String bar("Properties");
	return m_page == NoPage ? bar : m_title;
}

void PropertyPageModel::ClearPage()
{
	DeleteAllRows();
	m_page = NoPage;
	// Without this the emptied bar would still name the last items as its target, and an edit
	// arriving late could match them.
	m_shown = PropertyTarget();
}

void PropertyPageModel::ShowSelection(const L_PointerList& selection)
{
	const int32_t mode = m_document.GetToolMode();
	const uint32_t count = selection.GetCount();
	// Other tool modes have no page and clear the bar, whatever is selected.
	const bool paged = mode == ItemsMode || mode == MarkersMode || mode == SoundsMode || mode == LightsMode || mode == CameraMode;
	if (count == 0 || !paged)
	{
		ClearPage();
		return;
	}
	// The empty selection has returned above, so the list has a head here.
	const void* first = selection.GetHead()->value;
	// The target starts as the ids of the whole selection; the camera page and a global light
	// narrow it below.
	PropertyTarget shown{mode, false, SelectionIds(mode, selection)};
	if (mode == CameraMode)
	{
		// The camera page shows one point: the first, which a rename goes to.
		ShowCameraProperties(ItemOfList(mode, first));
		// The selection holds at least one item, so this only shortens the list. With points 4, 7
		// and 9 selected, the target is 4.
		shown.ids.resize(1);
	}
	else if (count == 1)
	{
		switch (mode)
		{
		case ItemsMode:
			ShowItemProperties(*static_cast<const CWorldItem*>(first));
			break;
		case MarkersMode:
			ShowMarkerProperties(*static_cast<const CMarkerItem*>(first));
			break;
		case SoundsMode:
			ShowSoundProperties(*static_cast<const CSoundItem*>(first));
			break;
		case LightsMode:
		{
			const auto& light = *static_cast<const CLightItem*>(first);
			ShowLightProperties(light);
			// The global light is identified by the flag and not by an id, so its target carries
			// an empty list.
			if (light.IsGlobal())
				shown = PropertyTarget{LightsMode, true, {}};
			break;
		}
		default:
			break;
		}
	}
	else if (mode == ItemsMode)
		ShowMultipleItemProperties(selection);
	else if (mode == MarkersMode)
		ShowMultipleMarkerProperties();
	else if (mode == SoundsMode)
		ShowMultipleSoundProperties();
	else
		ShowMultipleLightProperties();
	// Stored after the page is filled, on the single path that shows something; the early return
	// leaves the cleared target in place.
	m_shown = std::move(shown);
}

void PropertyPageModel::FillItemRows(const CWorldItem& item, bool multiple)
{
	const int32_t kind = item.GetKind();
	// Decals, effects and other kinds are not map objects, so the pointer stays null for them. The
	// branches below use it just for kinds that passed this test.
	const CMapObject* object = IsMapObjectKind(kind) ? static_cast<const CMapObject*>(&item) : nullptr;
	// May be null even for a map object, so each use of the type checks it first.
	const CPlaceableType* type = object != nullptr ? m_document.GetCatalog().GetTypeRecord(kind, item.GetTypeIndex()) : nullptr;
	const Variant variant = multiple ? Variant::Multiple : Variant::Plain;

	L_String name;
	item.GetName(name);
	Show(PropertyRow::Name, name);
	// Each condition has a Remove beside it, because the page may still hold rows from an item of
	// another kind.
	if (kind == int32_t(PlaceableDecal))
		Show(PropertyRow::Priority, UnsignedText(static_cast<const CDecalItem&>(item).GetPriority()), Variant::Decal);
	else
		Remove(PropertyRow::Priority);

	L_Vector position;
	item.GetPosition(position);
	ShowPosition(position);

	if (kind == int32_t(PlaceableObject))
	{
		Show(PropertyRow::LockPosition, FlagText(item.IsLocked()));
		// The row appears just for an object that has members; a single object has nothing to be
		// master of.
		if (object->HasMembers())
			Show(PropertyRow::IsMaster, FlagText(object->IsMaster()));
		else
			Remove(PropertyRow::IsMaster);
	}
	else
	{
		Remove(PropertyRow::LockPosition);
		Remove(PropertyRow::IsMaster);
	}

	Show(PropertyRow::RotX, FloatText(item.GetAngleX()));
	Show(PropertyRow::RotY, FloatText(item.GetAngleY()));
	Show(PropertyRow::RotZ, FloatText(item.GetAngleZ()));
	L_Vector scale;
	item.GetScale(scale);
	// Replaces the general scale read above, so the three scale rows of an effect show the same
	// number.
	if (kind == int32_t(PlaceableEffect))
	{
		// An effect has one scale, for time and size alike.
		const float own = static_cast<const CEffectItem&>(item).GetEffectScale();
		scale = L_Vector(own, own, own, 1.0f);
	}
	Show(PropertyRow::ScaleX, FloatText(scale.x));
	Show(PropertyRow::ScaleY, FloatText(scale.y));
	Show(PropertyRow::ScaleZ, FloatText(scale.z));

	const bool isUnitOrBuilding = kind == int32_t(PlaceableUnit) || kind == int32_t(PlaceableBuilding);
	const bool isObject = kind == int32_t(PlaceableObject);
	// Units and buildings show hit points without asking their type; an object needs a type record
	// that says it has health.
	if (isUnitOrBuilding || (isObject && type != nullptr && type->hasHealth != 0))
		Show(PropertyRow::Hitpoints, UnsignedText(object->hitPoints));
	else
		Remove(PropertyRow::Hitpoints);

	// Buildings and objects have this row, units do not.
	if (kind == int32_t(PlaceableBuilding) || isObject)
		Show(PropertyRow::Fire, FloatText(object->fireDamage), variant);
	else
		Remove(PropertyRow::Fire);

	if (kind == int32_t(PlaceableDecal))
		Show(PropertyRow::Opacity, FloatText(static_cast<const CDecalItem&>(item).GetOpacity()), variant);
	else if (kind == int32_t(PlaceableEffect))
		Show(PropertyRow::Opacity, FloatText(static_cast<const CEffectItem&>(item).GetOpacity()), variant);
	else
		Remove(PropertyRow::Opacity);

	// Count stands for "no resource" and equals neither row in the loop below, so both are then
	// removed.
	PropertyRow resourceRow = PropertyRow::Count;
	if (isObject && type != nullptr && type->resourceGenerated != CPlaceableType::None)
	{
		if (const DatabaseNameRecord* resource = m_document.GetTables().GetGameResources().Find(type->resourceGenerated))
		{
			// The resource is recognised by its name in the table, not by its index. A resource
			// with another name shows no quantity row.
			if (resource->text == L_String("Food"))
				resourceRow = PropertyRow::FoodQuantity;
			else if (resource->text == L_String("Ore"))
				resourceRow = PropertyRow::OreQuantity;
		}
	}
	// At most one of the two rows stays. An object that generates ore shows the ore row and loses
	// the food row left by the item before it.
	for (PropertyRow row : {PropertyRow::FoodQuantity, PropertyRow::OreQuantity})
		if (row == resourceRow)
			Show(row, UnsignedText(object->resourceQuantity));
		else
			Remove(row);

	// An object whose type is significant for a player shows the row when it is selected alone,
	// but not when several items are selected.
	const bool showsPlayer = multiple ? isUnitOrBuilding : isUnitOrBuilding || (isObject && type != nullptr && type->playerSignificant != 0);
	if (showsPlayer)
		Show(PropertyRow::PlayerId, IntText(object->player));
	else
		Remove(PropertyRow::PlayerId);
}

void PropertyPageModel::ShowItemProperties(const CWorldItem& item)
{
	BeginPage(ItemsMode, "Item Properties");
	FillItemRows(item, false);
}

void PropertyPageModel::ShowMultipleItemProperties(const L_PointerList& selection)
{
	BeginPage(ItemsMode, "Item Properties");
	// Each item fills the same rows in turn, so the last one decides both the values and which
	// rows remain. A building followed by a decal ends with the decal's priority and without hit
	// points.
	for (const L_PointerList::Node* node = selection.GetHead(); node != nullptr; node = node->next)
		FillItemRows(*static_cast<const CWorldItem*>(node->value), true);
}

void PropertyPageModel::ShowLightProperties(const CLightItem& light)
{
	BeginPage(LightsMode, "Light Properties");
	// The rows show the key their edits write, the one in force at midnight; between two keys
	// the light's evaluated values would be neither's.
	const CLightKeyframe* key = light.GetKeyframeAt(0.0f);
	// Stands in when the light has no key at that time, so the rows show a default keyframe. It
	// has to live as long as the reference below.
	const CLightKeyframe none;
	const CLightKeyframe& shown = key != nullptr ? *key : none;
	// Done before the test for the global light because it is the one row both sorts of light
	// share.
	Show(PropertyRow::Intensity, FloatText(shown.intensity), Variant::Light);
	if (light.IsGlobal())
	{
		// The sun has only its strength here; the rest is the light dialog's.
		const std::vector<PropertyRow> rows = m_order;
		// Walks a copy of the order, because Remove erases from m_order and would invalidate the
		// iteration.
		for (PropertyRow row : rows)
			if (row != PropertyRow::Intensity)
				Remove(row);
		return;
	}
	// After a global light the page is still in lights mode, so BeginPage has not rebuilt the rows
	// that were removed for it. Their absence is noticed here and the full set inserted again.
	if (!HasRow(PropertyRow::Name) || !HasRow(PropertyRow::PosX))
		AddCommonRows(LightsMode);
	L_String name;
	light.GetName(name);
	Show(PropertyRow::Name, name);
	L_Vector position;
	light.GetPosition(position);
	ShowPosition(position);
	Show(PropertyRow::Priority, UnsignedText(shown.priority), Variant::Light);
	Show(PropertyRow::Radius, FloatText(shown.range), Variant::Light);
	// Needed a second time: if AddCommonRows has just run, the intensity row is back at its
	// initial "1.0".
	Show(PropertyRow::Intensity, FloatText(shown.intensity), Variant::Light);
	Show(PropertyRow::ConstantAttenuation, FloatText(shown.constantAttenuation));
	Show(PropertyRow::LinearAttenuation, FloatText(shown.linearAttenuation));
	Show(PropertyRow::QuadraticAttenuation, FloatText(shown.quadraticAttenuation));
}

void PropertyPageModel::ShowMultipleLightProperties()
{
	// No values are filled in. When the page has just been built, the rows show their initial
	// texts, such as a radius of "1.0".
	BeginPage(LightsMode, "Light Properties");
}

void PropertyPageModel::ShowSoundProperties(const CSoundItem& sound)
{
	BeginPage(SoundsMode, "Sound Properties");
	const std::vector<SoundNode>& nodes = sound.GetNodes();
	// A sound without nodes leaves the rows as BeginPage had them.
	if (nodes.empty())
		return;
	// The position rows make sense for a single node. With several there is no one position to
	// show or edit, so the rows go; Show brings them back for the next sound with one node.
	if (nodes.size() == 1)
		ShowPosition(nodes.front().position);
	else
		for (PropertyRow row : {PropertyRow::PosX, PropertyRow::PosY, PropertyRow::PosZ})
			Remove(row);
	L_String name;
	sound.GetName(name);
	Show(PropertyRow::Name, name);
	Show(PropertyRow::Volume, FloatText(sound.GetVolume()));
	Show(PropertyRow::MinimumRange, FloatText(sound.GetMinimumRange()));
	Show(PropertyRow::MaximumRange, FloatText(sound.GetMaximumRange()));
}

void PropertyPageModel::ShowMultipleSoundProperties()
{
	BeginPage(SoundsMode, "Sound Properties");
}

void PropertyPageModel::ShowMarkerProperties(const CMarkerItem& marker)
{
	BeginPage(MarkersMode, "Marker Properties");
	L_String name;
	marker.GetName(name);
	Show(PropertyRow::Name, name);
	L_Vector position;
	marker.GetPosition(position);
	ShowPosition(position);

	const int32_t type = marker.GetMarkerType();
	if (type != WaypointType)
	{
		// A marker without a radius record shows 1.0, the same value as the row's initial text.
		const MarkerPropertyValue* radius = FindMarkerRadiusRecord(marker);
		Show(PropertyRow::Radius, FloatText(radius != nullptr ? radius->floatValue : 1.0f), Variant::Marker);
	}
	else
		Remove(PropertyRow::Radius);

	if (type == DefensiveType)
	{
		// Only defensive markers reach this; a missing record reads as priority 0.
		const MarkerPropertyValue* priority = FindMarkerRecord(marker, MarkerPriorityRecord);
		Show(PropertyRow::Priority, IntText(priority != nullptr ? priority->longValue : 0), Variant::Marker);
	}
	else
		Remove(PropertyRow::Priority);

	if (type == SpawnType)
	{
		const MarkerPropertyValue* most = FindMarkerRecord(marker, MarkerMaxCreaturesRecord);
		Show(PropertyRow::MaxCreatures, IntText(most != nullptr ? most->longValue : 0));
		// The last record wins; without one, or with an index that names no creature, the
		// row shows nothing rather than a creature the marker does not have.
		const MarkerPropertyValue* creature = nullptr;
		// Runs through to the end without stopping, unlike FindMarkerRecord, which returns the
		// first match.
		for (const MarkerPropertyValue& value : marker.GetValues())
			if (value.label == L_String(MarkerCreatureTypeRecord))
				creature = &value;
		L_String creatureName;
		// The sign is tested before the cast, since -1 would become 4294967295 as an unsigned id.
		if (creature != nullptr && creature->longValue >= 0)
			if (const AmbientLifeEntry* entry = m_document.GetMarkers().GetAmbientLife().Find(uint32_t(creature->longValue)))
				creatureName = entry->name;
		Show(PropertyRow::CreatureType, creatureName);
	}
	else
	{
		Remove(PropertyRow::MaxCreatures);
		Remove(PropertyRow::CreatureType);
	}

	if (type == RippleType)
	{
		const MarkerPropertyValue* amplitude = FindMarkerRecord(marker, MarkerAmplitudeRecord);
		Show(PropertyRow::Amplitude, FloatText(amplitude != nullptr ? amplitude->floatValue : 0.0f));
	}
	else
		Remove(PropertyRow::Amplitude);
}

void PropertyPageModel::ShowMultipleMarkerProperties()
{
	BeginPage(MarkersMode, "Marker Properties");
}

void PropertyPageModel::ShowCameraProperties(const CWorldItem& point)
{
	BeginPage(CameraMode, "Camera Properties");
	L_String name;
	point.GetName(name);
	Show(PropertyRow::Name, name);
}

// Brings typed text into the row's range, rewriting it in place. False means the text is refused
// and the caller must drop the edit; true means the text can be written.
bool PropertyPageModel::ClampValue(L_String& text, PropertyRow row) const
{
	float low = 0.0f;
	float high = 0.0f;
	bool isFloat = true;
	bool ranged = false;
	// These two limits depend on the loaded world, so they are worked out here and not kept in the
	// Ranges table. The low end stays 0.
	if (row == PropertyRow::PosX || row == PropertyRow::PosY)
	{
		// The terrain's extent; without a world the position stays at the origin.
		const L_Terrain* terrain = m_document.GetWorld().GetTerrain();
		high = terrain == nullptr ? 0.0f : float(row == PropertyRow::PosX ? terrain->GetWorldWidth() : terrain->GetWorldHeight());
		ranged = true;
	}
	for (const Range& range : Ranges)
		if (range.row == row)
		{
			low = range.low;
			high = range.high;
			isFloat = range.isFloat;
			ranged = true;
		}
	// Rows without a range, such as the name and the choice rows, pass exactly as typed.
	if (!ranged)
		return true;
	// Tested before any conversion, so that text which is not a number is refused and not written
	// as some value.
	if (!IsNumberText(text))
		return false;
	if (isFloat)
	{
		float value = text.ToFloat();
		// A scale of nothing or less would flatten or mirror the model; refused, not clamped.
		if (IsScaleRow(row) && !(value > 0.0f))
			return false;
		// "200" typed for a rotation becomes "180.00000". For scales the table's negative low end
		// has no effect, since values of zero or less were refused above.
		value = value < low ? low : value;
		value = value > high ? high : value;
		text = FloatText(value);
		return true;
	}
	// A negative count is refused rather than wrapped to a huge one.
	if (IsNegative(text))
		return false;
	// The count is formatted again from its value, so what is written is a plain number without
	// blanks or a sign.
	uint32_t value = text.ToUnsigned();
	// NoLimit is tested first because converting -1 to unsigned would be undefined. With a limit,
	// "12" for the player becomes "9".
	if (high != NoLimit && value > uint32_t(high))
		value = uint32_t(high);
	text = UnsignedText(value);
	return true;
}

void PropertyPageModel::OnPropertyChanged(PropertyRow row, const L_String& oldText, const L_String& newText)
{
	if (newText == oldText)
		return;
	// ClampValue rewrites its argument, so it works on a copy and the caller's text stays as
	// typed.
	L_String text = newText;
	// A refused value or a missing write-back ends the edit without any change.
	if (!ClampValue(text, row) || m_writeBack == nullptr)
		return;
	// Typed into the page of other items than the edit would change (a path that changed them
	// left the page as it was): nothing is written, and the bar shows what an edit now changes.
	if (!(m_writeBack->GetTarget() == m_shown))
	{
		m_document.ShowSelectionInPropertiesBar();
		return;
	}
	const int32_t mode = m_document.GetToolMode();
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	// Past the target check, the active tool decides which write-back method gets the text, in its
	// clamped form. The row's own text is not set here.
	switch (mode)
	{
	case ItemsMode:
	{
		// The count is taken from the live selection: several items use the group form, one the
		// single form, and an empty selection writes nothing.
		const uint32_t count = catalog.GetSelection().GetCount();
		if (count > 1)
			m_writeBack->ApplyMultipleItemsProperty(row, text);
		else if (count == 1)
			m_writeBack->ApplyItemProperty(row, text);
		break;
	}
	case MarkersMode:
	{
		const uint32_t count = m_document.GetMarkers().GetSelection().GetCount();
		if (count > 1)
			m_writeBack->ApplyMultipleMarkersProperty(row, text);
		else if (count == 1)
			m_writeBack->ApplyMarkerProperty(row, text);
		break;
	}
	case SoundsMode:
	{
		const uint32_t count = m_document.GetSounds().GetSelectedItems().GetCount();
		if (count > 1)
			m_writeBack->ApplyMultipleSoundsProperty(row, text);
		else if (count == 1)
			m_writeBack->ApplySoundProperty(row, text);
		break;
	}
	case LightsMode:
		// Unlike the cases above there is no test for an empty selection: the single form also
		// serves when no point light is selected, as a global light's target carries no ids.
		if (m_document.GetPointLights().GetSelectedItems().GetCount() > 1)
			m_writeBack->ApplyMultipleLightsProperty(row, text);
		else
			m_writeBack->ApplyLightProperty(row, text);
		break;
	case CameraMode:
		// There is no group form here, since the camera page stands for one point however many are
		// selected.
		m_writeBack->ApplyCameraProperty(row, text);
		break;
	default:
		break;
	}
}
