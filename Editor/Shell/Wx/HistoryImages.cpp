/*
 * Draws one lettered, rounded square per row of Styles into an image list, in table order, so a
 * row's position is its image's index.
 */
#include "HistoryImages.h"

#include "CHistoryListModel.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>

namespace
{
constexpr int Size = int(CHistoryListModel::ImageHeight);
// The list's initial capacity, not its count.
constexpr int Room = 18;
// Pixels of exactly this colour become transparent, so no style may use it.
const wxColour Mask(255, 0, 255);

struct ImageStyle
{
	unsigned char red, green, blue;
	const char* letters;
};

// By category: vertex moves, height, smoothing, flattening, roughening, textures, lakes,
// vertex colours, effects, decals and objects. Categories 0 and 9 have no action of their own.
constexpr ImageStyle Styles[CHistoryListModel::ImageCount] = {
	{128, 128, 128, ""},
	{70, 130, 50, "Mv"},
	{110, 80, 40, "Ht"},
	{90, 150, 90, "Sm"},
	{150, 130, 70, "Fl"},
	{120, 90, 60, "Ro"},
	{200, 120, 40, "Tx"},
	{40, 100, 200, "La"},
	{190, 60, 150, "Co"},
	{128, 128, 128, ""},
	{220, 90, 30, "Fx"},
	{140, 90, 40, "Ob"},
};

wxBitmap MakeImage(const ImageStyle& style)
{
	wxBitmap bitmap(Size, Size, 24);
	wxMemoryDC dc(bitmap);
	dc.SetBackground(wxBrush(Mask));
	dc.Clear();
	const wxColour colour(style.red, style.green, style.blue);
	dc.SetBrush(wxBrush(colour));
	dc.SetPen(wxPen(colour.ChangeLightness(60), 1));
	// With Size 30 the square is 26 pixels wide, leaving 2 pixels of mask on each side.
	dc.DrawRoundedRectangle(2, 2, Size - 4, Size - 4, 5);
	dc.SetFont(wxFont(wxFontInfo(8).Bold()));
	dc.SetTextForeground(*wxWHITE);
	const wxSize text = dc.GetTextExtent(style.letters);
	// Centred: letters 14 pixels wide start at (30 - 14) / 2 = 8.
	dc.DrawText(style.letters, (Size - text.x) / 2, (Size - text.y) / 2);
	// The bitmap is released from the DC before anything else uses it.
	dc.SelectObject(wxNullBitmap);
	return bitmap;
}
}

std::unique_ptr<wxImageList> MakeHistoryImages()
{
	auto images = std::make_unique<wxImageList>(Size, Size, true, Room);
	for (const ImageStyle& style : Styles)
		images->Add(MakeImage(style), Mask);
	return images;
}
