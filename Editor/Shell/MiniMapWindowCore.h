// The MiniMap View window without its window: the picture of the document's whole terrain,
// made again for every new or opened world and drawn again on request, and the move of the 3D
// view's camera to a point clicked or dragged on it. CMiniMapWindow is a thin dialog over it
// that shows the picture as a bitmap.
#pragma once

#include "CMiniMapRenderer.h"

#include <cstdint>
#include <vector>

class CWedDoc;
class RasterViewCore;

class MiniMapWindowCore
{
public:
	// The document's world, pictured afresh: the renderer is made again on the edit context's
	// terrain. False when there is no terrain or no picture could be made.
	bool AttachDocument(CWedDoc& document);
	// The document's notice that the picture is out of date: a world that replaced the
	// attached one is attached, the attached one drawn again only while the window is shown.
	void Refresh(CWedDoc& document, bool shown);
	// The picture drawn again, when a world is attached and is still the document's.
	bool UpdateImage();
	// The renderer's textures given back (before the engine goes).
	void Release();

	// A click or a drag with the left button at a point of the client area: the view's target
	// goes to the world point there at the height of the nearest terrain vertex, the eye keeps
	// its offset from the target, the camera notice runs, the view's input waits a tick and the
	// view is repainted. False (nothing moved) while no world is attached.
	bool MoveView(RasterViewCore& view, int32_t x, int32_t y, uint32_t clientWidth, uint32_t clientHeight);

	// The picture, 0xFFRRGGBB rows from the top, 128 x 128; false (empty) without one.
	bool ReadPicture(std::vector<uint32_t>& pixels) const;

	bool IsAttached() const;
	CMiniMapRenderer& GetRenderer() { return m_renderer; }
	// Pictures drawn so far (attaches included), for the tests that check when it draws.
	uint32_t GetRenderCount() const { return m_renders; }

private:
	CWedDoc* m_document = nullptr;
	uint32_t m_worldSerial = 0; // the document's world when attached
	bool m_attached = false;
	uint32_t m_renders = 0;
	CMiniMapRenderer m_renderer;
};
