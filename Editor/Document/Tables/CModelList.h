// The document's model list: the editor's model system (caches, draw list, generators) with the
// table of model files read from the "Models" table, whose records the placed objects load
// their models into. Clear releases what the records hold and empties the model system.
#pragma once

#include "L_ModelSystem.h"
#include "L_Random.h"
#include "L_String.h"

#include <cstdint>
#include <vector>

class L_ModelDefinition;
class L_ResourceDatabase;
struct ModelEventRecord;

class CModelList : public L_ModelSystem
{
public:
	static constexpr uint32_t NoRowId = 0xFFFFFFFFu;

	struct Record
	{
		uint32_t rowId = NoRowId; // the row's id in "Models"
		L_String fileName; // its "Filename"
		L_ModelDefinition* model = nullptr; // held from the model cache, released by Clear
	};

	explicit CModelList(L_ResourceDatabase& database);
	~CModelList();

	// Sets up the model system over the archives (L_ModelSystem's slots) with the editor's
	// configuration and this list's generator for both of its draws, and the effect runtime's
	// model system over the same archives, then reads one record per row of "Models". Without a database or a "Models" table the list stays empty; true unless
	// the model system cannot be set up.
	bool Load(L_ArchiveStreamSource* const archives[ArchiveSlotCount]);
	void Clear();

	uint32_t GetRecordCount() const { return uint32_t(m_records.size()); }
	Record* GetRecord(uint32_t index) { return index < m_records.size() ? &m_records[index] : nullptr; }
	const Record* FindRecordByRowId(uint32_t rowId) const;

private:
	L_ResourceDatabase& m_database;
	L_Random m_random;
	std::vector<Record> m_records;
};

// The model id of variant 1 to 10 of a model event (its "AssociatedModelResource<variant>"), -1
// for any other variant.
int32_t GetVariantModelId(const ModelEventRecord& event, int32_t variant);

// The renderer's global alpha-test reference (0 to 255) as a fraction.
float GetAlphaReferenceFraction();
