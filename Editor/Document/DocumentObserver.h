// What the document and its controller tell the shell about: the title, the hints for the view
// and the windows that show the document. The shell implements it with its frame, view, History
// window and minimap; every call is a notice, none is a question.
#pragma once

#include "L_String.h"

#include <cstdint>

class DocumentObserver
{
public:
	// Hints the views get with an update: the document's own come in family 1, those of the
	// undo actions on what it holds in family 5. Only the camera panel reads the family.
	static constexpr uint32_t DocumentHintFamily = 1;
	static constexpr uint32_t ActionHintFamily = 5;
	enum ViewHint : int32_t
	{
		HintWorldReplaced = 3, // a failed open left no world: repaint
		HintWorldBuilt = 48, // New or Open made a world: the clouds and the terrain panel follow it
		HintLakesChanged = 60, // lakes came into use or went: the lake panel lists them again
		HintLakeNamesChanged = 61 // lakes merged into one, or one was renamed: the same
	};

	virtual ~DocumentObserver() = default;

	// The title to show, as plain text.
	virtual void TitleChanged(const L_String& title) = 0;
	virtual void UpdateViews(ViewHint hint, uint32_t family) = 0;
	// The History window's lines hold history nodes, so it is refilled after every change.
	virtual void RefillHistory() = 0;
	virtual void RepaintHistory() = 0;
	virtual void InvalidateView() = 0;
	virtual void CentreViewOnMap() = 0;
	virtual void RefreshMinimap() = 0;
	// The Brushes window shows the document's brush again (its size changed from the keys).
	virtual void RefreshBrushWindow() = 0;
};
