// What the lake panel shows and does, without a window: the lakes in use and the chosen one,
// the lake tool and the settings each tool shows, the water-translucency reset, and the
// commands of the lake menu (copy and paste of settings, bottom colours, water level, the
// properties sheet recorded as undo entries). The panel's widgets only mirror it.
#pragma once

#include "CLake.h"
#include "DocumentObserver.h"
#include "L_String.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class CWedDoc;
class ViewCamera;

inline constexpr char16_t ResetWaterTranslucencyQuestion[] =
	u"Are you sure you want to restore all water translucencies to their default settings?";

class LakePanelModel
{
public:
	// The hints that refill the list: lakes came or went, their names changed, a world was made
	// or opened.
	static constexpr int32_t HintLakesChanged = DocumentObserver::HintLakesChanged;
	static constexpr int32_t HintLakeRenamed = DocumentObserver::HintLakeNamesChanged;
	static constexpr int32_t HintWorldBuilt = DocumentObserver::HintWorldBuilt;
	static constexpr const char* ToolNames[4] = {"Paint Water", "Paint Surface Alpha", "Smooth Surface Alpha", "Roughen Surface Alpha"};

	struct Entry
	{
		L_String name;
		uint32_t id;
	};
	// Which tool settings show (and whether the fixed value may be edited).
	struct ToolControls
	{
		bool maximumDepth = false;
		bool useFixedValue = false;
		bool fixedValue = false;
		bool fixedValueEnabled = false;
		bool roughenRange = false;
		bool resetTranslucency = false;
	};

	explicit LakePanelModel(CWedDoc* document) : m_document(document) {}

	// The first showing: the list, the tool and the sliders from the document.
	void InitialUpdate();
	// 60 and 61 refill the list, and so does 48 (another world, with its own lakes); true when
	// the list was filled again.
	bool OnUpdate(int32_t code);

	// The lakes in use, by name, and the chosen one (its list position; -1 none).
	const std::vector<Entry>& GetLakes() const { return m_lakes; }
	int32_t GetSelection() const { return m_selection; }
	void Select(int32_t position);
	// A right click on list position: true (the entry chosen) when the menu is to show, false
	// below the last entry.
	bool ContextMenuAt(int32_t position);
	// A double click: the camera looks at the chosen lake's centre from where it looked.
	bool MoveCameraToLake(ViewCamera& camera) const;

	// The tool and its settings.
	int32_t GetTool() const;
	void ChooseTool(int32_t tool);
	ToolControls GetToolControls() const;
	bool IsUsingFixedValue() const;
	void SetUsingFixedValue(bool used);
	int32_t GetMaximumDepthSlider() const;
	int32_t GetFixedValueSlider() const;
	int32_t GetRoughenRangeSlider() const;
	void MoveMaximumDepthSlider(int32_t position);
	void MoveFixedValueSlider(int32_t position);
	void MoveRoughenRangeSlider(int32_t position);

	// After the designer agreed: every vertex's water translucency back to its default, the
	// lakes' surfaces with it. Not an undo entry.
	void ResetWaterTranslucency();

	// The properties sheet edits the chosen lake live between Begin and End; End puts the lake
	// back and, on OK, records the change as one entry (with the bottom's colouring when the
	// bottom settings changed). False without a chosen lake.
	bool BeginProperties();
	void EndProperties(bool ok);
	// The sheet renamed the lake: its entry follows.
	void RenameEntry(uint32_t id, const L_String& name);

	// The texture the water surface reflects, by name (empty for none), and its choice; the
	// panel keeps both hidden.
	L_String GetSkyTextureName() const;
	void ChooseSkyTexture(int32_t index);

	void ColorLakeBottom();
	float GetChosenLevel() const;
	void SetWaterLevel(float level);
	void CopyData();
	bool HasCopiedData() const { return m_copied.has_value(); }
	void PasteData();
	void PasteDataToAll();

private:
	struct CopiedSettings
	{
		L_Color surfaceColour;
		uint32_t gridFactor;
		int32_t textureAnimation;
		float reflectivity, viscosity;
		float bottomStartDepth, bottomEndDepth;
		L_Color bottomStart, bottomEnd;
		uint8_t ripples, randomRipples;
		float dampening;
		uint32_t updateInterval;
	};

	void FillLakeList();
	CLake* Chosen() const;
	// The change from the lake's state now to state as one entry (merged into the current one
	// when asked), with the bottom's colouring as its sub-action when the bottom changed.
	void RecordChange(CLake& lake, const CLake& state, bool merge);
	void Paste(CLake& lake, bool merge);
	void Refresh();

	CWedDoc* m_document;
	std::vector<Entry> m_lakes;
	int32_t m_selection = -1;
	std::optional<CopiedSettings> m_copied;
	// The open properties sheet's lake as it was, with its members' colours.
	std::optional<CLake> m_before;
	std::vector<std::pair<uint32_t, L_Color>> m_keptColours;
};
