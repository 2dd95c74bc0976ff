#include "EditorProcess.h"

#include "CWedDoc.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "L_Startup.h"

void StartEditorProcess()
{
	EngineStartup();
}

void StopEditorProcess(std::unique_ptr<CWedDoc>& document)
{
	document.reset();
	GetResourceDatabase().Clear();
	EngineShutdown();
	// The start paths are plain buffers with nothing to give back; the archives are closed
	// last, as the document leaves three of them referenced until the end.
	L_ArchiveRegistry::Instance().Clear();
}
