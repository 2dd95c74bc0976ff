/*
 * Opens a display on Mesa's surfaceless platform and keeps an OpenGL 4.5 compatibility context
 * current with no surface bound. Create must succeed first; Destroy, which the destructor also
 * runs, returns the object to its empty state. As there is no window to show a frame in, the
 * present calls reduce to a flush.
 */
#include "EglSurfacelessContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

EglSurfacelessContext::~EglSurfacelessContext()
{
	Destroy();
}

bool EglSurfacelessContext::Create(const EglSurfacelessContext* shareWith)
{
	if (m_context != nullptr)
		return true;
	if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
	{
		m_error = "EGL has no surfaceless platform";
		return false;
	}
	EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
	EGLint major = 0;
	EGLint minor = 0;
	if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
	{
		m_error = "the surfaceless EGL display does not open";
		return false;
	}
	if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API))
	{
		eglTerminate(display);
		m_error = "EGL offers no surfaceless OpenGL context";
		return false;
	}
	const EGLint attributes[] = {
		EGL_CONTEXT_MAJOR_VERSION,
		4,
		EGL_CONTEXT_MINOR_VERSION,
		5,
		EGL_CONTEXT_OPENGL_PROFILE_MASK,
		EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
		EGL_NONE,
	};
	EGLContext share = shareWith != nullptr && shareWith->m_context != nullptr ? EGLContext(shareWith->m_context) : EGL_NO_CONTEXT;
	EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, attributes);
	if (context == EGL_NO_CONTEXT)
	{
		eglTerminate(display);
		m_error = "no OpenGL 4.5 compatibility context";
		return false;
	}
	m_display = display;
	m_context = context;
	// MakeCurrent and Destroy both work from the members, so they are stored before this first
	// bind. Destroy then undoes them on failure, leaving a later Create free to try again.
	if (!MakeCurrent())
	{
		Destroy();
		m_error = "the context does not become current";
		return false;
	}
	return true;
}

void EglSurfacelessContext::Destroy()
{
	if (m_display == nullptr)
		return;
	// EGL only marks a context for deletion while it is current, so it is unbound before being
	// destroyed.
	eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
	if (m_context != nullptr)
		eglDestroyContext(m_display, m_context);
	// The display is shared by every user in the process; terminating it would pull it from
	// under another context, so it stays open.
	m_context = nullptr;
	m_display = nullptr;
}

bool EglSurfacelessContext::MakeCurrent()
{
	if (m_context == nullptr)
		return false;
	if (eglGetCurrentContext() == m_context)
		return true;
	return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

bool EglSurfacelessContext::GetDrawableSize(WindowHandle window, uint32_t& width, uint32_t& height)
{
	// A window without a client size gets the desktop's size, so callers still receive dimensions.
	if (!GetWindowClientSize(window, width, height))
		GetDesktopSize(width, height);
	return true;
}

bool EglSurfacelessContext::BeginPresent(WindowHandle, uint32_t&)
{
	// Returning false tells the device to skip the copy to a window and EndPresent.
	glFlush();
	return false;
}

void EglSurfacelessContext::EndPresent(WindowHandle)
{
}
