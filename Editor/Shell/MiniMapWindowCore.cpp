/*
 * Keeps a picture of a document's terrain and lets a point on it move the 3D view. Attaching
 * records the document with its world serial and builds the renderer; a later redraw or camera
 * move first checks that serial, so a replaced world is noticed before its terrain is used.
 * Refresh chooses between attaching again and redrawing.
 */
#include "MiniMapWindowCore.h"

#include "CWedDoc.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "OffscreenTarget.h"
#include "RasterViewCore.h"

bool MiniMapWindowCore::AttachDocument(CWedDoc& document)
{
	m_document = &document;
	m_worldSerial = document.GetWorldSerial();
	// Set before the terrain check, so a world without terrain still counts as attached and
	// Refresh does not attach it again.
	m_attached = true;
	m_renderer.Release();
	L_Terrain* terrain = document.GetEditContext().GetTerrain();
	if (terrain == nullptr)
		return false;
	// Counted before Create, so a failed attempt counts too.
	++m_renders;
	return m_renderer.Create(terrain, &document);
}

void MiniMapWindowCore::Refresh(CWedDoc& document, bool shown)
{
	if (!IsAttached() || m_document != &document)
		AttachDocument(document);
	else if (shown)
		UpdateImage();
}

bool MiniMapWindowCore::IsAttached() const
{
	return m_attached && m_document != nullptr && m_document->GetWorldSerial() == m_worldSerial;
}

bool MiniMapWindowCore::UpdateImage()
{
	if (!IsAttached())
	{
		// The world the renderer points into is gone: nothing of it may be drawn.
		m_renderer.Release();
		return false;
	}
	if (!m_renderer.IsCreated())
		return false;
	++m_renders;
	return m_renderer.Render(true);
}

void MiniMapWindowCore::Release()
{
	m_renderer.Release();
	m_attached = false;
}

bool MiniMapWindowCore::MoveView(RasterViewCore& view, int32_t x, int32_t y, uint32_t clientWidth, uint32_t clientHeight)
{
	L_Terrain* terrain = m_renderer.GetTerrain();
	if (!IsAttached() || terrain == nullptr || clientWidth == 0 || clientHeight == 0)
		return false;
	float worldX = 0.0f, worldY = 0.0f;
	// The point is passed as a fraction of the client area: x 64 of width 128 gives 0.5.
	m_renderer.PointToWorld(float(x) / float(clientWidth), float(y) / float(clientHeight), worldX, worldY);
	ViewCamera& camera = view.GetCamera();
	L_Camera& record = camera.Get();
	const L_Vector target(worldX, worldY, terrain->GetNearestVertexHeight(worldX, worldY));
	// Taken before the target is overwritten. With target (10, 10, 0), eye (10, 0, 20) and new
	// target (30, 10, 5), the shift is (20, 0, 5) and the eye lands at (30, 0, 25).
	const float dx = target.x - record.target.x, dy = target.y - record.target.y, dz = target.z - record.target.z;
	record.position = L_Vector(record.position.x + dx, record.position.y + dy, record.position.z + dz);
	record.target = target;
	camera.Apply(false);
	camera.NotifyCameraMoved();
	view.SuspendInput();
	view.InvalidateView();
	return true;
}

bool MiniMapWindowCore::ReadPicture(std::vector<uint32_t>& pixels) const
{
	pixels.clear();
	L_Texture* image = L_TextureManager::GetObject(m_renderer.GetPicture());
	D3DLOCKED_RECT locked{};
	if (!IsAttached() || image == nullptr || !image->Lock(locked, true))
		return false;
	CopyOpaquePixels(locked.pBits, locked.Pitch, image->width, image->height, pixels);
	image->Unlock();
	return true;
}
