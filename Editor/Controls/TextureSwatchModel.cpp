/*
 * Keeps the tile type shown by a swatch together with a texture handle taken from the texture
 * table, and passes the user's choice on to the document. Each SetTexture gives the old handle
 * back before it takes another, and the destructor gives back the last.
 */
#include "TextureSwatchModel.h"

#include "CTerrainTileSet.h"
#include "CTileType.h"
#include "CWedDoc.h"
#include "L_TextureManager.h"
#include "TextureImage.h"

TextureSwatchModel::TextureSwatchModel() = default;

TextureSwatchModel::~TextureSwatchModel()
{
	ReleaseTexture();
}

void TextureSwatchModel::ReleaseTexture()
{
	L_TextureManager::ReleaseTexture(m_texture);
	m_texture = nullptr;
}

void TextureSwatchModel::SetTexture(const CTileType* entry)
{
	m_entry = entry;
	ReleaseTexture();
	if (entry == nullptr)
	{
		m_fileName.Clear();
		return;
	}
	m_key = entry->key;
	entry->path.GetFileName(m_fileName, true);
	m_fileName.ToLower();
	// A negative index takes no texture, so the handle stays null from the release above.
	if (entry->textureIndex >= 0)
		m_texture = L_TextureManager::GetTexture(uint32_t(entry->textureIndex));
}

bool TextureSwatchModel::ReadImage(TextureImage& image) const
{
	return m_entry != nullptr && ReadTextureImage(m_texture, image);
}

void TextureSwatchModel::Clicked()
{
	if (m_document != nullptr)
		m_document->SetTerrainSubTool(PaintTexturesSubTool);
}

void TextureSwatchModel::FocusGained()
{
	m_hasFocus = true;
	// Only a type of the document's current set: one the swatch still holds after the set went
	// is never looked into.
	const CTerrainTileSet* set = m_document != nullptr ? m_document->GetTileSet() : nullptr;
	// The lookup uses the copied key and compares pointers only, without reading through m_entry.
	if (m_entry != nullptr && set != nullptr && set->FindTileType(m_key) == m_entry)
		m_document->SetPaintTexture(uint8_t(m_key & 0xFF), m_entry);
}
