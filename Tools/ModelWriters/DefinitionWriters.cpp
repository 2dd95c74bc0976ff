/*
 * Turns a model definition description into the bytes of a file of a chosen version, and turns a
 * loaded definition back into such a description. Writing runs in one pass: header, all the
 * counts, then the records in the same fixed order, so a count and the loop that writes its
 * records must agree on whether the version stores them. The small Write helpers emit records that
 * several sections share, while the Describe overloads mirror them on the way back. Describing
 * copies values only and leaves record versions at the description's defaults.
 */
#include "DefinitionWriters.h"

#include "ClothWriters.h"
#include "L_ModelDefinition.h"

namespace ModelWriters
{
namespace
{
// Writes the reference alone, without the flag that tells the two forms apart. The owner must have
// stored that flag earlier, or a reader can't know whether a number or a text follows.
void WriteReference(ByteWriter& out, bool byIndex, const ReferenceDescription& reference)
{
	if (byIndex)
		out.U32(reference.index);
	else
		out.Text(reference.name);
}

// Both sizes come before either array. The list's own byIndex decides the form of its entries,
// whatever the definition's flag says. Map values are written as they are, without a check against
// the number of entries.
void WriteList(ByteWriter& out, const ResourceListDescription& list)
{
	out.U32(L_ResourceList::FileVersion);
	out.U8(list.byIndex ? 1 : 0);
	out.U32(uint32_t(list.variantMap.size()));
	out.U32(uint32_t(list.entries.size()));
	for (uint32_t entry : list.variantMap)
		out.U32(entry);
	for (const ReferenceDescription& entry : list.entries)
		WriteReference(out, list.byIndex, entry);
	out.U32(list.values[0]);
	out.U32(list.values[1]);
}

// Shared front part of attachments, effects and cloths; each caller appends its own version word
// and fields after it.
void WriteModelReference(ByteWriter& out, const ModelReferenceDescription& reference)
{
	out.U32(reference.version);
	out.U8(reference.byIndex ? 1 : 0);
	WriteReference(out, reference.byIndex, reference.resource);
	out.I32(reference.attachMode);
	out.I32(reference.bone);
	out.U8(reference.flag);
	out.Bits(reference.variantMask);
	out.U32(reference.values[0]);
	out.U32(reference.values[1]);
	// An older record ends here, so a rotation or offset set in the description is silently
	// dropped.
	if (reference.version >= L_ModelReference::NewestVersion)
	{
		out.Quaternion(reference.rotation);
		out.Vector(reference.offset);
	}
}

// Serves bone lists and rigid-body sets alike. The set's own version, not the file's, decides
// whether the name and values follow.
void WriteIndexSet(ByteWriter& out, const IndexSetDescription& set)
{
	out.F32(set.version);
	out.U32(uint32_t(set.indices.size()));
	for (uint32_t index : set.indices)
		out.U32(index);
	if (set.version >= L_IndexSet::NewestVersion)
	{
		out.Text(set.name);
		out.U32(set.values[0]);
		out.U32(set.values[1]);
	}
}

// Copies both index and name, since the flag that says which one counts belongs to the owner.
ReferenceDescription Describe(const L_ResourceReference& reference)
{
	return {reference.index, reference.name.GetNarrow()};
}

std::vector<ReferenceDescription> Describe(const std::vector<L_ResourceReference>& references)
{
	std::vector<ReferenceDescription> described;
	for (const L_ResourceReference& reference : references)
		described.push_back(Describe(reference));
	return described;
}

ResourceListDescription Describe(const L_ResourceList& list)
{
	ResourceListDescription described;
	described.byIndex = list.byIndex;
	described.variantMap = list.variantMap;
	described.entries = Describe(list.entries);
	described.values[0] = list.values[0];
	described.values[1] = list.values[1];
	return described;
}

// Unpacks the bits one by one and keeps the exact bit count, so trailing false bits survive a
// rewrite.
std::vector<bool> Describe(const L_BitArray& bits)
{
	std::vector<bool> described(bits.GetBitCount());
	for (uint32_t i = 0; i < bits.GetBitCount(); ++i)
		described[i] = bits.Test(i);
	return described;
}

// The version isn't copied and stays at the default 106, so writing the result stores rotation and
// offset.
ModelReferenceDescription Describe(const L_ModelReference& reference)
{
	ModelReferenceDescription described;
	described.byIndex = reference.byIndex;
	described.resource = Describe(reference.resource);
	described.attachMode = reference.attachMode;
	described.bone = reference.bone;
	described.flag = reference.flag;
	described.variantMask = Describe(reference.variantMask);
	described.values[0] = reference.values[0];
	described.values[1] = reference.values[1];
	described.rotation = reference.rotation;
	described.offset = reference.offset;
	return described;
}

IndexSetDescription Describe(const L_IndexSet& set)
{
	IndexSetDescription described;
	described.indices = set.indices;
	described.name = set.name.GetNarrow();
	described.values[0] = set.values[0];
	described.values[1] = set.values[1];
	return described;
}

// One loop serves all the keyed tables of an animation, because the accessors for key count, times
// and values come in as member pointers. The three must belong to the same table: the count read
// from the first sets how many elements are copied through the other two.
template <typename Key>
std::vector<KeyedEntry<Key>> DescribeTable(uint32_t entryCount, uint32_t (L_Animation::*count)(uint32_t) const, const float* (L_Animation::*times)(uint32_t) const, const Key* (L_Animation::*values)(uint32_t) const, const L_Animation& animation)
{
	std::vector<KeyedEntry<Key>> entries(entryCount);
	for (uint32_t i = 0; i < entryCount; ++i)
	{
		const uint32_t keys = (animation.*count)(i);
		// An entry without keys stays in the result as an empty one, so later entries keep their
		// positions, and its time and value pointers aren't asked for.
		if (keys == 0)
			continue;
		entries[i].times.assign((animation.*times)(i), (animation.*times)(i) + keys);
		entries[i].values.assign((animation.*values)(i), (animation.*values)(i) + keys);
	}
	return entries;
}

// A track is a keyed table of which only entry 0 is read; without keys both arrays stay empty.
template <typename Key>
KeyedEntry<Key> DescribeTrack(const L_KeyedTable<Key>& table)
{
	KeyedEntry<Key> entry;
	const uint32_t keys = table.GetKeyCount(0);
	if (keys != 0)
	{
		entry.times.assign(table.GetKeyTimes(0), table.GetKeyTimes(0) + keys);
		entry.values.assign(table.GetKeyValues(0), table.GetKeyValues(0) + keys);
	}
	return entry;
}
}

// The version thresholds compare floats directly, so pass literals such as 1.3f. At 1.3f bone
// lists are stored but rigid bodies and vectors are not. Data the version can't hold is left out
// without an error.
Bytes WriteModelDefinition(const ModelDefinitionDescription& d, float version)
{
	const bool hasMaterialLists = version >= 1.1f;
	const bool hasBoneLists = version >= 1.3f;
	const bool hasRigidBodies = version >= 1.4f;
	const bool hasVectors = version >= 1.5f;
	ByteWriter out;
	out.Header(L_ModelDefinition::FileTag, version);
	out.I32(d.animationSetIdentifier);
	out.U8(d.referencesByIndex ? 1 : 0);
	out.U8(d.secondFlag ? 1 : 0);
	// The order of these words is fixed by the format. The material list count has a word in every
	// version and is 0 below 1.1, while the later counts for bone lists, rigid bodies and vectors
	// are absent altogether in older files. Event data counts as 0 bytes when there are no events,
	// because the data block is then not written either.
	const uint32_t counts[] = {uint32_t(d.groups.size()), uint32_t(d.skeletons.size()), uint32_t(d.parts.size()), hasMaterialLists ? uint32_t(d.materialLists.size()) : 0, uint32_t(d.textures.size()), uint32_t(d.secondLists.size()), uint32_t(d.attachments.size()), uint32_t(d.effects.size()), uint32_t(d.cloths.size()), uint32_t(d.events.empty() ? 0 : d.eventData.size()), uint32_t(d.pairs.size()), uint32_t(d.events.size())};
	for (uint32_t count : counts)
		out.U32(count);
	if (version < 1.7f)
		out.U32(d.discardedWord);
	if (hasBoneLists)
		out.U32(uint32_t(d.boneLists.size()));
	if (hasRigidBodies)
	{
		out.U32(uint32_t(d.rigidBodies.size()));
		out.U32(uint32_t(d.rigidBodySets.size()));
	}
	if (hasVectors)
		out.U32(uint32_t(d.vectors.size()));

	for (const ReferenceDescription& skeleton : d.skeletons)
		WriteReference(out, d.referencesByIndex, skeleton);
	// Leaving at the first element skips the whole section, matching the count word left out
	// above; the other version-bound sections work the same way.
	for (const IndexSetDescription& list : d.boneLists)
	{
		if (!hasBoneLists)
			break;
		// The extra word stands in front of the set, whose own version still follows as the next
		// float.
		if (list.nested)
			out.F32(2.0f);
		WriteIndexSet(out, list);
	}
	for (const std::array<float, 4>& vector : d.vectors)
	{
		if (!hasVectors)
			break;
		out.F32(L_ModelVector::FileVersion);
		for (float value : vector)
			out.F32(value);
	}
	for (const PartDescription& part : d.parts)
	{
		WriteList(out, part.meshes);
		out.U32(L_ModelPart::FileVersion);
		// Runs over the mesh entries, not the weights, so each mesh gets exactly one weights
		// reference in the form its mesh list uses. With 2 meshes and 1 weight, the second is
		// written as index 0 or an empty name; surplus weights are dropped.
		for (size_t e = 0; e < part.meshes.entries.size(); ++e)
			WriteReference(out, part.meshes.byIndex, e < part.weights.size() ? part.weights[e] : ReferenceDescription());
	}
	for (const ResourceListDescription& list : d.materialLists)
	{
		if (!hasMaterialLists)
			break;
		WriteList(out, list);
		out.U32(100);
	}
	for (const TextureEntryDescription& texture : d.textures)
	{
		WriteList(out, texture.textures);
		out.U32(texture.version);
		// Version 100 ends after its version word. From 101 the flags come with their own count.
		if (texture.version >= 101)
		{
			out.U32(uint32_t(texture.flags.size()));
			for (uint8_t flag : texture.flags)
				out.U8(flag);
		}
	}
	for (const ResourceListDescription& list : d.secondLists)
	{
		WriteList(out, list);
		out.U32(100);
	}
	// Without groups not even the map's size is written, so a groupMap in the description is then
	// lost.
	if (!d.groups.empty())
	{
		for (const AnimationGroupDescription& group : d.groups)
			out.Append(WriteAnimationGroup(group, d.groupRecordVersion));
		out.U32(uint32_t(d.groupMap.size()));
		for (int32_t entry : d.groupMap)
			out.I32(entry);
	}
	for (const AttachmentDescription& attachment : d.attachments)
	{
		WriteModelReference(out, attachment.reference);
		out.U32(attachment.version);
		out.I32(attachment.childAttachMode);
		out.I32(attachment.childBone);
		out.I32(attachment.defaultAnimation);
		out.U8(attachment.independent ? 1 : 0);
		out.U8(attachment.childFlag);
		// Each attachment's own version decides this, independently of the file version.
		if (attachment.version >= 101)
			out.U8(attachment.sharesSkeleton ? 1 : 0);
	}
	for (const ModelReferenceDescription& effect : d.effects)
	{
		WriteModelReference(out, effect);
		out.U32(L_EffectAttachmentDefinition::FileVersion);
	}
	for (const ClothAttachmentDescription& cloth : d.cloths)
	{
		WriteModelReference(out, cloth.reference);
		out.U32(cloth.version);
		if (cloth.version >= 101)
			out.I32(cloth.rigidBodySet);
	}
	out.U32(100); // the attachment point table
	out.U32(uint32_t(d.attachmentPoints.size()));
	// All row lengths come first, then the boxes of all points in one run. Rows of 1, 0 and 2
	// boxes give three length words followed by three records, and the empty row adds nothing to
	// the second part.
	for (const std::vector<L_AttachmentPoint>& point : d.attachmentPoints)
		out.U32(uint32_t(point.size()));
	for (const std::vector<L_AttachmentPoint>& point : d.attachmentPoints)
	{
		for (const L_AttachmentPoint& alternative : point)
		{
			out.U32(L_AttachmentPoint::FileVersion);
			out.I32(alternative.attachMode);
			out.I32(alternative.bone);
			out.U8(alternative.useBoneRotation ? 1 : 0);
			out.Vector(alternative.box.extent);
			out.Vector(alternative.box.centre);
			out.Quaternion(alternative.box.rotation);
		}
	}
	for (const RigidBodyDescription& body : d.rigidBodies)
	{
		if (!hasRigidBodies)
			break;
		out.F32(L_RigidBodyDefinition::FileVersion);
		out.I32(body.kind);
		out.Text(body.name);
		out.Vector(body.offset);
		out.Quaternion(body.rotation);
		out.I32(body.attachMode);
		out.I32(body.bone);
		// The kind word already tells a reader that no shape follows for -1. For other kinds the
		// bytes are appended as they stand, so they must be a complete record for that kind.
		if (body.kind != -1)
			out.Append(body.shape);
	}
	for (const IndexSetDescription& set : d.rigidBodySets)
	{
		if (!hasRigidBodies)
			break;
		WriteIndexSet(out, set);
		// Only rigid-body sets end with this additional float; bone lists share the record before
		// it but not this word.
		out.F32(1.0f);
	}
	for (const std::array<uint32_t, 2>& pair : d.pairs)
	{
		out.U32(L_ModelPair::FileVersion);
		out.U32(pair[0]);
		out.U32(pair[1]);
	}
	// dataOffset counts from the start of the shared data block that follows the last event, and
	// is not checked against its size.
	for (const L_AnimationEvent& event : d.events)
	{
		out.U32(d.eventRecordVersion);
		out.I32(event.identifier);
		out.F32(event.phase);
		out.U32(event.dataSize);
		out.U32(event.dataOffset);
		out.U8(event.flagA);
		out.U8(event.flagB);
	}
	if (!d.events.empty())
		out.Append(d.eventData);
	// Strictly above 1.1: a 1.1 file has material lists but ends before this trailer.
	if (version > 1.1f)
	{
		// No count is stored, since the number of parts is already known from the header. Exactly
		// one byte per part is written: missing flags become 0 and surplus ones are ignored.
		for (size_t part = 0; part < d.parts.size(); ++part)
			out.U8(part < d.partVisibility.size() ? d.partVisibility[part] : 0);
		out.I32(d.defaultMaterialList);
		out.U32(uint32_t(d.defaultTextures.size()));
		for (int32_t texture : d.defaultTextures)
			out.I32(texture);
		out.I32(d.trailerValue);
		// Nested in the trailer because slot values come last in it.
		if (version >= 1.6f)
		{
			out.U32(uint32_t(d.slotValues.size()));
			for (uint32_t value : d.slotValues)
				out.U32(value);
		}
	}
	return out.bytes;
}

// Rebuilds each variant through the animation's accessors, in variant order. Each GetAnimation
// result is dereferenced at once, so a group must hold an animation for every variant it counts.
AnimationGroupDescription DescribeAnimationGroup(const L_AnimationGroup& group)
{
	AnimationGroupDescription described;
	described.identifier = group.GetIdentifier();
	described.flags = group.GetFlags();
	for (uint32_t v = 0; v < group.GetVariantCount(); ++v)
	{
		const L_Animation& animation = *group.GetAnimation(v);
		AnimationDescription variant;
		variant.weight = animation.GetWeight();
		variant.skeletonAnimation = animation.GetSkeletonAnimation();
		for (uint32_t part = 0; part < animation.GetPartCount(); ++part)
			variant.partAnimations.push_back(animation.GetPartTrack(part));
		for (uint32_t e = 0; e < animation.GetEventCount(); ++e)
			variant.events.push_back(animation.GetEventIndex(e));
		variant.auxiliary = animation.GetAuxiliary();
		for (uint32_t mask = 0; mask < L_Animation::MaskCount; ++mask)
			variant.masks[mask] = Describe(animation.GetMask(L_Animation::Mask(mask)));
		// Apart from the part table, the keyed tables have one entry per bit of their mask, set or
		// not, so the mask's bit count is the table's size.
		auto bits = [&](L_Animation::Mask mask)
		{ return animation.GetMask(mask).GetBitCount(); };
		// Each call pairs a count, a times and a values accessor by number: 0 with 5 here, 1 with
		// 6 next, up to 4 with 9. Mixing the pairs would still compile wherever the key types
		// match, but would copy the wrong keys.
		variant.parts = DescribeTable(animation.GetPartCount(), &L_Animation::GetPartParam0, &L_Animation::GetPartParam5, &L_Animation::GetPartKeyValues0, animation);
		variant.maskA = DescribeTable(bits(L_Animation::MaskA), &L_Animation::GetPartParam1, &L_Animation::GetPartParam6, &L_Animation::GetPartKeyValues1, animation);
		variant.attachments = DescribeTable(bits(L_Animation::MaskAttachments), &L_Animation::GetPartParam2, &L_Animation::GetPartParam7, &L_Animation::GetPartKeyValues2, animation);
		variant.effects = DescribeTable(bits(L_Animation::MaskEffects), &L_Animation::GetPartParam3, &L_Animation::GetPartParam8, &L_Animation::GetPartKeyValues3, animation);
		variant.cloth = DescribeTable(bits(L_Animation::MaskCloth), &L_Animation::GetPartParam4, &L_Animation::GetPartParam9, &L_Animation::GetPartKeyValues4, animation);
		variant.valueTrack = DescribeTrack(animation.GetValueTrack());
		variant.slotTrack = DescribeTrack(animation.GetSlotTrack());
		described.variants.push_back(variant);
	}
	return described;
}

// The counterpart of WriteModelDefinition. Record versions, nested and discardedWord are not taken
// from the loaded definition and keep their defaults, so the description always asks for the
// newest records, whatever the loaded file used.
ModelDefinitionDescription DescribeModelDefinition(const L_ModelDefinition& m)
{
	ModelDefinitionDescription d;
	d.animationSetIdentifier = m.animationSetIdentifier;
	d.referencesByIndex = m.referencesByIndex;
	d.secondFlag = m.secondFlag;
	d.skeletons = Describe(m.skeletons);
	for (const L_IndexSet& list : m.boneLists)
		d.boneLists.push_back(Describe(list));
	for (const L_ModelVector& vector : m.vectors)
		d.vectors.push_back({vector.values[0], vector.values[1], vector.values[2], vector.values[3]});
	for (const L_ModelPart& part : m.parts)
		d.parts.push_back({Describe(part.meshes), Describe(part.weights)});
	for (const L_ResourceList& list : m.materialLists)
		d.materialLists.push_back(Describe(list));
	for (const L_TextureEntry& texture : m.textures)
	{
		TextureEntryDescription described;
		described.textures = Describe(texture.textures);
		described.flags.assign(texture.flags, texture.flags + L_TextureEntry::FlagCount);
		d.textures.push_back(described);
	}
	for (const L_ResourceList& list : m.secondLists)
		d.secondLists.push_back(Describe(list));
	for (const L_AnimationGroup& group : m.groups)
		d.groups.push_back(DescribeAnimationGroup(group));
	d.groupMap = m.groupMap;
	for (const L_AttachmentDefinition& attachment : m.attachments)
	{
		AttachmentDescription described;
		// Resolves to the L_ModelReference overload, which covers just the shared fields; the
		// attachment's own fields follow one by one.
		described.reference = Describe(attachment);
		described.childAttachMode = attachment.childAttachMode;
		described.childBone = attachment.childBone;
		described.defaultAnimation = attachment.defaultAnimation;
		described.independent = attachment.independent;
		described.childFlag = attachment.childFlag;
		described.sharesSkeleton = attachment.sharesSkeleton;
		d.attachments.push_back(described);
	}
	for (const L_EffectAttachmentDefinition& effect : m.effects)
		d.effects.push_back(Describe(effect));
	for (const L_ClothAttachmentDefinition& cloth : m.cloths)
	{
		ClothAttachmentDescription described;
		// Here the reference's bone is the position of a bone list, copied without being resolved.
		described.reference = Describe(cloth);
		described.rigidBodySet = cloth.rigidBodySet;
		d.cloths.push_back(described);
	}
	for (uint32_t point = 0; point < m.attachmentPoints.GetRowCount(); ++point)
	{
		const uint32_t length = m.attachmentPoints.GetRowLength(point);
		const L_AttachmentPoint* first = m.attachmentPoints.GetRow(point);
		// An empty row still gets an element, so the numbers of the points after it don't shift.
		// Its row pointer is not used.
		d.attachmentPoints.push_back(length != 0 ? std::vector<L_AttachmentPoint>(first, first + length) : std::vector<L_AttachmentPoint>());
	}
	for (const L_RigidBodyDefinition& body : m.rigidBodies)
	{
		RigidBodyDescription described;
		described.offset = body.offset;
		described.rotation = body.rotation;
		described.kind = body.kind;
		described.name = body.name.GetNarrow();
		described.attachMode = body.attachMode;
		described.bone = body.bone;
		// The shape is kept as bytes, so a loaded one is written out again here. Without a shape
		// the bytes stay empty, which suits kind -1.
		if (body.shape != nullptr)
			described.shape = WriteRigidBodyShape(*body.shape);
		d.rigidBodies.push_back(described);
	}
	for (const L_IndexSet& set : m.rigidBodySets)
		d.rigidBodySets.push_back(Describe(set));
	for (const L_ModelPair& pair : m.pairs)
		d.pairs.push_back({pair.values[0], pair.values[1]});
	d.events = m.events;
	d.eventData = m.eventData;
	// Copies the whole fixed-size array, whatever the number of parts; the writer later takes only
	// the first byte per part.
	d.partVisibility.assign(m.partVisibility, m.partVisibility + L_ModelDefinition::VisibilityFlagCount);
	d.defaultMaterialList = m.defaultMaterialList;
	// Default textures and slot values also come from fixed arrays, so both lists have
	// TextureSlotCount elements even if the file stored fewer.
	d.defaultTextures.assign(m.defaultTextures, m.defaultTextures + L_ModelDefinition::TextureSlotCount);
	d.trailerValue = m.trailerValue;
	d.slotValues.assign(m.slotValues, m.slotValues + L_ModelDefinition::TextureSlotCount);
	return d;
}
}
