// The questions the document controller asks the designer. The shell answers them with its
// dialogs; tests answer them from a script.
#pragma once

#include "L_String.h"

struct CNewLevelAnswers;

class DocumentPrompts
{
public:
	enum Answer
	{
		AnswerYes,
		AnswerNo,
		AnswerCancel
	};

	virtual ~DocumentPrompts() = default;

	// Asks question with Yes, No and Cancel.
	virtual Answer AskYesNoCancel(const L_String& question) = 0;
	// The Save As dialog, offering suggestedName: true with the whole chosen path, false when
	// the designer refused.
	virtual bool AskSavePath(const L_String& suggestedName, L_String& path) = 0;
	// The New Level dialog, showing answers (the last ones) and writing the new ones there: true
	// on OK. Without a dialog nothing can be built, as after Cancel.
	virtual bool AskNewLevel(CNewLevelAnswers& answers)
	{
		(void)answers;
		return false;
	}
};
