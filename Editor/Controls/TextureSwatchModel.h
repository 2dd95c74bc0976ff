// The terrain texture swatch (CTextureSwatch) without its window: the tileset texture it shows,
// held from the engine's texture table by number, and what choosing it does to the document (a
// click picks texture painting, the focus makes the texture the one painted). The widget shows
// the texture's pixels as a picture and calls its owner after a click and on the focus.
#pragma once

#include "L_ResourcePool.h"
#include "L_String.h"

class CWedDoc;
struct CTileType;
struct TextureImage;

class TextureSwatchModel
{
public:
	static constexpr int32_t PaintTexturesSubTool = 128;

	TextureSwatchModel();
	~TextureSwatchModel();
	TextureSwatchModel(const TextureSwatchModel&) = delete;
	TextureSwatchModel& operator=(const TextureSwatchModel&) = delete;

	void SetDocument(CWedDoc* document) { m_document = document; }
	// The entry shown, or null: the texture shown until now goes back to the texture table.
	void SetTexture(const CTileType* entry);
	const CTileType* GetTexture() const { return m_entry; }
	// The lower-case file name with its extension; "DUMMY" until a texture was set, empty
	// after null.
	const L_String& GetFileName() const { return m_fileName; }
	HLTEXTURE GetTextureHandle() const { return m_texture; }
	// The texture's pixels; false when there is none to show.
	bool ReadImage(TextureImage& image) const;

	// The designer's choice.
	void Clicked(); // the document's terrain sub-tool becomes texture painting
	void FocusGained(); // the document paints with this texture, while it is of its tileset
	void FocusLost() { m_hasFocus = false; }
	bool HasFocus() const { return m_hasFocus; }

private:
	void ReleaseTexture();

	CWedDoc* m_document = nullptr;
	bool m_hasFocus = false;
	L_String m_fileName{"DUMMY"};
	const CTileType* m_entry = nullptr;
	uint32_t m_key = 0; // the entry's, read when it was set
	HLTEXTURE m_texture = nullptr;
};
