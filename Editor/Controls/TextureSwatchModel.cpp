#include "TextureSwatchModel.h"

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
	entry->path.GetFileName(m_fileName, true);
	m_fileName.ToLower();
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
	if (m_entry != nullptr && m_document != nullptr)
		m_document->SetPaintTexture(m_entry->GetLetter(), m_entry);
}
