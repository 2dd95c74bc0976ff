#include "DocumentController.h"

#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "DocumentPrompts.h"
#include "DocumentStrings.h"

namespace
{
// The one "%1" of a message replaced by value, taken as plain text: a '%' in a file name is
// shown as it is.
L_String Substitute(const char16_t* message, const L_String& value)
{
	L_String text(message);
	const int at = text.FindString(0, L_String("%1"));
	if (at >= 0)
	{
		text.Erase(uint32_t(at), 2);
		text.Insert(value, uint32_t(at));
	}
	return text;
}
}

DocumentController::DocumentController(CWedDoc& document, DocumentPrompts& prompts, DocumentObserver* observer)
	: m_document(document), m_prompts(prompts), m_observer(observer)
{
	m_document.SetPrompts(&m_prompts);
}

bool DocumentController::Start()
{
	SetDefaultTitle();
	return m_document.OnNewDocument();
}

bool DocumentController::NewDocument()
{
	if (!SaveModified())
		return false;
	if (!m_document.OnNewDocument())
		return false; // the current world and its name stay
	m_path.Clear();
	SetDefaultTitle();
	return true;
}

bool DocumentController::OpenDocument(const L_String& path)
{
	if (!SaveModified())
		return false;
	// Clean for the open, so that a modified flag afterwards says the open touched the document.
	const bool wasModified = m_document.IsModified();
	m_document.SetModifiedFlag(false);
	if (!m_document.OnOpenDocument(path))
	{
		if (!m_document.IsModified())
			m_document.SetModifiedFlag(wasModified); // the old document is untouched
		else
		{
			// The failed open has thrown the old document away: start again from an empty one.
			m_path.Clear();
			SetDefaultTitle();
			m_document.OnNewDocument();
		}
		return false;
	}
	// The file opened, which a name given with other letter cases only found.
	SetPathName(m_document.GetOpenedPath());
	return true;
}

bool DocumentController::Save()
{
	return m_path.IsEmpty() ? SaveAs() : SaveTo(m_path);
}

bool DocumentController::SaveAs()
{
	L_String path;
	if (!m_prompts.AskSavePath(m_title, path) || path.IsEmpty())
		return false;
	return SaveTo(path);
}

bool DocumentController::SaveTo(const L_String& path)
{
	// What is being typed in the Properties bar is written too.
	m_document.EndPropertyEdit();
	if (!m_document.OnSaveDocument(path))
		return false;
	SetPathName(path);
	return true;
}

bool DocumentController::SaveModified()
{
	// A row being typed in the Properties bar counts as a change to save.
	m_document.EndPropertyEdit();
	if (!m_document.IsWorldLoaded())
		m_document.SetModifiedFlag(false);
	if (!m_document.IsModified())
		return true;
	L_String name;
	if (!m_path.IsEmpty())
		m_path.GetFileName(name, true);
	else
		name = m_title.IsEmpty() ? L_String(GetDocumentString(StringUntitled)) : m_title;
	switch (m_prompts.AskYesNoCancel(Substitute(GetDocumentString(StringSaveChanges), name)))
	{
	case DocumentPrompts::AnswerCancel:
		return false;
	case DocumentPrompts::AnswerYes:
		return Save();
	case DocumentPrompts::AnswerNo:
		break;
	}
	return true;
}

bool DocumentController::CloseForExit()
{
	if (!SaveModified())
		return false;
	m_document.OnCloseDocument();
	return true;
}

void DocumentController::SetPathName(const L_String& path)
{
	m_path = path;
	L_String title;
	path.GetFileName(title, true);
	SetTitle(title);
}

void DocumentController::SetDefaultTitle()
{
	SetTitle(L_String(GetDocumentString(StringUntitled)));
}

void DocumentController::SetTitle(const L_String& title)
{
	m_title = title;
	if (m_observer != nullptr)
		m_observer->TitleChanged(m_title);
}
