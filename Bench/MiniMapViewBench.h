// A world opened in the document over the sample content with the 3D view started on llvmpipe
// (HeadlessViewBench.h) and the MiniMap View window's logic attached to the same document, as
// while the window is shown.
#pragma once

#include "HeadlessViewBench.h"
#include "MiniMapWindowCore.h"

#include <cstdint>
#include <utility>
#include <vector>

class MiniMapViewSession
{
public:
	MiniMapViewSession(uint32_t width, uint32_t height, const char* fileName, std::vector<uint8_t> worldBytes)
		: m_bytes(std::move(worldBytes)), m_session(width, height, TOVARA_SAMPLE_CONTENT, fileName, [this]
											  { return std::move(m_bytes); })
	{
		if (m_session.Failure() == nullptr)
			m_attached = m_minimap.AttachDocument(m_session.Document());
	}
	~MiniMapViewSession() { m_minimap.Release(); }
	MiniMapViewSession(const MiniMapViewSession&) = delete;
	MiniMapViewSession& operator=(const MiniMapViewSession&) = delete;

	// Why the session cannot run a benchmark, or null.
	const char* Failure() const
	{
		if (const char* failure = m_session.Failure())
			return failure;
		return m_attached ? nullptr : "no minimap";
	}

	HeadlessViewSession& View() { return m_session; }
	CWedDoc& Document() { return m_session.Document(); }

	// The window's redraw: the picture drawn again and read back into the window's bitmap.
	void RedrawMiniMap()
	{
		m_minimap.UpdateImage();
		m_minimap.ReadPicture(m_picture);
	}

private:
	std::vector<uint8_t> m_bytes;
	HeadlessViewSession m_session;
	MiniMapWindowCore m_minimap;
	bool m_attached = false;
	std::vector<uint32_t> m_picture;
};
