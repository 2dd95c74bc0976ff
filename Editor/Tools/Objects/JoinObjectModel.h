// The Join Object dialog without its window: the selected object is the master; new members of
// the chosen types are placed at one of its joints (or its origin) and linked to it, existing
// members are let go. Additions and removals wait in pending lists until Apply; OK drops what
// was not applied. Each new member's links ride with its "Place Object" entry as a sub-action,
// and the removals of one Apply are one entry, so no Undo or Redo leaves a link to an item that
// is gone.
#pragma once

#include "CHistoryEntry.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class CMapObject;
class CWedDoc;

// Links between a master and a member: Do adds them (remove false) or takes them away, Undo the
// opposite. The member's group id follows.
class CJoinLinkAction : public CHistoryEntry
{
public:
	CJoinLinkAction(CWedDoc* document, uint32_t masterId, uint32_t memberId, int32_t joint, bool remove);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + 24; }

private:
	bool Link(bool add);

	uint32_t m_masterId;
	uint32_t m_memberId;
	int32_t m_joint;
	bool m_remove;
	int32_t m_memberGroup = -1; // the member's group id before it joined
};

class JoinObjectModel
{
public:
	static constexpr int32_t OriginJoint = -1;
	struct Joint
	{
		L_String name;
		int32_t part; // the master's joint, OriginJoint for "Origin"
	};
	struct Attached
	{
		L_String text; // a member's name, or "*type*" while pending
		int32_t id; // the member's id, -1 while pending
		int32_t typeIndex; // a pending addition's type
	};

	// Nothing is filled unless exactly one object is selected.
	explicit JoinObjectModel(CWedDoc& document);
	bool HasMaster() const { return m_masterId != 0; }
	const std::vector<Joint>& GetJoints() const { return m_joints; }
	const std::vector<int32_t>& GetTypes() const { return m_types; } // joinable object types
	const std::vector<Attached>& GetAttached() const { return m_attached; }
	bool AreListsEnabled() const { return m_chosen >= 0; }

	void ChooseJoint(int32_t row); // fills the attached list; drops the pending lists
	void Add(const std::vector<int32_t>& typeRows);
	void Remove(std::vector<int32_t> attachedRows);
	void Apply();
	void Ok(); // the master alone selected

private:
	void FillAttached();
	CMapObject* Master() const;
	bool JointTransform(int32_t part, float& pitch, float& yaw, L_Vector& at) const;

	CWedDoc& m_document;
	uint32_t m_masterId = 0;
	std::vector<Joint> m_joints;
	std::vector<int32_t> m_types;
	std::vector<Attached> m_attached;
	std::vector<uint32_t> m_removals;
	int32_t m_chosen = -1;
};
