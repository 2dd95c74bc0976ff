// "Switch Tilesets..." (frame command 32863, in the Debug menu): lists the textures of a chosen
// tileset. The choice is kept in the dialog and not used afterwards.
#pragma once

#include "CTileSetTexture.h"
#include "L_String.h"

#include <wx/dialog.h>

#include <vector>

class CWedDoc;
class UpdateHints;
class wxChoice;
class wxListBox;

class CSwitchTilesetsDialog final : public wxDialog
{
public:
	static constexpr int TilesetListId = 1432;
	static constexpr int TextureListId = 1433;

	CSwitchTilesetsDialog(wxWindow* parent, CWedDoc& document);

	const L_String& GetChosenTileset() const { return m_tileset; }
	uint8_t GetChosenLetter() const { return m_letter; }

private:
	void FillTextures();
	void OnTileset(wxCommandEvent& event);
	void OnTexture(wxCommandEvent& event);

	CWedDoc& m_document;
	wxChoice* m_tilesets = nullptr;
	wxListBox* m_textures = nullptr;
	std::vector<CTileSetTexture> m_shown;
	L_String m_tileset;
	uint8_t m_letter = 0;
};

void RunSwitchTilesetsDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints);
