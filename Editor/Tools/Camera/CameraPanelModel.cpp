#include "CameraPanelModel.h"

#include "CWedDoc.h"
#include "UpdateHints.h"

void CameraPanelModel::InitialUpdate()
{
	RefillPlanes();
}

bool CameraPanelModel::OnUpdate(uint32_t family, int32_t code)
{
	if (family != HintFamilyCameraPlanes || code == HintLeavesPlanesAlone || m_document == nullptr)
		return false;
	RefillPlanes();
	return true;
}

void CameraPanelModel::RefillPlanes()
{
	m_planeNames.clear();
	if (m_document == nullptr)
		return;
	L_ValueList<CCameraPlane>& planes = m_document->GetCameraPlanes();
	for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
		m_planeNames.push_back(node->element.name);
}

void CameraPanelModel::TellViews()
{
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(m_sender, HintFamilyCameraPlanes, 0);
}

void CameraPanelModel::SelectPlane(const L_String& name)
{
	if (m_document == nullptr)
		return;
	L_ValueList<CCameraPlane>& planes = m_document->GetCameraPlanes();
	for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
		node->element.selected = node->element.name.Compare(name, true) == 0 ? 1 : 0;
	TellViews();
}

bool CameraPanelModel::DeletePlanes(const std::vector<L_String>& selectedNames)
{
	if (m_document == nullptr || selectedNames.empty())
		return false;
	L_ValueList<CCameraPlane>& planes = m_document->GetCameraPlanes();
	bool deleted = false;
	for (auto name = selectedNames.rbegin(); name != selectedNames.rend(); ++name)
		for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
			if (node->element.name.Compare(*name, true) == 0)
			{
				planes.RemoveNode(node);
				deleted = true;
				break;
			}
	if (deleted)
		m_document->SetModifiedFlag(true);
	RefillPlanes();
	TellViews();
	return deleted;
}
