/*
 * Keeps a ready-scaled bitmap of the model's texture, so that painting is a plain copy. A new
 * texture or a new window size rebuilds the bitmap through MakePicture. Clicks and focus changes
 * go to the model first and then to the owner's callbacks, which therefore find the model up to
 * date.
 */
#include "CTextureSwatch.h"

#include "TextureImage.h"

#include <wx/dcclient.h>
#include <wx/image.h>

CTextureSwatch::CTextureSwatch(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
	: wxWindow(parent, id, position, size, wxBORDER_NONE)
{
	Bind(wxEVT_PAINT, &CTextureSwatch::OnPaint, this);
	Bind(wxEVT_SIZE, &CTextureSwatch::OnSize, this);
	Bind(wxEVT_LEFT_DOWN, &CTextureSwatch::OnLeftDown, this);
	Bind(wxEVT_SET_FOCUS, &CTextureSwatch::OnSetFocus, this);
	Bind(wxEVT_KILL_FOCUS, &CTextureSwatch::OnKillFocus, this);
}

void CTextureSwatch::SetTexture(const CTileType* entry)
{
	m_model.SetTexture(entry);
	MakePicture();
	Refresh();
}

void CTextureSwatch::MakePicture()
{
	// Cleared first, so that an early return leaves no picture of the former texture.
	m_picture = wxBitmap();
	TextureImage texture;
	const wxSize size = GetClientSize();
	if (size.x <= 0 || size.y <= 0 || !m_model.ReadImage(texture))
		return;
	wxImage image(int(texture.width), int(texture.height));
	image.InitAlpha();
	unsigned char* rgb = image.GetData();
	unsigned char* alpha = image.GetAlpha();
	// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x336699 gives 0x33, 0x66, 0x99.
	// The image has width * height pixels, and texture.pixels must not hold more.
	for (size_t i = 0; i < texture.pixels.size(); ++i)
	{
		const uint32_t pixel = texture.pixels[i];
		rgb[i * 3 + 0] = (unsigned char)(pixel >> 16);
		rgb[i * 3 + 1] = (unsigned char)(pixel >> 8);
		rgb[i * 3 + 2] = (unsigned char)pixel;
		// The texture covers the swatch whole, as the device draws it without blending.
		alpha[i] = 0xFF;
	}
	m_picture = wxBitmap(image.Scale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR));
}

void CTextureSwatch::OnSize(wxSizeEvent& event)
{
	MakePicture();
	Refresh();
	event.Skip();
}

void CTextureSwatch::OnPaint(wxPaintEvent&)
{
	// Without a texture nothing is drawn: the panel shows through.
	wxPaintDC dc(this);
	if (m_picture.IsOk())
		dc.DrawBitmap(m_picture, 0, 0, false);
}

void CTextureSwatch::OnLeftDown(wxMouseEvent& event)
{
	SetFocus();
	m_model.Clicked();
	// Calling an empty std::function throws, so an owner may leave the callback unset.
	if (m_clicked)
		m_clicked();
	event.Skip();
}

void CTextureSwatch::OnSetFocus(wxFocusEvent& event)
{
	event.Skip();
	m_model.FocusGained();
	if (m_focused)
		m_focused();
	Refresh(false);
}

void CTextureSwatch::OnKillFocus(wxFocusEvent& event)
{
	event.Skip();
	m_model.FocusLost();
	Refresh(false);
}
