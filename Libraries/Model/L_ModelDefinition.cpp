/*
 * Reads a model definition from a file or archive entry into the lists of one L_ModelDefinition.
 * The counts come first and size the lists that follow, so everything is read strictly in file
 * order, with the version deciding which fields are present. A read failure ends the load with a
 * message in m_loadError, whereas most references to missing entries are dropped with a warning.
 * Effect definitions are acquired only after the whole read has succeeded.
 */
#include "L_ModelDefinition.h"

#include "EffectCaches.h"
#include "L_DataHeader.h"
#include "L_File.h"
#include "L_ModelFileRead.h"
#include "L_String.h"
#include "MessagePresenter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
constexpr uint32_t ListRecordVersion = 100; // after material and second resource lists
constexpr uint32_t PointTableVersion = 100;
constexpr float RigidBodySetVersion = 1.0f;

// count records of at least bytesEach bytes, each read by read(file, record).
template <typename T, typename Read>
bool ReadRecords(L_File& file, std::vector<T>& records, uint32_t count, uint64_t bytesEach, Read read)
{
	// Tested before the resize, so a count that is refused allocates nothing.
	if (!FitsInFile(file, count, bytesEach))
		return false;
	records.resize(count);
	for (T& record : records)
	{
		if (!read(file, record))
			return false;
	}
	return true;
}

// For record types that supply their own MinimumFileBytes and Read.
template <typename T>
bool ReadRecords(L_File& file, std::vector<T>& records, uint32_t count)
{
	return ReadRecords(file, records, count, T::MinimumFileBytes, [](L_File& f, T& record)
		{ return record.Read(f); });
}

// The version word follows the list in the file, which is why callers add 4 to the list's minimum
// size.
bool ReadListRecord(L_File& file, L_ResourceList& list)
{
	uint32_t version = 0;
	return list.Read(file) && file.ReadU32(version) && version == ListRecordVersion;
}

// A u32 count of words, the first N kept.
template <typename T, size_t N>
bool ReadKeptWords(L_File& file, T (&kept)[N])
{
	uint32_t count = 0;
	return file.ReadU32(count) && ReadKeptValues(file, count, kept, uint32_t(N));
}

// -1 means no reference and passes. With a count of 3, the values -1 to 2 pass, while -2 and 3 do
// not.
bool IndexWithin(int64_t index, size_t count)
{
	return index == -1 || (index >= 0 && uint64_t(index) < count);
}
}

// The counts of the file's second chunk; a count its version does not carry is 0.
struct L_ModelDefinition::Counts
{
	uint32_t groups = 0, skeletons = 0, parts = 0, materialLists = 0, textures = 0, secondLists = 0;
	uint32_t attachments = 0, effects = 0, cloths = 0, eventDataSize = 0, pairs = 0, events = 0;
	uint32_t boneLists = 0, rigidBodies = 0, rigidBodySets = 0, vectors = 0;
};

// Returns false so that a reader can fail and name the reason in one statement. Only the pointer
// is kept, so the message must be a string literal or live as long.
bool L_ModelDefinition::Fail(const char* message)
{
	m_loadError = message;
	return false;
}

void L_ModelDefinition::Reset()
{
	// The effect nodes were acquired one by one and have to be handed back; emptying the vector
	// alone would not release them.
	ReleaseEffects();
	m_version = 0.0f;
	m_loadError = "";
	m_loadWarnings = {};
	m_droppedCount = 0;
	referencesByIndex = secondFlag = false;
	animationSetIdentifier = -1;
	groups = {};
	skeletons = {};
	boneLists = {};
	vectors = {};
	parts = {};
	materialLists = {};
	textures = {};
	secondLists = {};
	attachments = {};
	effects = {};
	cloths = {};
	rigidBodies = std::vector<L_RigidBodyDefinition>(); // the shapes go with them
	rigidBodySets = {};
	pairs = {};
	events = {};
	eventData = {};
	attachmentPoints.Free();
	groupMap = {};
	std::fill(std::begin(partVisibility), std::end(partVisibility), uint8_t(0));
	defaultMaterialList = -1;
	std::fill(std::begin(defaultTextures), std::end(defaultTextures), -1);
	trailerValue = -1;
	std::fill(std::begin(slotValues), std::end(slotValues), 0u);
}

// Adds one node per effect in the same order, so an index into effects also fits
// m_effectDefinitions. An effect not given by index takes a blank definition to keep the two
// aligned.
void L_ModelDefinition::ResolveEffects()
{
	ReleaseEffects();
	m_effectDefinitions.reserve(effects.size());
	for (const L_EffectAttachmentDefinition& effect : effects)
		m_effectDefinitions.push_back(effect.byIndex ? AcquireEffectDefinition(effect.resource.index) : AcquireBlankEffectDefinition());
}

void L_ModelDefinition::ReleaseEffects()
{
	for (L_PointerListNode* node : m_effectDefinitions)
		ReleaseEffectDefinitionNode(node);
	// Emptied after the release, so a repeated call does not release the same nodes twice.
	m_effectDefinitions = {};
}

// Goes from animation number through groupMap to the group. With a map of {2, -1} and three
// groups, animation 0 gives groups[2], while animations 1 and 2 give null.
const L_AnimationGroup* L_ModelDefinition::GetAnimationGroup(uint32_t animation) const
{
	if (animation >= groupMap.size() || groupMap[animation] < 0 || uint32_t(groupMap[animation]) >= groups.size())
		return nullptr;
	return &groups[uint32_t(groupMap[animation])];
}

bool L_ModelDefinition::ReadCounts(L_File& file, Counts& c)
{
	// The order of this table is the order in the file. For a 1.3 file these twelve counts are
	// followed by one discarded word and the bone-list count; the rigid-body and vector counts
	// stay 0.
	uint32_t* const common[] = {&c.groups, &c.skeletons, &c.parts, &c.materialLists, &c.textures, &c.secondLists, &c.attachments, &c.effects, &c.cloths, &c.eventDataSize, &c.pairs, &c.events};
	for (uint32_t* count : common)
	{
		if (!file.ReadU32(*count))
			return false;
	}
	// Files before 1.7 hold one more word here. It has to be consumed, or every later count would
	// be read from the wrong place.
	uint32_t discarded = 0;
	if (m_version < 1.7f && !file.ReadU32(discarded))
		return false;
	if (m_version >= 1.3f && !file.ReadU32(c.boneLists))
		return false;
	if (m_version >= 1.4f && (!file.ReadU32(c.rigidBodies) || !file.ReadU32(c.rigidBodySets)))
		return false;
	if (m_version >= 1.5f && !file.ReadU32(c.vectors))
		return false;
	// A 1.0 file stores no material lists, whatever its count says.
	if (m_version < 1.1f)
		c.materialLists = 0;
	return true;
}

// Chunks 3 to 13: skeleton references to cloth attachments.
bool L_ModelDefinition::ReadLists(L_File& file, const Counts& c)
{
	if (!ReadResourceReferences(file, referencesByIndex, c.skeletons, skeletons))
		return Fail("skeleton references");
	if (!ReadRecords(file, boneLists, c.boneLists, L_IndexSet::MinimumFileBytes, [](L_File& f, L_IndexSet& set)
			{ return set.ReadBoneList(f); }))
		return Fail("bone lists");
	if (!ReadRecords(file, vectors, c.vectors, L_ModelVector::FileBytes, [](L_File& f, L_ModelVector& v)
			{ return v.Read(f); }))
		return Fail("vectors");
	if (!ReadRecords(file, parts, c.parts))
		return Fail("parts");
	if (!ReadRecords(file, materialLists, c.materialLists, L_ResourceList::MinimumFileBytes + 4, ReadListRecord))
		return Fail("material lists");
	if (!ReadRecords(file, textures, c.textures))
		return Fail("texture entries");
	if (!ReadRecords(file, secondLists, c.secondLists, L_ResourceList::MinimumFileBytes + 4, ReadListRecord))
		return Fail("second resource lists");
	// The index map is read only when there are groups. Otherwise groupMap stays empty and
	// GetAnimationGroup returns null for every animation.
	if (c.groups != 0)
	{
		// A group takes its version, identifier, weight, variant count and flags at least.
		uint32_t mapCount = 0;
		if (!ReadRecords(file, groups, c.groups, 20, [](L_File& f, L_AnimationGroup& group)
				{ return group.Load(f); }))
			return Fail("animation groups");
		if (!file.ReadU32(mapCount) || !ReadMeshArray(file, groupMap, mapCount))
			return Fail("group index map");
	}
	if (!ReadRecords(file, attachments, c.attachments))
		return Fail("attachments");
	if (!ReadRecords(file, effects, c.effects))
		return Fail("effects");
	if (!ReadRecords(file, cloths, c.cloths))
		return Fail("cloth attachments");
	return true;
}

// The file holds a length for each list and then the points of all lists in one run: lengths 2, 0
// and 1 are followed by three points.
bool L_ModelDefinition::ReadAttachmentPoints(L_File& file)
{
	uint32_t version = 0, pointCount = 0;
	std::vector<uint32_t> lengths;
	if (!file.ReadU32(version) || version != PointTableVersion || !file.ReadU32(pointCount) || !ReadMeshArray(file, lengths, pointCount))
		return false;
	// Summed in 64 bits, so that large 32-bit lengths cannot wrap to a small total and pass the
	// size test.
	uint64_t total = 0;
	for (uint32_t length : lengths)
		total += length;
	if (!FitsInFile(file, total, L_AttachmentPoint::FileBytes))
		return false;
	attachmentPoints.Build(lengths);
	for (L_AttachmentPoint& point : attachmentPoints.GetElements())
	{
		if (!point.Read(file))
			return false;
	}
	return true;
}

bool L_ModelDefinition::ReadEvents(L_File& file, const Counts& c)
{
	// Without events no event data is read either, even if its size is not 0.
	if (c.events == 0)
		return true;
	if (!ReadRecords(file, events, c.events, L_AnimationEvent::FileBytes, [](L_File& f, L_AnimationEvent& e)
			{
			uint32_t version = 0; // any version is accepted
			return f.ReadU32(version) && ReadValue(f, e.identifier) && ReadValue(f, e.phase) && f.ReadU32(e.dataSize) && f.ReadU32(e.dataOffset) && ReadValue(f, e.flagA) && ReadValue(f, e.flagB); }))
		return Fail("events");
	if (c.eventDataSize == 0)
		return Fail("events without event data");
	if (!ReadMeshArray(file, eventData, c.eventDataSize))
		return Fail("event data");
	return true;
}

// The visibility values have no count word of their own; the file stores one per part, so the part
// count from the second chunk is passed in.
bool L_ModelDefinition::ReadTrailer(L_File& file, uint32_t partCount)
{
	if (!ReadKeptValues(file, partCount, partVisibility, VisibilityFlagCount))
		return false;
	if (!ReadValue(file, defaultMaterialList) || !ReadKeptWords(file, defaultTextures) || !ReadValue(file, trailerValue))
		return false;
	// Slot values exist from version 1.6 on; in older files they keep the zeros from Reset.
	return m_version < 1.6f || ReadKeptWords(file, slotValues);
}

// Unlike a dangling reference, a bad data range fails the load. The sum is made in 64 bits: offset
// 0xFFFFFFFF plus size 8 would wrap to 7 in 32 bits and seem to fit.
bool L_ModelDefinition::CheckEventData()
{
	for (const L_AnimationEvent& event : events)
		if (event.dataSize < L_AnimationEvent::MinimumDataSize || uint64_t(event.dataOffset) + event.dataSize > eventData.size())
			return Fail("an event's data lies outside the event data");
	return true;
}

void L_ModelDefinition::Warn(const char* format, ...)
{
	// A damaged file can name millions of missing entries: the first lines name them, the
	// count says how many more.
	++m_droppedCount;
	// The count above has already gone up, so references past the limit still show in the total.
	if (m_loadWarnings.size() >= MaxWarningLines)
		return;
	char line[200];
	va_list arguments;
	va_start(arguments, format);
	// Writes at most 199 characters and the terminator, so a longer line is cut short.
	std::vsnprintf(line, sizeof line, format, arguments);
	va_end(arguments);
	m_loadWarnings.emplace_back(line);
}

// Older files name list entries, groups, events and bone lists their own lists do not hold.
// Each such reference is dropped where it stands, so the model loads without it.
void L_ModelDefinition::DropDanglingReferences()
{
	// Changes the map in place and leaves NoEntry alone. With two entries, the map {0, 5, NoEntry}
	// becomes {0, NoEntry, NoEntry} and gives one warning.
	auto dropVariants = [this](L_ResourceList& list, const char* owner, uint32_t number, const char* entry)
	{
		for (uint32_t v = 0; v < list.variantMap.size(); ++v)
		{
			uint32_t& mapped = list.variantMap[v];
			if (mapped == L_ResourceList::NoEntry || mapped < list.entries.size())
				continue;
			Warn("%s %u maps variant %u to %s %u, which it does not hold; the variant has none", owner, number, v, entry, mapped);
			mapped = L_ResourceList::NoEntry;
		}
	};
	for (uint32_t n = 0; n < parts.size(); ++n)
		dropVariants(parts[n].meshes, "part", n, "mesh");
	for (uint32_t n = 0; n < materialLists.size(); ++n)
		dropVariants(materialLists[n], "material list", n, "entry");
	for (uint32_t n = 0; n < textures.size(); ++n)
		dropVariants(textures[n].textures, "texture entry", n, "texture");
	for (uint32_t n = 0; n < secondLists.size(); ++n)
		dropVariants(secondLists[n], "resource list", n, "entry");

	// An entry of -1 is a valid way to say that the animation has no group, so it gives no
	// warning.
	for (uint32_t animation = 0; animation < groupMap.size(); ++animation)
		if (!IndexWithin(groupMap[animation], groups.size()))
		{
			Warn("animation %u names group %d, which the file does not hold; the animation has no group", animation, groupMap[animation]);
			groupMap[animation] = -1;
		}
	const uint32_t eventCount = uint32_t(events.size());
	for (uint32_t g = 0; g < groups.size(); ++g)
		for (uint32_t v = 0; v < groups[g].GetVariantCount(); ++v)
		{
			L_Animation& animation = *groups[g].GetAnimation(v);
			// Every missing event is reported before DropEventsFrom is called, while the indices
			// can still be read.
			const uint32_t fired = animation.GetEventCount();
			for (uint32_t e = 0; e < fired; ++e)
				if (animation.GetEventIndex(e) >= eventCount)
					Warn("group %u, variant %u fires event %u, which the file does not hold", g, v, animation.GetEventIndex(e));
			animation.DropEventsFrom(eventCount);
		}
	const uint32_t bodyCount = uint32_t(rigidBodies.size());
	for (uint32_t n = 0; n < rigidBodySets.size(); ++n)
	{
		// Missing bodies are erased, not marked, so later members move up: {0, 7, 1} with two
		// bodies becomes {0, 1}. The sets themselves stay, even when empty, so the cloths' set
		// numbers keep their meaning.
		std::vector<uint32_t>& members = rigidBodySets[n].indices;
		for (uint32_t body : members)
			if (body >= bodyCount)
				Warn("rigid-body set %u names rigid body %u, which the file does not hold", n, body);
		std::erase_if(members, [bodyCount](uint32_t body)
			{ return body >= bodyCount; });
	}
	for (uint32_t n = 0; n < cloths.size(); ++n)
	{
		L_ClothAttachmentDefinition& cloth = cloths[n];
		// The bone field is an index into boneLists, not the number of a single bone.
		if (!IndexWithin(cloth.bone, boneLists.size()))
		{
			Warn("cloth %u names bone list %d, which the file does not hold; the cloth is not pinned", n, cloth.bone);
			cloth.bone = -1;
		}
		if (!IndexWithin(cloth.rigidBodySet, rigidBodySets.size()))
		{
			Warn("cloth %u names rigid-body set %d, which the file does not hold; the cloth collides with nothing", n, cloth.rigidBodySet);
			cloth.rigidBodySet = -1;
		}
	}
}

// Shows one message for the whole load, and none when nothing was dropped.
void L_ModelDefinition::ReportWarnings(const L_File& file) const
{
	if (m_loadWarnings.empty())
		return;
	L_String text;
	if (file.GetName().IsEmpty())
		text.SetNarrow("A model definition");
	else
	{
		text.SetNarrow("The model definition ");
		text.Append(file.GetName());
	}
	text.AppendNarrow(" names what it does not hold; these references were left out:");
	for (const std::string& line : m_loadWarnings)
	{
		text.AppendNarrow("\n");
		text.AppendNarrow(line.c_str());
	}
	// Covers the references Warn counted but did not store: with 12 dropped and 10 lines kept, the
	// text ends with "and 2 more".
	if (m_droppedCount > m_loadWarnings.size())
	{
		L_String more;
		more.Format("\nand %u more", m_droppedCount - uint32_t(m_loadWarnings.size()));
		text.Append(more);
	}
	PresentMessage(text.GetText(), u"L_ModelDefinition", MB_OK | MB_ICONWARNING);
}

bool L_ModelDefinition::Read(L_File& file)
{
	L_DataHeader header;
	if (!ReadDataHeader(file, header) || !CheckDataHeader(header, FileTag))
		return Fail("not a model definition");
	m_version = header.version;
	// Written as a negated range so that a NaN version, for which both comparisons are false, is
	// refused as well.
	if (!(m_version >= OldestVersion && m_version <= NewestVersion))
		return Fail("unknown version");
	Counts counts;
	if (!ReadValue(file, animationSetIdentifier) || !ReadFlag(file, referencesByIndex) || !ReadFlag(file, secondFlag) || !ReadCounts(file, counts))
		return Fail("short counts");
	// ReadLists has already stored a more exact message, so Fail is not called again here; the
	// same goes for ReadEvents and CheckEventData.
	if (!ReadLists(file, counts))
		return false;
	if (!ReadAttachmentPoints(file))
		return Fail("attachment points");
	if (!ReadRecords(file, rigidBodies, counts.rigidBodies))
		return Fail("rigid bodies");
	// The 4 extra bytes are the version that follows each set; any value other than
	// RigidBodySetVersion fails the load.
	if (!ReadRecords(file, rigidBodySets, counts.rigidBodySets, L_IndexSet::MinimumFileBytes + 4, [](L_File& f, L_IndexSet& set)
			{
			float version = 0.0f;
			return set.Read(f) && ReadValue(f, version) && version == RigidBodySetVersion; }))
		return Fail("rigid-body sets");
	if (!ReadRecords(file, pairs, counts.pairs, L_ModelPair::FileBytes, [](L_File& f, L_ModelPair& pair)
			{ return pair.Read(f); }))
		return Fail("pair records");
	if (!ReadEvents(file, counts))
		return false;
	// Files up to 1.1 have no trailer, so the defaults from Reset stand: no visibility flags, and
	// -1 for the material list and textures.
	if (m_version > 1.1f && !ReadTrailer(file, counts.parts))
		return Fail("trailer");
	if (!CheckEventData())
		return false;
	// Has to wait until all lists are read, because cloths name rigid-body sets that come later in
	// the file.
	DropDanglingReferences();
	return true;
}

bool L_ModelDefinition::Load(L_File& file)
{
	// Clears the previous model first, so values that an older file version does not carry are
	// left at their defaults.
	Reset();
	if (!Read(file))
		return false;
	ResolveEffects();
	ReportWarnings(file);
	return true;
}

// Takes the result of the open call, so a file and an archive entry share the same closing and
// clean-up.
bool L_ModelDefinition::LoadOpened(L_File& file, bool opened)
{
	if (!opened)
	{
		Reset();
		return Fail("file not opened");
	}
	const bool loaded = Load(file);
	file.Close();
	if (!loaded)
	{
		// Reset clears m_loadError along with the partly read lists, so the message is put aside
		// and restored. Copying the pointer is enough, since Fail is given string literals.
		const char* error = m_loadError;
		Reset();
		m_loadError = error;
	}
	return loaded;
}

bool L_ModelDefinition::LoadFromFile(const L_String& path)
{
	L_File file;
	return LoadOpened(file, file.Open(path));
}

bool L_ModelDefinition::LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry)
{
	L_File file;
	// A null archive is never used to open anything and ends as "file not opened".
	return LoadOpened(file, archive != nullptr && file.OpenArchiveEntry(archive, entry));
}
