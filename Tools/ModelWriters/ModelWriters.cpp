/*
 * Turns in-memory descriptions of skeletons, weights and animations into the byte layouts the
 * engine reads. Each public function fills one local ByteWriter from front to back and returns its
 * bytes, so the order of the calls is the file format and nothing is patched afterwards.
 * Animations go through WriteAnimationTo, which both the single record and the group use. It
 * passes each table to WriteTable, then WriteEntry, then the WriteKey overload for the key type.
 * Counts come from the descriptions' vectors, and short vectors are filled out so that the data
 * matches the counts already written.
 */
#include "ModelWriters.h"

#include "ByteWriter.h"
#include "L_Animation.h"

#include <cstring>

namespace ModelWriters
{
namespace
{
// --- Key records, in the order their readers take them ---

// L_KeyColours and L_EffectKeyColours: the same fields, five or two colours.
template <typename Colours>
void WriteColours(ByteWriter& out, const Colours& colours)
{
	out.U32(1);
	for (const auto& pair : colours.colourFlags)
	{
		out.U8(pair[0]);
		out.U8(pair[1]);
	}
	out.U8(colours.valueFlag);
	for (const L_Color& colour : colours.colours)
		out.U32(colour.value);
	out.F32(colours.value);
}

void WriteKey(ByteWriter& out, const L_PartKey& key)
{
	out.U32(1);
	out.U8(key.setFlag);
	out.U8(key.colourFlag);
	out.U32(1);
	out.U8(key.value);
	WriteColours(out, key.colours);
}

void WriteKey(ByteWriter& out, const L_MaskKey& key)
{
	out.U32(1);
	out.U8(key.flag);
	out.U32(1);
	out.U8(key.value);
}

template <typename Key>
void WriteAttachmentKey(ByteWriter& out, const Key& key)
{
	out.U32(1);
	out.U8(key.setFlag);
	out.U8(key.phaseFlag);
	out.U8(key.colourFlag);
	out.U32(1);
	out.U8(key.value);
	out.U32(1);
	out.U8(key.reverse);
	WriteColours(out, key.colours);
}

// These two overloads let WriteEntry call WriteKey for either type while the field order stays in
// one template.
void WriteKey(ByteWriter& out, const L_AttachmentKey& key) { WriteAttachmentKey(out, key); }
void WriteKey(ByteWriter& out, const L_EffectKey& key) { WriteAttachmentKey(out, key); }

void WriteKey(ByteWriter& out, const L_ValueKey& key)
{
	out.U32(1);
	out.U32(1);
	out.I32(key.value);
	out.U8(key.flag);
}

void WriteKey(ByteWriter& out, const L_SlotKey& key)
{
	out.U32(1);
	out.U32(1);
	out.U32(L_SlotKey::SlotCount);
	for (uint8_t flag : key.flagsA)
		out.U8(flag);
	for (int32_t value : key.values)
		out.I32(value);
	for (uint8_t flag : key.flagsB)
		out.U8(flag);
}

// The number of times decides the number of keys. Three times with one value write that value and
// then two default keys; values beyond the last time are left out.
template <typename Key>
void WriteEntry(ByteWriter& out, const KeyedEntry<Key>& entry)
{
	out.U32(uint32_t(entry.times.size()));
	for (size_t k = 0; k < entry.times.size(); ++k)
	{
		out.F32(entry.times[k]);
		WriteKey(out, k < entry.values.size() ? entry.values[k] : Key());
	}
}

// An absent table is a single 0 byte. A present one carries no count of its own, so entryCount has
// to equal a count the record has already given: the parts, or the size of the table's mask.
template <typename Key>
void WriteTable(ByteWriter& out, bool present, const std::vector<KeyedEntry<Key>>& entries, size_t entryCount)
{
	out.U8(present ? 1 : 0);
	if (!present)
		return;
	for (size_t i = 0; i < entryCount; ++i)
		WriteEntry(out, i < entries.size() ? entries[i] : KeyedEntry<Key>());
}

void WriteAnimationTo(ByteWriter& out, const AnimationDescription& animation, uint32_t version)
{
	out.U32(version);
	out.U32(animation.weight);
	// The three counts go out together ahead of the arrays, so their order here must match the
	// order of the loops below.
	out.U32(uint32_t(animation.partAnimations.size()));
	out.U32(uint32_t(animation.events.size()));
	out.U32(uint32_t(animation.auxiliary.size()));
	out.I32(animation.skeletonAnimation);
	for (int32_t part : animation.partAnimations)
		out.I32(part);
	for (uint32_t event : animation.events)
		out.U32(event);
	for (uint32_t word : animation.auxiliary)
		out.U32(word);
	out.Bits(animation.masks[L_Animation::MaskAttachments]);
	out.Bits(animation.masks[L_Animation::MaskEffects]);
	out.Bits(animation.masks[L_Animation::MaskCloth]);
	// A version 1 record ends here, whatever keys or mask A the description holds.
	if (version < 2)
		return;
	out.Bits(animation.masks[L_Animation::MaskA]);
	const bool* present = animation.tablePresent;
	WriteTable(out, present[0], animation.parts, animation.partAnimations.size());
	WriteTable(out, present[1], animation.maskA, animation.masks[L_Animation::MaskA].size());
	WriteTable(out, present[2], animation.attachments, animation.masks[L_Animation::MaskAttachments].size());
	WriteTable(out, present[3], animation.effects, animation.masks[L_Animation::MaskEffects].size());
	WriteTable(out, present[4], animation.cloth, animation.masks[L_Animation::MaskCloth].size());
	// The two tracks have no presence byte; an empty track is written as a key count of zero.
	WriteEntry(out, animation.valueTrack);
	WriteEntry(out, animation.slotTrack);
}
}

Bytes WriteSkeleton(const SkeletonDescription& skeleton, float version)
{
	ByteWriter out;
	out.Header("0LSK", version);
	const bool withDroppedTable = version < 1.1f;
	out.U32(uint32_t(skeleton.bones.size()));
	// Below 1.1 this count stands between the bone and animation counts, so the header itself
	// shifts and not only the data after it.
	if (withDroppedTable)
		out.U32(uint32_t(skeleton.droppedTable.size()));
	out.U32(uint32_t(skeleton.animations.size()));
	if (withDroppedTable)
	{
		out.U32(0); // reserved
		for (uint32_t word : skeleton.droppedTable)
			out.U32(word);
	}
	// Bones are stored by field, not by bone: all positions, then all vectors, then all rotations,
	// and last the named records.
	for (const BoneDescription& bone : skeleton.bones)
		out.Vector(bone.bindPosition);
	for (const BoneDescription& bone : skeleton.bones)
		out.Vector(bone.boneVector);
	for (const BoneDescription& bone : skeleton.bones)
		out.Quaternion(bone.boneRotation);
	for (const BoneDescription& bone : skeleton.bones)
	{
		out.Text(bone.name);
		out.U32(bone.flags);
		out.I32(bone.parent);
		out.U32(bone.reserved[0]);
		out.U32(bone.reserved[1]);
	}
	for (const SkeletonAnimationDescription& animation : skeleton.animations)
	{
		out.Text(animation.name);
		out.F32(animation.duration);
		// The loop runs over the skeleton's bones, not over the keys, because the bone count is
		// the only one written. A bone without a description gets zero keys, and keys beyond the
		// last bone are left out.
		for (size_t bone = 0; bone < skeleton.bones.size(); ++bone)
		{
			const BoneKeysDescription keys = bone < animation.keys.size() ? animation.keys[bone] : BoneKeysDescription();
			const uint32_t count = uint32_t(keys.times.size());
			out.U32(count);
			out.U8(keys.positions.empty() ? 0 : 1);
			out.U8(keys.rotations.empty() ? 0 : 1);
			for (float time : keys.times)
				out.F32(time);
			// A short list repeats its last element: four times with positions A and B write A, B,
			// B, B. The test for empty keeps back() from being called on an empty vector and
			// agrees with the flag byte above.
			for (uint32_t k = 0; k < count && !keys.positions.empty(); ++k)
				out.Vector(k < keys.positions.size() ? keys.positions[k] : keys.positions.back());
			for (uint32_t k = 0; k < count && !keys.rotations.empty(); ++k)
				out.Quaternion(k < keys.rotations.size() ? keys.rotations[k] : keys.rotations.back());
		}
	}
	return out.bytes;
}

Bytes WriteWeights(const WeightsDescription& weights, float version)
{
	ByteWriter out;
	out.Header("0LWT", version);
	out.U32(uint32_t(weights.ranges.size()));
	out.U32(uint32_t(weights.influences.size()));
	out.U32(uint32_t(weights.pivots.size()));
	for (const L_WeightsRange& range : weights.ranges)
	{
		out.U32(range.firstInfluence);
		out.U32(range.influenceCount);
	}
	for (const L_WeightsInfluence& influence : weights.influences)
	{
		out.U32(influence.bone);
		out.F32(influence.weight);
	}
	for (const L_Vector& pivot : weights.pivots)
		out.Vector(pivot);
	return out.bytes;
}

Bytes WriteAnimation(const AnimationDescription& animation, uint32_t version)
{
	ByteWriter out;
	WriteAnimationTo(out, animation, version);
	return out.bytes;
}

Bytes WriteAnimationGroup(const AnimationGroupDescription& group, uint32_t recordVersion)
{
	ByteWriter out;
	uint32_t totalWeight = 0;
	// The sum has to be known before the first record because it stands in the group's header.
	// Variants of weight 3 and 5 give 8.
	for (const AnimationDescription& variant : group.variants)
		totalWeight += variant.weight;
	// The group's own version is fixed; recordVersion affects only the records inside it.
	out.U32(100);
	out.I32(group.identifier);
	out.U32(totalWeight);
	out.U32(uint32_t(group.variants.size()));
	out.U32(group.flags);
	for (const AnimationDescription& variant : group.variants)
		WriteAnimationTo(out, variant, recordVersion);
	return out.bytes;
}
}
