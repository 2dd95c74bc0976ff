/*
 * Turns pending additions and removals at one joint of a master object into history entries.
 * JoinObjectModel reads the selection once, in its constructor, and then keeps only the master's
 * id, so later steps look the master up again. A joint must be chosen before Add and Apply have
 * any effect. Apply places new members first and then has CJoinLinkAction write the links on both
 * objects; the same action run the other way takes them off.
 */
#include "JoinObjectModel.h"

#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CUndoHistory.h"
#include "CWedDoc.h"
#include "L_ModelInstance.h"
#include "L_Quaternion.h"
#include "ObjectActions.h"
#include "ObjectTool.h"

#include <algorithm>

namespace
{
const char16_t* const OriginName = u"Origin";

// Null unless exactly one item is selected and its kind is PlaceableObject; units and buildings
// share the class CMapObject but are turned away here.
CMapObject* SelectedObject(CWedDoc& document)
{
	const L_PointerList& selection = document.GetCatalog().GetSelection();
	if (selection.GetCount() != 1)
		return nullptr;
	auto* item = static_cast<CWorldItem*>(selection.GetHead()->value);
	return item->GetKind() == int32_t(PlaceableObject) ? static_cast<CMapObject*>(item) : nullptr;
}
} // namespace

CJoinLinkAction::CJoinLinkAction(CWedDoc* document, uint32_t masterId, uint32_t memberId, int32_t joint, bool remove)
	: m_masterId(masterId), m_memberId(memberId), m_joint(joint), m_remove(remove)
{
	SetDocument(document);
	SetName(L_String(remove ? "Unjoin Objects" : "Join Object"));
	SetCategory(11);
}

// The master's record of the member carries the joint, the member's record of the master carries
// -1. Both objects are looked up before anything changes, so a missing one leaves the links as
// they were.
bool CJoinLinkAction::Link(bool add)
{
	CPlaceableCatalog& catalog = GetDocument()->GetCatalog();
	CMapObject* master = catalog.FindObjectById(m_masterId);
	CMapObject* member = catalog.FindObjectById(m_memberId);
	if (master == nullptr || member == nullptr)
		return false;
	catalog.ResetGroupGuards();
	if (add)
	{
		// Saved just before it is overwritten: a member of group 7 that joins a master of group 3
		// moves to 3, and Undo returns it to 7.
		m_memberGroup = member->GetGroupId();
		member->SetGroupId(master->GetGroupId());
		CMapObject::AddGroupMember(*member, *master, m_joint);
		CMapObject::AddGroupMember(*master, *member, -1);
	}
	else
	{
		// The joint is read from the link before the link goes, so undoing a removal joins the
		// member where it was.
		for (const CGroupMember& link : master->GetGroupMembers())
			if (link.memberId == m_memberId)
				m_joint = link.joint;
		CMapObject::RemoveGroupMember(*master, m_memberId);
		CMapObject::RemoveGroupMember(*member, m_masterId);
		// With no group saved (-1), as in the first run of a removal, the member becomes its own
		// group: member 52 gets group id 52.
		member->SetGroupId(m_memberGroup != -1 ? m_memberGroup : int32_t(member->GetId()));
	}
	catalog.ResetGroupGuards();
	GetDocument()->SetModifiedFlag(true);
	return true;
}

bool CJoinLinkAction::Do()
{
	if (!Link(!m_remove))
		return false;
	DoChildren();
	return true;
}

bool CJoinLinkAction::Undo()
{
	UndoChildren();
	return Link(m_remove);
}

JoinObjectModel::JoinObjectModel(CWedDoc& document) : m_document(document)
{
	CMapObject* master = SelectedObject(document);
	if (master == nullptr)
		return;
	m_masterId = master->GetId();
	// Joints: the parts whose flags carry a bit whose row of the joint-flag table is in use.
	uint32_t inUse = 0;
	const auto& flags = document.GetTables().GetJointFlags();
	// Builds a mask with one bit per row in use: rows 0 and 3 give 9, so a bone with flags 8 is
	// listed and one with flags 4 is not.
	for (uint32_t bit = 0; bit < 32; ++bit)
		if (const JointFlagRecord* row = flags.Find(bit); row != nullptr && row->present != 0)
			inUse |= 1u << bit;
	if (const L_ModelInstance* instance = master->GetModelInstance())
		for (uint32_t bone = 0; bone < instance->GetBoneCount(); ++bone)
			if ((instance->GetBoneFlags(bone) & inUse) != 0)
			{
				L_String name;
				instance->GetBoneName(bone, name);
				m_joints.push_back(Joint{name, int32_t(bone)});
			}
	m_joints.push_back(Joint{L_String(OriginName), OriginJoint});
	const CObjectTypeList& objects = document.GetCatalog().GetObjects();
	for (int32_t type = 0; type < int32_t(objects.GetTypes().GetCount()); ++type)
		if (const CPlaceableType* record = objects.GetType(type); record != nullptr && record->present != 0 && record->joinable != 0)
			m_types.push_back(type);
}

CMapObject* JoinObjectModel::Master() const
{
	return m_masterId != 0 ? m_document.GetCatalog().FindObjectById(m_masterId) : nullptr;
}

// Rebuilds the list from the master's current links at the chosen joint, so pending additions drop
// out of it.
void JoinObjectModel::FillAttached()
{
	m_attached.clear();
	CMapObject* master = Master();
	if (master == nullptr || m_chosen < 0)
		return;
	const int32_t joint = m_joints[size_t(m_chosen)].part;
	for (const CGroupMember& link : master->GetGroupMembers())
		if (link.joint == joint)
			if (const CMapObject* member = m_document.GetCatalog().FindObjectById(link.memberId))
			{
				L_String name;
				member->GetName(name);
				m_attached.push_back(Attached{name, int32_t(link.memberId), -1});
			}
}

void JoinObjectModel::ChooseJoint(int32_t row)
{
	// A row outside the list becomes -1, which turns the lists off and makes Add and Apply return
	// at once.
	m_chosen = row >= 0 && size_t(row) < m_joints.size() ? row : -1;
	m_removals.clear();
	FillAttached();
}

void JoinObjectModel::Add(const std::vector<int32_t>& typeRows)
{
	if (m_chosen < 0)
		return;
	for (int32_t row : typeRows)
		if (row >= 0 && size_t(row) < m_types.size())
		{
			const CPlaceableType* type = m_document.GetCatalog().GetTypeRecord(PlaceableObject, m_types[size_t(row)]);
			L_String text(u"*");
			text.Append(type->name);
			text.AppendChar(u'*');
			m_attached.push_back(Attached{text, -1, m_types[size_t(row)]});
		}
}

void JoinObjectModel::Remove(std::vector<int32_t> attachedRows)
{
	std::sort(attachedRows.begin(), attachedRows.end());
	attachedRows.erase(std::unique(attachedRows.begin(), attachedRows.end()), attachedRows.end());
	// Erasing from the highest row down keeps the lower row numbers valid: for rows 1 and 3, row 3
	// goes first. Duplicates were removed above, or a second erase would take the neighbour that
	// moved up.
	for (auto row = attachedRows.rbegin(); row != attachedRows.rend(); ++row)
	{
		if (*row < 0 || size_t(*row) >= m_attached.size())
			continue;
		// Only members already linked have to be unlinked by Apply; a pending addition just leaves
		// the list.
		if (m_attached[size_t(*row)].id != -1)
			m_removals.push_back(uint32_t(m_attached[size_t(*row)].id));
		m_attached.erase(m_attached.begin() + *row);
	}
}

bool JoinObjectModel::JointTransform(int32_t part, float& pitch, float& yaw, L_Vector& at) const
{
	CMapObject* master = Master();
	if (master == nullptr)
		return false;
	L_Quaternion orientation;
	master->GetOrientationFromAngles(orientation);
	master->GetPosition(at);
	// "Origin" takes the master's own place and orientation.
	L_Quaternion joint = orientation;
	const L_ModelInstance* instance = master->GetModelInstance();
	if (part != OriginJoint && instance != nullptr)
	{
		L_Vector offset;
		instance->GetBonePosition(offset, uint32_t(part), true);
		// The bone's offset is turned with the master before it is added: offset (1, 0, 0) on a
		// master at (10, 5, 0) with a half turn about z gives (9, 5, 0).
		L_Quaternion::Rotate(orientation, offset);
		at.x += offset.x;
		at.y += offset.y;
		at.z += offset.z;
		L_Quaternion own;
		instance->GetBoneRotation(own, uint32_t(part));
		L_Quaternion::Multiply(orientation, own, joint);
	}
	L_Quaternion::GetYawPitchDegrees(joint, yaw, pitch, false);
	return true;
}

void JoinObjectModel::Apply()
{
	CMapObject* master = Master();
	if (master == nullptr || m_chosen < 0)
		return;
	const int32_t joint = m_joints[size_t(m_chosen)].part;
	float pitch = 0.0f, yaw = 0.0f;
	L_Vector at;
	JointTransform(joint, pitch, yaw, at);
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	for (const Attached& entry : m_attached)
	{
		if (entry.id != -1)
			continue;
		const CPlaceableType* type = catalog.GetTypeRecord(PlaceableObject, entry.typeIndex);
		if (type == nullptr)
			continue;
		// The placement takes its kind and type from the catalogue's current choice, so both are
		// set for each entry.
		catalog.currentKind = PlaceableObject;
		catalog.currentTypeIndex = entry.typeIndex;
		catalog.ClearSelection();
		// The placement takes the next id, which is how the link finds the new member: a counter
		// of 40 means member 41.
		const uint32_t before = m_document.GetItemCounter();
		if (!PlaceObjectWithLimits(m_document, at, pitch, 0.0f, yaw, L_Vector(1.0f, 1.0f, 1.0f, 1.0f), 1, type->model))
			continue; // refused by a limit (the message was shown) or failed: nothing is linked
		// The links ride with the placement's entry.
		auto* link = new CJoinLinkAction(&m_document, m_masterId, before + 1, joint, false);
		// The link is made at once, while the history's current node is still the placement's
		// entry; a link that finds no entry to join is deleted here.
		if (link->Do())
		{
			if (CHistoryEntry* placed = CUndoHistory::EntryOf(m_document.GetHistory().GetCurrentNode()))
				placed->AddSubAction(link);
			else
				delete link;
		}
		else
			delete link;
	}
	bool merge = false;
	for (uint32_t id : m_removals)
	{
		auto* unlink = new CJoinLinkAction(&m_document, m_masterId, id, joint, true);
		// The removal is carried out before it enters the history, so one whose member is gone is
		// deleted without leaving an entry. The first success opens the entry and later ones merge
		// into it.
		if (!unlink->Do())
		{
			delete unlink;
			continue;
		}
		m_document.GetHistory().AddHistoryEntry(unlink, merge);
		merge = true;
	}
	m_removals.clear();
	// Members just placed now show up as linked rows with ids, so a second Apply does not place
	// them again.
	FillAttached();
}

void JoinObjectModel::Ok()
{
	m_removals.clear();
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	catalog.ClearSelection();
	if (CMapObject* master = Master())
		catalog.SelectItem(master);
	catalog.RefreshPropertiesBar();
}
