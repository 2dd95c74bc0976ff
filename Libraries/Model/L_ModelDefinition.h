// What a model is made of, as a "0LMD" file says: its skeleton, its mesh parts with their
// meshes and weights per variant, materials and textures, animation groups, the child models,
// effects and cloths attached to it, rigid bodies, attachment points and animation events.
// Loaded once into the model system's cache; instances read it and never change it.
//
// The reader checks every count against what remains of the file before allocating, and every
// event's data (at least its slot index) within the event data block: a file whose structure
// is broken is refused, and a failed load leaves the definition empty. An index into another of
// the file's lists that names an entry the file does not hold (a variant's mesh, material or
// texture, a group, an animation's event, a rigid-body set's member, a cloth's bone list or
// rigid-body set) is dropped with one warning naming it, and the rest of the model is used, so
// consumers index every list unchecked.
#pragma once

#include "L_AnimationEvent.h"
#include "L_AnimationGroup.h"
#include "L_ModelDefinitionRecords.h"
#include "L_TwoLevelTable.h"

#include <cstdint>
#include <string>
#include <vector>

class L_ArchiveStreamSource;
class L_File;
class L_String;
struct L_PointerListNode;

class L_ModelDefinition
{
public:
	static constexpr char FileTag[] = "0LMD";
	static constexpr float OldestVersion = 1.0f;
	static constexpr float NewestVersion = 1.7f;
	static constexpr uint32_t VisibilityFlagCount = 12;
	static constexpr uint32_t TextureSlotCount = 16;
	// The attachment points the editor reads: the preview's height and a placed object's two
	// boxes (visibility and footprint).
	static constexpr uint32_t PreviewPoint = 2;
	static constexpr uint32_t VisibilityPoint = 5;
	static constexpr uint32_t FootprintPoint = 6;

	L_ModelDefinition() = default;
	L_ModelDefinition(const L_ModelDefinition&) = delete;
	L_ModelDefinition& operator=(const L_ModelDefinition&) = delete;
	~L_ModelDefinition() { ReleaseEffects(); }

	// Life cycle. Load resets, reads from an open file at its data header and, on success,
	// resolves the effects; on false the definition holds what was read (GetLoadError says
	// why). The two entry points reset again on failure, so they leave either a whole
	// definition or an empty one. Reset releases the effect definitions and restores the
	// defaults.
	bool Load(L_File& file);
	bool LoadFromFile(const L_String& path);
	bool LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry);
	void Reset();
	const char* GetLoadError() const { return m_loadError; }
	// The references the last load dropped, one line each (the first MaxWarningLines of them),
	// and how many it dropped; a load that dropped any reports them in one message through the
	// message presenter.
	static constexpr uint32_t MaxWarningLines = 16;
	const std::vector<std::string>& GetLoadWarnings() const { return m_loadWarnings; }
	uint32_t GetDroppedReferenceCount() const { return m_droppedCount; }

	// Effects: one definition per effect attachment, by archive index or, for a name, a blank
	// one; null where none could be had. ReleaseEffects gives them all back.
	void ResolveEffects();
	void ReleaseEffects();
	uint32_t GetEffectCount() const { return uint32_t(effects.size()); }
	L_PointerListNode* GetEffectDefinition(uint32_t effect) const { return effect < m_effectDefinitions.size() ? m_effectDefinitions[effect] : nullptr; }

	// The group the map names for an animation number; null past the map or for -1.
	const L_AnimationGroup* GetAnimationGroup(uint32_t animation) const;
	// The alternative of an attachment point; null when the model has no such point.
	const L_AttachmentPoint* GetAttachmentPoint(uint32_t point, uint32_t alternative) const { return attachmentPoints.Get(point, alternative); }
	// The data of an event: its slot index and parameters, dataSize bytes.
	const uint8_t* GetEventData(const L_AnimationEvent& event) const { return eventData.data() + event.dataOffset; }

	float GetVersion() const { return m_version; }

	// Read as the file has them; the counts are the arrays' sizes.
	bool referencesByIndex = false; // the skeleton references
	bool secondFlag = false; // read and kept
	int32_t animationSetIdentifier = -1; // equal identifiers share group numbering
	std::vector<L_AnimationGroup> groups;
	std::vector<L_ResourceReference> skeletons; // only the first is used
	std::vector<L_IndexSet> boneLists;
	std::vector<L_ModelVector> vectors;
	std::vector<L_ModelPart> parts;
	std::vector<L_ResourceList> materialLists;
	std::vector<L_TextureEntry> textures;
	std::vector<L_ResourceList> secondLists; // read and kept
	std::vector<L_AttachmentDefinition> attachments;
	std::vector<L_EffectAttachmentDefinition> effects;
	std::vector<L_ClothAttachmentDefinition> cloths;
	std::vector<L_RigidBodyDefinition> rigidBodies;
	std::vector<L_IndexSet> rigidBodySets;
	std::vector<L_ModelPair> pairs;
	std::vector<L_AnimationEvent> events;
	std::vector<uint8_t> eventData;
	L_TwoLevelTable<L_AttachmentPoint> attachmentPoints; // point, then alternative
	std::vector<int32_t> groupMap; // animation number to group, -1 none
	uint8_t partVisibility[VisibilityFlagCount] = {};
	int32_t defaultMaterialList = -1;
	int32_t defaultTextures[TextureSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
	int32_t trailerValue = -1; // read and kept
	uint32_t slotValues[TextureSlotCount] = {}; // texture-coordinate index per stage

private:
	struct Counts;
	bool Read(L_File& file);
	bool LoadOpened(L_File& file, bool opened); // closes it, and resets on failure
	bool ReadCounts(L_File& file, Counts& counts);
	bool ReadLists(L_File& file, const Counts& counts);
	bool ReadAttachmentPoints(L_File& file);
	bool ReadEvents(L_File& file, const Counts& counts);
	bool ReadTrailer(L_File& file, uint32_t partCount);
	bool CheckEventData();
	void DropDanglingReferences();
	void Warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
	void ReportWarnings(const L_File& file) const;
	bool Fail(const char* message);

	float m_version = 0.0f;
	std::vector<L_PointerListNode*> m_effectDefinitions; // in effect order
	const char* m_loadError = "";
	std::vector<std::string> m_loadWarnings;
	uint32_t m_droppedCount = 0;
};
