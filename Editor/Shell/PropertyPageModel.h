// What the Properties bar shows, without a window: the rows of the page of the current tool
// mode for the selection (each row kind at most once, in the order it was inserted, keeping the
// label, description and category it was inserted with), the normalising of an edited text and
// the dispatch of an edit to the write-back. The bar applies the rows to its grid as they
// change; the write-back stores accepted texts here.
#pragma once

#include "CPropertiesBarHook.h"
#include "ItemHost.h"
#include "L_String.h"
#include "L_Vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CLightItem;
class CMarkerItem;
class CSoundItem;
class CWedDoc;
class CWorldItem;
class L_PointerList;
class UpdateHints;

// One kind of row; the three priorities, the two radii, the fire rows and the opacity rows are
// one kind each.
enum class PropertyRow : uint8_t
{
	Name,
	PosX,
	PosY,
	PosZ,
	LockPosition,
	IsMaster,
	RotX,
	RotY,
	RotZ,
	ScaleX,
	ScaleY,
	ScaleZ,
	Hitpoints,
	Fire,
	PlayerId,
	FoodQuantity,
	OreQuantity,
	Opacity,
	Priority,
	Radius,
	Intensity,
	ConstantAttenuation,
	LinearAttenuation,
	QuadraticAttenuation,
	Volume,
	MinimumRange,
	MaximumRange,
	CreatureType,
	MaxCreatures,
	Amplitude,
	Count
};

inline constexpr size_t PropertyRowCount = size_t(PropertyRow::Count);

enum class PropertyEditor : uint8_t
{
	Text,
	Number,
	Choice
};

struct PropertyRowState
{
	bool present = false;
	uint32_t insertion = 0; // grows with every insertion, so a re-inserted row reads as new
	L_String label;
	L_String text;
	L_String description;
	L_String category; // empty: shown without category
	PropertyEditor editor = PropertyEditor::Text;
	std::vector<L_String> choices;
};

// Whose rows a page shows, or whose values the next edit would change: the tool mode and the
// ids of its items, in the order of the selection list; or the sun's key holder, which has no
// id. Nothing: no mode, no items.
struct PropertyTarget
{
	static constexpr int32_t Nothing = -1;

	int32_t mode = Nothing;
	bool sun = false;
	std::vector<uint32_t> ids;

	bool IsNothing() const { return mode == Nothing; }
	bool operator==(const PropertyTarget&) const = default;
};

// The ids of a tool's selection list, whose items are of the class of the tool mode's list, in
// list order.
std::vector<uint32_t> SelectionIds(int32_t mode, const L_PointerList& selection);

// What an accepted edit is applied to the world through; the tools' library fills it.
class PropertyWriteBackHandler
{
public:
	virtual ~PropertyWriteBackHandler() = default;
	// What an edit typed now would change, read from the document as the write-backs below
	// read it.
	virtual PropertyTarget GetTarget() const = 0;
	// The text is normalised already; the handler stores it in the row when it accepts it.
	virtual void ApplyItemProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplyMultipleItemsProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplyLightProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplyMultipleLightsProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplySoundProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplyMultipleSoundsProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplyMarkerProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplyMultipleMarkersProperty(PropertyRow row, const L_String& text) = 0;
	virtual void ApplyCameraProperty(PropertyRow row, const L_String& text) = 0;
};

class PropertyPageModel;
struct MarkerPropertyValue;

// The marker records the marker rows read and write; names compare case-sensitively.
inline constexpr char MarkerPriorityRecord[] = "DEFENSIVEOBJECTIVEPROPERTY_PRIORITY";
inline constexpr char MarkerMaxCreaturesRecord[] = "CREATURESPAWNPROPERTY_MAXCREATURES";
inline constexpr char MarkerCreatureTypeRecord[] = "CREATURESPAWNPROPERTY_CREATURETYPE";
inline constexpr char MarkerAmplitudeRecord[] = "WATERRIPPLEPROPERTY_AMPLITUDE";
// The first record of that name; null: none.
const MarkerPropertyValue* FindMarkerRecord(const CMarkerItem& marker, const char* name);
// The first record named as one of the four radius records, whichever comes first.
const MarkerPropertyValue* FindMarkerRadiusRecord(const CMarkerItem& marker);

// The write-back lives with the tools whose actions it records; it registers its maker as the
// program starts, and the bar makes one for its document. Null: edits change nothing.
using PropertyWriteBackMaker = std::unique_ptr<PropertyWriteBackHandler> (*)(CWedDoc& document, PropertyPageModel& page, UpdateHints* hints);
void SetPropertyWriteBackMaker(PropertyWriteBackMaker maker);
PropertyWriteBackMaker GetPropertyWriteBackMaker();

class PropertyPageModel
{
public:
	static constexpr int32_t NoPage = PropertyTarget::Nothing;
	// A page is the document's tool mode whose selection it shows.
	static constexpr int32_t ItemsMode = ItemHost::ToolModeObjects;
	static constexpr int32_t MarkersMode = ItemHost::ToolModeMarkers;
	static constexpr int32_t SoundsMode = ItemHost::ToolModeSounds;
	static constexpr int32_t LightsMode = ItemHost::ToolModeLighting;
	static constexpr int32_t CameraMode = ItemHost::ToolModeCameraPlanes;

	explicit PropertyPageModel(CWedDoc& document) : m_document(document) {}

	// Pages. ShowSelection picks the page of the document's tool mode for the list (the tool's
	// own selection list of its item class); an empty list, or a mode without a page, empties
	// the grid. A list holding the sun's key holder alone shows the sun.
	void ShowSelection(const L_PointerList& selection);
	// No page: no rows to type into.
	void ClearPage();
	// A tool's list handing over its selection: shown only when the document is in that tool's
	// mode (false otherwise, the page kept). An Undo or Redo in another mode reselects the
	// items of its own tool, which the page of the mode in force cannot read.
	bool ShowSelectionOf(SelectionOwner owner, const L_PointerList& selection);
	void AddCommonRows(int32_t mode);
	void ShowItemProperties(const CWorldItem& item);
	void ShowMultipleItemProperties(const L_PointerList& selection);
	void ShowLightProperties(const CLightItem& light);
	void ShowMultipleLightProperties();
	void ShowSoundProperties(const CSoundItem& sound);
	void ShowMultipleSoundProperties();
	void ShowMarkerProperties(const CMarkerItem& marker);
	void ShowMultipleMarkerProperties();
	void ShowCameraProperties(const CWorldItem& point);

	// Rows.
	void DeleteAllRows();
	const PropertyRowState& GetRow(PropertyRow row) const { return m_rows[size_t(row)]; }
	bool HasRow(PropertyRow row) const { return GetRow(row).present; }
	void SetRowText(PropertyRow row, const L_String& text); // nothing for a missing row
	const std::vector<PropertyRow>& GetOrder() const { return m_order; } // insertion order
	int32_t GetPage() const { return m_page; }
	// The items whose values the rows show; nothing for an empty grid.
	const PropertyTarget& GetShown() const { return m_shown; }
	// The page's name ("Item Properties" ...), or the bar's own, "Properties", with no page.
	const L_String& GetTitle() const;
	// Grows with every change of rows or texts, so a window can skip a sync that has nothing new.
	uint32_t GetRevision() const { return m_revision; }

	// Edits. OnPropertyChanged is the grid's end of an edit: the same text does nothing, else
	// the text is normalised and handed to the write-back of the tool mode. The grid stores
	// nothing itself: what the write-back accepts it stores in the row. An edit of a page that
	// is not what the write-back would change is refused, and the document's selection shown.
	void SetWriteBack(PropertyWriteBackHandler* handler) { m_writeBack = handler; }
	void OnPropertyChanged(PropertyRow row, const L_String& oldText, const L_String& newText);
	// Normalises the text for the row; false refuses it (text that is not a number in a number
	// row, a scale of 0 or below, a negative number in an unsigned row). Rows without a range
	// keep the text as entered.
	bool ClampValue(L_String& text, PropertyRow row) const;

	// Every label a row is shown with on some page, the variants' too.
	static std::vector<L_String> RowLabels();
	static L_String FloatText(float value); // five decimals, fixed
	static L_String FlagText(bool value) { return L_String(value ? "True" : "False"); }

private:
	enum class Variant : uint8_t
	{
		Plain,
		Multiple, // "Fire Cover", "Transparency"
		Decal, // the priorities and radii by page
		Light,
		Marker
	};

	void Insert(PropertyRow row, Variant variant = Variant::Plain);
	void Remove(PropertyRow row);
	// Inserts the row when missing and writes the text.
	void Show(PropertyRow row, const L_String& text, Variant variant = Variant::Plain);
	void ShowPosition(const L_Vector& position);
	void BeginPage(int32_t mode, const char* title);
	void FillItemRows(const CWorldItem& item, bool multiple);

	CWedDoc& m_document;
	PropertyWriteBackHandler* m_writeBack = nullptr;
	PropertyTarget m_shown;
	std::array<PropertyRowState, PropertyRowCount> m_rows;
	std::vector<PropertyRow> m_order;
	int32_t m_page = NoPage;
	L_String m_title;
	uint32_t m_insertions = 0;
	uint32_t m_revision = 0;
};
