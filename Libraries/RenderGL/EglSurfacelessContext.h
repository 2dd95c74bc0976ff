// A headless OpenGL 4.5 compatibility context on EGL's surfaceless platform (Mesa): no window,
// no display server. Tests, CI and headless tools draw through it into the device's own
// framebuffers; a present has nowhere to go and only flushes.
#pragma once

#include "GlContextHook.h"

class EglSurfacelessContext final : public GlContextHook
{
public:
	EglSurfacelessContext() = default;
	~EglSurfacelessContext() override;

	// Opens the display and creates the context, sharing textures and buffers with another's
	// when given; false (with the reason in Error()) when the platform or the version is not to
	// be had.
	bool Create(const EglSurfacelessContext* shareWith = nullptr);
	void Destroy();
	const char* Error() const { return m_error; }

	// GlContextHook.
	bool MakeCurrent() override;
	bool GetDrawableSize(WindowHandle window, uint32_t& width, uint32_t& height) override;
	bool BeginPresent(WindowHandle window, uint32_t& framebuffer) override;
	void EndPresent(WindowHandle window) override;

private:
	EglSurfacelessContext(const EglSurfacelessContext&) = delete;
	EglSurfacelessContext& operator=(const EglSurfacelessContext&) = delete;

	void* m_display = nullptr;
	void* m_context = nullptr;
	const char* m_error = "";
};
