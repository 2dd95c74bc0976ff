// Clearing one layer's painted mask wholesale: "Clear Impassability" sets every bit of the
// allow mask (every cell back to the slope and water rules), "Clear Passability" clears every
// bit of the force-open mask. The mask as it was is kept for Undo.
#pragma once

#include "CHistoryEntry.h"
#include "L_BitArray.h"

#include <cstdint>

class CPassabilityClearAction : public CHistoryEntry
{
public:
	static constexpr uint32_t SizeConstant = 16;
	static constexpr int32_t Category = 13;

	void Capture(CWedDoc& document, int32_t layer);

	// False without a world, terrain or the layer's mask.
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return SizeConstant + 4 * GetSubActionCount(); }

protected:
	CPassabilityClearAction(const char* name, bool allowMask);

private:
	L_BitArray* FindMask() const;
	void Refresh() const;

	bool m_allowMask;
	int32_t m_layer = -1;
	L_BitArray m_saved;
};

class CClearImpassabilityAction final : public CPassabilityClearAction
{
public:
	CClearImpassabilityAction() : CPassabilityClearAction("Clear Impassability", true) {}
};

class CClearPassabilityAction final : public CPassabilityClearAction
{
public:
	CClearPassabilityAction() : CPassabilityClearAction("Clear Passability", false) {}
};
