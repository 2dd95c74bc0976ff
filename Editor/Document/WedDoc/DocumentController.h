// Runs the single document's life as the shell's File menu and close button see it: the first
// New at start-up, New, Open, Save and Save As, the question whether to save changes, the path
// and the title. Questions go to the prompts, notices to the observer; paths are kept whole and
// titles are shown as plain text.
#pragma once

#include "L_String.h"

class CWedDoc;
class DocumentObserver;
class DocumentPrompts;

class DocumentController
{
public:
	DocumentController(CWedDoc& document, DocumentPrompts& prompts, DocumentObserver* observer);

	// The framework's first, empty document: the editor starts without a world.
	bool Start();
	// File New and File Open; false when the designer kept the current document or the
	// operation failed. An open that fails after the document was changed leaves a fresh,
	// clean, untitled document behind. An opened document's path is the file the document read
	// (CWedDoc::GetOpenedPath), so File Save writes over it; a Save As path is kept as given.
	bool NewDocument();
	bool OpenDocument(const L_String& path);
	// File Save (Save As when the document has no path yet) and File Save As.
	bool Save();
	bool SaveAs();
	// Asks whether to save changes when the document is modified: true to go on (saved, or
	// No), false to stay (Cancel, a refused path or a failed save). A document without a world
	// never asks.
	bool SaveModified();
	// The program closes: true when the document may go; it is then closed.
	bool CloseForExit();

	const L_String& GetPathName() const { return m_path; }
	const L_String& GetTitle() const { return m_title; }

private:
	bool SaveTo(const L_String& path);
	void SetPathName(const L_String& path);
	void SetDefaultTitle();
	void SetTitle(const L_String& title);

	CWedDoc& m_document;
	DocumentPrompts& m_prompts;
	DocumentObserver* m_observer; // may be null
	L_String m_path; // empty until saved or opened
	L_String m_title;
};
