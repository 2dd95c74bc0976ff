// The benchmarks' full world written to a file of the bench folder and opened by the editor's
// document over the sample content, as a designer opens a large level. The benchmarks of the
// editor's tools derive from it; the full world lives as long as the document, whose engine it
// started.
#pragma once

#include "CWedDoc.h"
#include "FullWorldBench.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

class FullWorldDocumentBench
{
public:
	// withModels: the model list read first, for benchmarks that place items.
	explicit FullWorldDocumentBench(const char* fileName, bool withModels = false) : m_file(fileName)
	{
		m_full = std::make_unique<FullWorldBench::FullWorld>();
		const std::vector<uint8_t> bytes = m_full->SaveBytes();
		m_full->world.Reset();
		std::ofstream(m_file.system, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
		if (withModels && !m_document->LoadModelList())
			std::abort();
		m_document->OnNewDocument();
		if (!m_document->OnOpenDocument(m_file.program) || m_document->GetWorld().GetTerrain() == nullptr)
			std::abort();
	}
	~FullWorldDocumentBench()
	{
		m_document.reset();
		GetResourceDatabase().Clear();
		L_ArchiveRegistry::Instance().Clear();
	}
	FullWorldDocumentBench(const FullWorldDocumentBench&) = delete;
	FullWorldDocumentBench& operator=(const FullWorldDocumentBench&) = delete;

	CWedDoc& Document() { return *m_document; }

private:
	std::unique_ptr<FullWorldBench::FullWorld> m_full;
	FullWorldBench::BenchFile m_file;

protected:
	std::unique_ptr<CWedDoc> m_document;
};
