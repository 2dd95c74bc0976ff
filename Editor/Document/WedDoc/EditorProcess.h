// The editor's one start and one stop, which its main and the tests call around the life of
// the document. The engine starts before anything else uses it; at the end the document goes
// first, then the database, the engine, and last the archives, which nothing may read after.
#pragma once

#include <memory>

class CWedDoc;

void StartEditorProcess();
// Destroys the document (when there is one), clears the resource database, shuts the engine
// down and closes every archive still open, whatever its reference count.
void StopEditorProcess(std::unique_ptr<CWedDoc>& document);
