#include "CModelList.h"

#include "DocumentTableRecords.h"
#include "EffectModelPool.h"
#include "L_ModelDefinition.h"
#include "L_Rasterizer.h"
#include "L_ResourceCache.h"
#include "L_ResourceDatabase.h"

CModelList::CModelList(L_ResourceDatabase& database) : m_database(database) {}

CModelList::~CModelList()
{
	Clear();
}

bool CModelList::Load(L_ArchiveStreamSource* const archives[ArchiveSlotCount])
{
	Clear();
	if (!Init(archives, EditorParams, &m_random, &m_random, false))
		return false;
	// The models that mesh sprites show come from the same archives through the effect
	// runtime's own model system. Without archives it stays empty and mesh keys show nothing.
	InitEffectModelSystem(archives, &EffectRuntimeParams, false);

	const int32_t type = m_database.FindType(L_String("Models"));
	const int32_t rowCount = m_database.GetRowCount(type);
	if (type < 0 || rowCount <= 0 || !m_database.BeginRows(type))
		return true;
	m_records.resize(uint32_t(rowCount));
	L_String name;
	L_String fileName;
	m_database.BindName(&name);
	m_database.BindColumn(m_database.FindColumn(type, L_String("Filename")), &fileName);
	m_database.SeekRows();
	// The rows read are the table's present rows, as many as its row count; the count bounds
	// the walk all the same.
	for (Record& record : m_records)
	{
		if (!m_database.ReadRow())
			break;
		int32_t id = -1;
		m_database.FindRow(type, name, id);
		record.rowId = uint32_t(id);
		record.fileName = fileName;
	}
	m_database.EndRows();
	return true;
}

void CModelList::Clear()
{
	for (Record& record : m_records)
		if (record.model != nullptr)
		{
			GetModelCache().Release(record.model);
			record.model = nullptr;
		}
	std::vector<Record>().swap(m_records);
	Reset();
}

const CModelList::Record* CModelList::FindRecordByRowId(uint32_t rowId) const
{
	for (const Record& record : m_records)
		if (record.rowId == rowId)
			return &record;
	return nullptr;
}

int32_t GetVariantModelId(const ModelEventRecord& event, int32_t variant)
{
	if (variant < 1 || variant > int32_t(ModelEventRecord::ResourceCount))
		return -1;
	return event.resources[variant - 1];
}

float GetAlphaReferenceFraction()
{
	return L_Rasterizer::GetAlphaTestCompareValue();
}
