// What the benchmarks of the 3D view on llvmpipe share: the one surfaceless EGL context of the
// program, and the session that opens a world in the document over the sample content with the
// view started on it in a window of a fixed client size.
#pragma once

#include "BenchViewWindow.h"
#include "CWedDoc.h"
#include "EglSurfacelessContext.h"
#include "FullWorldBench.h"
#include "GlRenderSystem.h"
#include "L_ArchiveRegistry.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "RasterViewCore.h"
#include "UpdateHints.h"
#include "WindowSystem.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

inline EglSurfacelessContext& HeadlessBenchContext()
{
	static EglSurfacelessContext context;
	return context;
}

// The document over the content folder and the view started on llvmpipe in a frame of the
// given size, with the world the writer gives open. The writer runs once the renderer is up,
// as the terrain's writer makes materials; it returns no bytes when it fails.
class HeadlessViewSession
{
public:
	HeadlessViewSession(uint32_t width, uint32_t height, const char* contentFolder, const char* fileName,
		const std::function<std::vector<uint8_t>()>& writeWorld)
		: m_file(fileName), m_window(width, height)
	{
		EngineStartup();
		SetMessagePresenter(&Quiet);
		if (!HeadlessBenchContext().Create())
			return;
		InstallGlRenderSystem(&HeadlessBenchContext());
		SetHeadlessDisplaySize(width, height);
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(contentFolder);
		m_document = std::make_unique<CWedDoc>(setup);
		m_document->OnNewDocument();
		m_view = std::make_unique<RasterViewCore>(m_window, m_hints);
		m_hints.SetView(m_view.get());
		ViewLifeSetup life;
		life.window = &m_windowHandle;
		m_view->InitialUpdate(*m_document, life);
		const std::vector<uint8_t> bytes = writeWorld();
		m_written = !bytes.empty();
		if (!m_written)
			return;
		std::ofstream(m_file.system, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
		m_open = m_document->OnOpenDocument(m_file.program);
		m_view->InitialUpdate(*m_document, life);
		m_view->OnActivateView(true);
	}
	~HeadlessViewSession()
	{
		m_view.reset();
		m_document.reset();
		GetResourceDatabase().Clear();
		L_ArchiveRegistry::Instance().Clear();
		InstallGlRenderSystem(nullptr);
		SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
	}
	HeadlessViewSession(const HeadlessViewSession&) = delete;
	HeadlessViewSession& operator=(const HeadlessViewSession&) = delete;

	// Why the session cannot run a benchmark, or null.
	const char* Failure() const
	{
		if (m_document == nullptr)
			return "no EGL context on this machine";
		if (!m_written)
			return "the benchmark's world could not be written";
		if (!m_open)
			return "the benchmark's world did not open";
		if (!L_Rasterizer::IsReady() || m_view->GetLife().GetSwapChain() == nullptr)
			return "the view's renderer did not start";
		return nullptr;
	}

	// One frame drawn and finished; its wall-clock seconds (llvmpipe rasterises on threads of
	// its own, so the frame waits for them).
	double Frame()
	{
		const auto start = std::chrono::steady_clock::now();
		m_view->MarkDirty();
		m_view->Paint();
		glFinish();
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}

	CWedDoc& Document() const { return *m_document; }
	RasterViewCore& View() { return *m_view; }
	UpdateHints& Hints() { return m_hints; }

private:
	static void Quiet(const char16_t*, const char16_t*, uint32_t) {}

	FullWorldBench::BenchFile m_file;
	int m_windowHandle = 0;
	HeadlessBenchWindow m_window;
	UpdateHints m_hints;
	std::unique_ptr<CWedDoc> m_document;
	std::unique_ptr<RasterViewCore> m_view;
	bool m_written = false, m_open = false;
};
