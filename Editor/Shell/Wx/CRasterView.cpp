#include "CRasterView.h"

#include "CMainFrame.h"
#include "CWedDoc.h"
#include "GlRenderSystem.h"
#include "L_Rasterizer.h"
#include "ShellCommandIds.h"
#include "ViewFrame.h"
#include "WxGlCanvasContext.h"
#include "WxProgressSink.h"

#include <wx/dcclient.h>

namespace
{
// The smallest client area the device is reset for.
constexpr int MinimumResetSize = 100;

wxGLAttributes ViewAttributes()
{
	wxGLAttributes attributes;
	attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
	return attributes;
}
}

CRasterView::CRasterView(wxWindow* parent, CMainFrame& frame, UpdateHints& hints)
	: wxGLCanvas(parent, ViewAttributes(), wxID_ANY, wxDefaultPosition, wxSize(0, 20), wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
	  m_frame(frame), m_hints(hints), m_camera(hints)
{
	SetName("RasterView");
	// The view never erases: every frame covers it.
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	Bind(wxEVT_PAINT, &CRasterView::OnPaint, this);
	Bind(wxEVT_SIZE, &CRasterView::OnSize, this);
	Bind(wxEVT_IDLE, &CRasterView::OnIdle, this);
	Bind(wxEVT_MOTION, &CRasterView::OnMouseMove, this);
}

CRasterView::~CRasterView()
{
	Teardown();
}

void CRasterView::InitialUpdate(CWedDoc& document, PcmMixer* mixer)
{
	if (!m_life.IsStarted())
	{
		m_document = &document;
		m_glContext = std::make_unique<WxGlCanvasContext>(*this);
		m_glContext->AddCanvas(this, this);
		InstallGlRenderSystem(m_glContext.get());
		ViewLifeSetup setup;
		setup.window = this;
		setup.mixer = mixer;
		m_life.Start(document, setup);
	}
	ResetCamera(false);
}

void CRasterView::Teardown()
{
	if (!m_life.IsStarted())
		return;
	m_life.Stop();
	InstallGlRenderSystem(nullptr);
	if (m_glContext != nullptr)
		m_glContext->RemoveCanvas(this);
	m_glContext.reset();
	m_document = nullptr;
}

void CRasterView::ResetCamera(bool keepCamera)
{
	if (m_document == nullptr)
		return;
	const wxSize size = GetClientSize();
	m_camera.Reset(*m_document, keepCamera, uint32_t(std::max(size.x, 0)), uint32_t(std::max(size.y, 0)));
	m_dirty = true;
	m_hints.UpdateAllViews(nullptr, 5, 49);
}

void CRasterView::InvalidateView()
{
	m_dirty = true;
	Refresh(false);
}

bool CRasterView::IsCursorOver() const
{
	const wxPoint cursor = ScreenToClient(wxGetMousePosition());
	const wxSize size = GetClientSize();
	return cursor.x >= 0 && cursor.x < size.x && cursor.y >= 0 && cursor.y < size.y;
}

void CRasterView::OnPaint(wxPaintEvent&)
{
	wxPaintDC dc(this); // the window system counts the paint as done
	if (L_Rasterizer::IsReady() && m_dirty)
		Render();
}

void CRasterView::Render()
{
	if (m_rendering || m_document == nullptr || m_life.GetSwapChain() == nullptr)
		return;
	// A progress dialog lets the window system paint while New, Open or Save is half done.
	if (const WxProgressSink* progress = dynamic_cast<const WxProgressSink*>(GetProgressSink()); progress != nullptr && progress->IsBusy())
		return;
	m_rendering = true;
	DrawViewFrame(*m_document, m_life.GetSwapChain());
	m_dirty = false;
	m_rendering = false;
}

void CRasterView::OnSize(wxSizeEvent& event)
{
	// The device is checked once the sizes have settled, when the window system is idle.
	m_sizeChanged = true;
	event.Skip();
}

void CRasterView::OnIdle(wxIdleEvent& event)
{
	if (m_sizeChanged)
	{
		m_sizeChanged = false;
		CheckDeviceReset();
	}
	event.Skip();
}

void CRasterView::CheckDeviceReset()
{
	const wxSize size = GetClientSize();
	if (size.x < MinimumResetSize || size.y < MinimumResetSize)
		return;
	if (m_document != nullptr && L_Rasterizer::IsReady() && m_document->IsApplicationActive() &&
		m_document->IsDeviceResetAllowed() && L_Rasterizer::GetSettings().windowed)
	{
		m_document->SetDeviceResetAllowed(false);
		m_life.RecreateSwapChain();
		m_document->SetDeviceResetAllowed(true);
		ResetCamera(true);
	}
	m_dirty = true;
	Refresh(true);
}

void CRasterView::OnMouseMove(wxMouseEvent& event)
{
	if (m_document != nullptr && m_document->IsApplicationActive() && FindFocus() != this)
		SetFocus();
	event.Skip();
}

void CRasterView::RunViewCommand(int32_t command)
{
	if (m_document == nullptr)
		return;
	if (command == CommandGotoMapCenter)
		m_camera.GoToMapCenter(*m_document);
	else if (command == CommandGameCamera)
	{
		uint32_t width = 0, height = 0;
		L_Rasterizer::GetBufferSize(width, height);
		m_camera.PlaceGameCamera(*m_document, width, height);
	}
	m_dirty = true;
	Refresh(true);
}

void CRasterView::OnUpdate(HintReceiver*, uint32_t family, int32_t code)
{
	if (code < 1 || code > 58)
		return;
	switch (code)
	{
	case 1:
		m_dirty = true;
		L_Rasterizer::SetViewMatrix(m_camera.Get().position, m_camera.Get().target, m_camera.Get().up);
		m_camera.NotifyCameraMoved();
		break;
	case 2:
	case 3:
	case 5:
	case 53:
	case 58:
		InvalidateView();
		break;
	case 4:
		L_Rasterizer::SetViewMatrix(m_camera.Get().position, m_camera.Get().target, m_camera.Get().up);
		L_Rasterizer::SetProjectionMatrix(m_camera.Get().projection);
		m_camera.NotifyCameraMoved();
		InvalidateView();
		break;
	case 6:
	case 8:
	case 48:
		if (code == 8 && family == 4 && m_document != nullptr)
			m_document->GetCatalog().ClearSelection();
		InvalidateView();
		break;
	default:
		break;
	}
}
