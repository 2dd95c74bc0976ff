// The undo actions of placed sounds. Sounds are found by id and nodes by id or by position, so
// an action still finds its sound after others deleted and restored it. Each action marks the
// document modified both ways and tells the views through the hints it was given (none: no
// views to tell).
#pragma once

#include "CSoundItem.h"
#include "CToolAction.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>

class CSoundList;
class UpdateHints;

// The update hints of the sound panel.
enum SoundHint : int32_t
{
	HintSoundPlaced = 21, // a sound was placed or restored: refill the list
	HintSoundSelection = 22,
	HintSoundDeleted = 23,
	HintSoundChanged = 24,
};
inline constexpr uint32_t SoundHintFamily = 5;
inline constexpr int32_t SoundHistoryCategory = 15;

class CSoundAction : public CToolAction
{
protected:
	CSoundAction(CWedDoc* document, UpdateHints* hints, const char* name)
		: CToolAction(document, hints, name, SoundHistoryCategory)
	{
	}
	CSoundList& Sounds() const;
	float GroundAt(float x, float y, float otherwise) const;
	// A node in or out of a sound found by id, which then plays again; false without the sound.
	bool AddNodeTo(uint32_t soundId, const L_Vector& position, uint32_t nodeId) const;
	bool RemoveNodeFrom(uint32_t soundId, const L_Vector& position) const;

private:
	UpdateHints* m_hints;
};

class CPlaceSoundAction final : public CSoundAction
{
public:
	// Takes the list's chosen event and two new ids, the sound's and its first node's.
	CPlaceSoundAction(CWedDoc* document, UpdateHints* hints, const L_Vector& position);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 52; }
	uint32_t GetSoundId() const { return m_soundId; }
	uint32_t GetNodeId() const { return m_nodeId; }

private:
	L_Vector m_position;
	int32_t m_event;
	uint32_t m_soundId;
	uint32_t m_nodeId;
};

class CPlaceSoundNodeAction final : public CSoundAction
{
public:
	CPlaceSoundNodeAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound, const L_Vector& position);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 32; }

private:
	L_Vector m_position;
	uint32_t m_soundId;
	uint32_t m_nodeId;
};

class CMoveSoundNodeAction final : public CSoundAction
{
public:
	// The position after is where the node stands now.
	CMoveSoundNodeAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound, const SoundNode& node,
		const L_Vector& before);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 48; }

private:
	bool MoveTo(const L_Vector& position);

	L_Vector m_before;
	L_Vector m_after;
	uint32_t m_soundId;
	uint32_t m_nodeId;
};

class CDeleteSoundAction final : public CSoundAction
{
public:
	CDeleteSoundAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 232; }

private:
	std::unique_ptr<CSoundItem> m_copy;
};

class CDeleteSoundNodeAction final : public CSoundAction
{
public:
	CDeleteSoundNodeAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound, const L_Vector& position);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 28; }

private:
	L_Vector m_position;
	uint32_t m_soundId;
	uint32_t m_nodeId;
};

class CChangeSoundAction final : public CSoundAction
{
public:
	CChangeSoundAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& before, const CSoundItem& after);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 456; }

private:
	bool Apply(const CSoundItem& replaced, const CSoundItem& applied, bool passVolume);

	CSoundItem m_before;
	CSoundItem m_after;
};

class CChangeSoundNodeHeightAction final : public CSoundAction
{
public:
	// height is the node's new height in the world; the action keeps it as a height above the
	// terrain's nearest vertex.
	CChangeSoundNodeHeightAction(CWedDoc* document, UpdateHints* hints, const CSoundItem& sound, const SoundNode& node,
		float height);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 24; }

private:
	bool SetHeight(float from, float to);

	uint32_t m_soundId;
	uint32_t m_nodeId;
	float m_before;
	float m_after;
};
