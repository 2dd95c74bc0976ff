/*
 * Reads the group header, then has each variant load itself from where the last one ended,
 * stopping at the first failure.
 */
#include "L_AnimationGroup.h"

#include "L_File.h"

bool L_AnimationGroup::Load(L_File& file)
{
	Reset();
	uint32_t version = 0, variantCount = 0;
	int32_t identifier = -1;
	if (!file.ReadU32(version) || version != FileVersion || !file.Read(&identifier, sizeof identifier, 1) || !file.ReadU32(m_totalWeight) || !file.ReadU32(variantCount) || !file.ReadU32(m_flags))
		return false;
	m_identifier = identifier;
	uint64_t remaining = 0;
	// With 100 bytes left, at most two 48-byte variants pass, which bounds the resize.
	if (!file.GetRemaining(remaining) || uint64_t(variantCount) * L_Animation::MinimumFileBytes > remaining)
		return false;
	m_variants.resize(variantCount);
	for (L_Animation& variant : m_variants)
	{
		if (!variant.Load(file))
			return false;
	}
	return true;
}
