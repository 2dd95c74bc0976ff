/*
 * Carries out Direct3D 9 style device calls through OpenGL 4.5. Most setters only record state and
 * raise dirty flags; PrepareDraw turns the raised flags into GL calls just before a draw, in an
 * order where earlier steps may raise the flags of later ones. Calls that disturb GL state on
 * their own, such as Clear and PresentSurface, raise the flags for what they changed. Bound
 * resources are held by reference count through Rebind. Create has to succeed before the device is
 * used, and Reset replaces the back buffer and depth buffer and returns the recorded state to its
 * defaults.
 */
#include "GlDevice.h"

#include "DeviceDefaultState.h"
#include "GlBuffer.h"
#include "GlShader.h"
#include "GlShaderPrograms.h"
#include "GlSurface.h"
#include "GlSwapChain.h"
#include "GlTexture.h"
#include "L_ShaderPrograms.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Some render, stage and sampler states carry a float as its raw 32 bits, so 0x3F800000 gives 1.0.
// Copying the bytes avoids the undefined behaviour of reading an integer through a float pointer.
float FloatOf(uint32_t bits)
{
	float value;
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

const D3DMATRIX IdentityMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Vectors are rows here, multiplied from the left, so the product applies a first and b second:
// world times view takes a point to view space. The result is built apart from the arguments,
// either of which may be the variable it is assigned to.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
	D3DMATRIX out;
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
			out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
	return out;
}

// The inverse transpose of the upper 3x3, which carries normals through a matrix that scales.
void NormalMatrix(const D3DMATRIX& m, float out[16])
{
	const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
	const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
	const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
	const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
	// A matrix that flattens space has determinant 0; s is then 0 and the nine entries come out as
	// zero instead of infinities. For a scale of 2 along x alone, det is 2 and s 0.5, so the x
	// entry becomes 0.5 while y and z stay 1.
	const float s = det != 0.0f ? 1.0f / det : 0.0f;
	// Cofactor matrix divided by the determinant is the inverse transpose.
	const float r[3][3] = {
		{(e * i - f * h) * s, -(d * i - f * g) * s, (d * h - e * g) * s},
		{-(b * i - c * h) * s, (a * i - c * g) * s, -(a * h - b * g) * s},
		{(b * f - c * e) * s, -(a * f - c * d) * s, (a * e - b * d) * s}};
	// The 3x3 result is widened to the 4x4 layout of the constant block: the remaining entries are
	// 0 and the corner is 1.
	std::memset(out, 0, 16 * sizeof(float));
	for (int row = 0; row < 3; ++row)
		for (int column = 0; column < 3; ++column)
			out[row * 4 + column] = r[row][column];
	out[15] = 1.0f;
}

// With w = 1 the matrix's fourth row, its translation, is added; with w = 0 it drops out.
// UpdateConstants uses the first for light positions and the second for light directions.
void Transform(const D3DVECTOR& v, float w, const D3DMATRIX& m, float out[4])
{
	for (int j = 0; j < 4; ++j)
		out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}

void CopyColor(const D3DCOLORVALUE& color, float out[4])
{
	out[0] = color.r;
	out[1] = color.g;
	out[2] = color.b;
	out[3] = color.a;
}

GLenum AddressMode(uint32_t mode)
{
	switch (mode)
	{
	case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
	case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
	case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
	case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
	// Wrap ends here, and so does any value the cases above do not name.
	default: return GL_REPEAT;
	}
}

// Gives the GL mode and, through vertices, how many vertices or indices the draw consumes: four
// triangles take 12 as a list but 6 as a strip or fan. The count is 64 bits wide so that tripling
// a large 32-bit primitive count cannot wrap and slip past the range checks of the draw calls.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type, uint64_t primitives, uint64_t& vertices)
{
	switch (type)
	{
	case D3DPT_POINTLIST: vertices = primitives; return GL_POINTS;
	case D3DPT_LINELIST: vertices = primitives * 2; return GL_LINES;
	case D3DPT_LINESTRIP: vertices = primitives + 1; return GL_LINE_STRIP;
	case D3DPT_TRIANGLESTRIP: vertices = primitives + 2; return GL_TRIANGLE_STRIP;
	case D3DPT_TRIANGLEFAN: vertices = primitives + 2; return GL_TRIANGLE_FAN;
	default: vertices = primitives * 3; return GL_TRIANGLES;
	}
}

} // namespace

// Makes no GL call; Create does that work. The hook is kept by reference and used again in the
// destructor, so it must outlive the device. Zeroing the constants gives light slots that no light
// has filled yet a defined content.
GlDevice::GlDevice(GlContextHook& hook, WindowHandle window, uint32_t, const D3DPRESENT_PARAMETERS& parameters)
	: m_hook(hook), m_window(window), m_parameters(parameters)
{
	std::memset(&m_constants, 0, sizeof(m_constants));
}

GlDevice::~GlDevice()
{
	// The deletions below act on whichever context is current, so the device's own has to be made
	// current before anything is released.
	m_hook.MakeCurrent();
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
		Rebind(m_textures[stage], static_cast<RenderBaseTexture*>(nullptr));
	for (Stream& stream : m_streams)
		Rebind(stream.buffer, static_cast<GlVertexBuffer*>(nullptr));
	Rebind(m_indices, static_cast<GlIndexBuffer*>(nullptr));
	Rebind(m_declaration, static_cast<GlVertexDeclaration*>(nullptr));
	Rebind(m_vertexShader, static_cast<GlVertexShader*>(nullptr));
	Rebind(m_pixelShader, static_cast<GlPixelShader*>(nullptr));
	ReleaseBuffers();
	// Textures still referenced elsewhere outlive the device and are told so while the context is
	// still current. The loop walks m_liveTextures itself, so ForgetDevice must not lead back to
	// TrackTexture, which would erase from the set in mid-walk.
	for (GlTextureStorage* texture : m_liveTextures)
		texture->ForgetDevice();
	m_shaderCache.Clear();
	if (m_vertexArray != 0)
		glDeleteVertexArrays(1, &m_vertexArray);
	if (m_constantBuffer != 0)
		glDeleteBuffers(1, &m_constantBuffer);
	if (m_registerBuffer != 0)
		glDeleteBuffers(1, &m_registerBuffer);
	glDeleteSamplers(GLsizei(TextureStageCount), m_samplers);
}

// Puts object into a slot that owns one reference; null empties the slot. The new object gains its
// reference before the old one loses its own: when both are the same object and the slot holds the
// last reference, the other order would destroy it.
template <class T>
void GlDevice::Rebind(T*& slot, T* object)
{
	if (object != nullptr)
		object->AddRef();
	if (slot != nullptr)
		slot->Release();
	slot = object;
}

bool GlDevice::Create()
{
	if (!m_hook.MakeCurrent())
		return false;
	// Direct3D's conventions: row 0 at the top, depth from 0 to 1; the first vertex of a
	// primitive gives flat-shaded colours.
	glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
	glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
	// Rows are transferred tightly packed. At GL's default alignment of 4, a row of three 16-bit
	// pixels would be taken as 8 bytes instead of 6, and each following row would be read from the
	// wrong place.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	GLint maxTexture = 0, maxCube = 0, maxRenderbuffer = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
	glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCube);
	glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
	// One limit serves 2D and cube textures, so it is the smaller of the two. A query that fails
	// leaves 0, which makes FitsTextureSize refuse every size.
	m_maxTextureSize = uint32_t(std::max(0, std::min(maxTexture, maxCube)));
	m_maxRenderbufferSize = uint32_t(std::max(0, maxRenderbuffer));
	glCreateVertexArrays(1, &m_vertexArray);
	glBindVertexArray(m_vertexArray);
	glCreateBuffers(1, &m_constantBuffer);
	// The block gets its full size once; UpdateConstants later overwrites the contents in place.
	// Binding points 0 and 1 stay fixed for the device's life, so the programs' uniform blocks
	// have to use the same numbers.
	glNamedBufferData(m_constantBuffer, sizeof(GlFixedFunctionConstants), nullptr, GL_DYNAMIC_DRAW);
	glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_constantBuffer);
	glCreateBuffers(1, &m_registerBuffer);
	glNamedBufferData(m_registerBuffer, sizeof(m_registers), m_registers, GL_DYNAMIC_DRAW);
	glBindBufferBase(GL_UNIFORM_BUFFER, 1, m_registerBuffer);
	// The registers have just been uploaded whole. First equal to end stands for an empty dirty
	// range, here and in SetVertexShaderConstantF and PrepareDraw.
	m_registersDirtyFirst = m_registersDirtyEnd = 0;
	glCreateSamplers(GLsizei(TextureStageCount), m_samplers);
	// A sampler object overrides the parameters of whatever texture sits in its unit. Binding them
	// once is therefore enough: ApplySamplerState changes the objects, and SetTexture never has to
	// touch filters or addressing.
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
		glBindSampler(stage, m_samplers[stage]);
	if (!CreateBuffers())
		return false;
	// Comes after CreateBuffers because the default viewport takes the back buffer size settled
	// there.
	SetDefaultState();
	// GL remembers an error until it is asked for, so this one query covers the calls above. An
	// error already pending in the context when Create began fails it too.
	return glGetError() == GL_NO_ERROR;
}

// Makes the back buffer and, if asked for, the depth buffer from m_parameters, and binds both. The
// size and format actually chosen are written back to m_parameters, from where Reset hands them to
// its caller. The early returns come before anything is allocated.
bool GlDevice::CreateBuffers()
{
	// One zero dimension is enough to replace both: 0 x 600 becomes the full drawable size, not a
	// width found to go with 600. A minimized window may report 0, hence the minimum of 1 below.
	if (m_parameters.BackBufferWidth == 0 || m_parameters.BackBufferHeight == 0)
	{
		uint32_t width = 0;
		uint32_t height = 0;
		if (!m_hook.GetDrawableSize(m_parameters.hDeviceWindow != nullptr ? m_parameters.hDeviceWindow : m_window, width, height))
			return false;
		m_parameters.BackBufferWidth = std::max(width, 1u);
		m_parameters.BackBufferHeight = std::max(height, 1u);
	}
	// The colour buffer is a texture and the depth buffer beside it has the same size, so the
	// dimensions must pass the texture limit and the renderbuffer limit alike.
	if (!FitsTextureSize(m_parameters.BackBufferWidth, m_parameters.BackBufferHeight) ||
		m_parameters.BackBufferWidth > m_maxRenderbufferSize || m_parameters.BackBufferHeight > m_maxRenderbufferSize)
		return false;
	const GlFormat* format = FindGlFormat(m_parameters.BackBufferFormat);
	// A back buffer format that is unknown or cannot be rendered to is replaced rather than
	// refused, and the replacement shows in m_parameters.
	if (format == nullptr || !IsRenderTargetFormat(*format))
	{
		m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
		format = FindGlFormat(D3DFMT_X8R8G8B8);
	}
	m_backBufferTexture = new GlTexture(*this, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 1, D3DUSAGE_RENDERTARGET,
		*format, D3DPOOL_DEFAULT);
	if (m_parameters.EnableAutoDepthStencil)
	{
		D3DSURFACE_DESC desc{};
		desc.Format = m_parameters.AutoDepthStencilFormat;
		desc.Type = D3DRTYPE_SURFACE;
		desc.Usage = D3DUSAGE_DEPTHSTENCIL;
		desc.Pool = D3DPOOL_DEFAULT;
		desc.Width = m_parameters.BackBufferWidth;
		desc.Height = m_parameters.BackBufferHeight;
		m_autoDepthStencil = new GlSurface(*this, desc);
	}
	// Binding adds a reference beside the one the device keeps as maker of the buffers, so they
	// survive when the application binds another target. ReleaseBuffers gives back both.
	Rebind(m_renderTarget, m_backBufferTexture->Storage().Surface(0, 0));
	Rebind(m_depthStencil, m_autoDepthStencil);
	m_targetDirty = true;
	return true;
}

// Drops the bindings first, then the device's own references. Clearing the pointers allows a
// second call, as when the destructor follows a failed Reset, and a null m_backBufferTexture is
// what TestCooperativeLevel reads as a device awaiting reset.
void GlDevice::ReleaseBuffers()
{
	Rebind(m_renderTarget, static_cast<GlSurface*>(nullptr));
	Rebind(m_depthStencil, static_cast<GlSurface*>(nullptr));
	if (m_autoDepthStencil != nullptr)
		m_autoDepthStencil->Release();
	m_autoDepthStencil = nullptr;
	if (m_backBufferTexture != nullptr)
		m_backBufferTexture->Release();
	m_backBufferTexture = nullptr;
}

// Returns the recorded state to its defaults for Create and Reset. It needs m_parameters settled,
// since the viewport covers the back buffer and the state defaults depend on whether there is an
// automatic depth buffer. Bound textures, streams, indices, the vertex declaration and the shader
// constant registers are left as they are.
void GlDevice::SetDefaultState()
{
	SetDefaultDeviceStates(m_renderStates, m_stageStates, m_samplerStates, m_parameters.EnableAutoDepthStencil);
	// D3DSAMP_MINFILTER stands for the three filter states here, because ApplySamplerState derives
	// both GL filters from all of them in one case.
	for (uint32_t sampler = 0; sampler < TextureStageCount; ++sampler)
		for (D3DSAMPLERSTATETYPE type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW, D3DSAMP_MINFILTER, D3DSAMP_BORDERCOLOR,
				 D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL})
			ApplySamplerState(sampler, type);
	// An absent entry reads as the identity through Matrix, so clearing the map resets every
	// transform.
	m_transforms.clear();
	m_viewport = {0, 0, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 0.0f, 1.0f};
	m_material = D3DMATERIAL9{};
	m_lights.clear();
	m_enabledLights.clear();
	Rebind(m_vertexShader, static_cast<GlVertexShader*>(nullptr));
	Rebind(m_pixelShader, static_cast<GlPixelShader*>(nullptr));
	m_inScene = false;
	// The recorded values were replaced without going through the setters, so each flag that
	// depends on them is raised by hand. The target's flag is left to CreateBuffers.
	m_viewportDirty = m_statesDirty = m_keyDirty = m_constantsDirty = m_inputDirty = true;
}

// Keeps the set of textures that Reset has to clear and the destructor has to notify. Each storage
// must be reported dead before it is freed, or those loops would follow a dangling pointer.
void GlDevice::TrackTexture(GlTextureStorage* texture, bool alive)
{
	if (alive)
		m_liveTextures.insert(texture);
	else
		m_liveTextures.erase(texture);
}

HRESULT GlDevice::TestCooperativeLevel()
{
	// Only a failed reset leaves the device without its buffers; the next reset may succeed.
	return m_backBufferTexture != nullptr ? D3D_OK : D3DERR_DEVICENOTRESET;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
	if (parameters == nullptr || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	// The old buffers go before the new ones are made and the old parameters are overwritten, so a
	// failure has nothing to fall back on. The device then has no back buffer, and
	// TestCooperativeLevel asks for another reset until one succeeds.
	ReleaseBuffers();
	m_parameters = *parameters;
	if (!CreateBuffers())
		return D3DERR_NOTAVAILABLE;
	*parameters = m_parameters;
	// Default-pool resources outlive the reset here, but not their contents, as on Direct3D.
	for (GlTextureStorage* texture : m_liveTextures)
		if (texture->Pool() == D3DPOOL_DEFAULT)
			texture->ClearContents();
	SetDefaultState();
	return D3D_OK;
}

HRESULT GlDevice::BeginScene()
{
	// Scenes do not nest. The flag also makes Present refuse to run before EndScene, and lets
	// PrepareDraw skip asking for the context.
	if (m_inScene)
		return D3DERR_INVALIDCALL;
	m_inScene = true;
	return m_hook.MakeCurrent() ? D3D_OK : D3DERR_DEVICELOST;
}

HRESULT GlDevice::EndScene()
{
	if (!m_inScene)
		return D3DERR_INVALIDCALL;
	m_inScene = false;
	return D3D_OK;
}

HRESULT GlDevice::Clear(uint32_t rectCount, const D3DRECT* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
	if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)
		return D3DERR_INVALIDCALL;
	// A count without rectangles is refused, and so are rectangles without a count.
	if ((rectCount != 0) != (rects != nullptr) || m_renderTarget == nullptr)
		return D3DERR_INVALIDCALL;
	if (!m_hook.MakeCurrent())
		return D3DERR_DEVICELOST;
	// Binds even when the target is not marked dirty, so the clear reaches the device's target
	// whatever framebuffer was bound in between. BindTarget also lowers the target flag and raises
	// the viewport's.
	BindTarget();
	// A clear touches only the viewport (and the rectangles inside it), whatever the masks.
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glDepthMask(GL_TRUE);
	glStencilMask(0xFFFFFFFF);
	// The write masks were changed behind the back of m_raster. Declaring it unknown makes the
	// next ApplyRenderStates set everything instead of only the differences, which would leave the
	// masks wide open.
	m_statesDirty = true;
	m_rasterKnown = false;
	glEnable(GL_SCISSOR_TEST);
	const D3DRECT whole = {int32_t(m_viewport.X), int32_t(m_viewport.Y), int32_t(m_viewport.X + m_viewport.Width),
		int32_t(m_viewport.Y + m_viewport.Height)};
	float rgba[4];
	UnpackColor(color, rgba);
	const GLint stencilValue = GLint(stencil);
	// Runs once for the whole viewport when no rectangles are given.
	for (uint32_t i = 0; i < std::max(rectCount, 1u); ++i)
	{
		// Each rectangle is cut to the viewport: with a viewport 640 wide, x from 600 to 700
		// clears 600 to 640. One lying outside ends up with its right edge at or before its left
		// and is skipped, as glScissor rejects negative sizes.
		D3DRECT area = whole;
		if (rectCount != 0)
		{
			area.x1 = std::max(area.x1, rects[i].x1);
			area.y1 = std::max(area.y1, rects[i].y1);
			area.x2 = std::min(area.x2, rects[i].x2);
			area.y2 = std::min(area.y2, rects[i].y2);
		}
		if (area.x2 <= area.x1 || area.y2 <= area.y1)
			continue;
		glScissor(area.x1, area.y1, area.x2 - area.x1, area.y2 - area.y1);
		if ((flags & D3DCLEAR_TARGET) != 0)
			glClearBufferfv(GL_COLOR, 0, rgba);
		// Depth and stencil together go through the combined call, which clears a packed buffer in
		// one operation. Asked for alone, each leaves the other untouched.
		if ((flags & D3DCLEAR_ZBUFFER) != 0 && (flags & D3DCLEAR_STENCIL) != 0)
			glClearBufferfi(GL_DEPTH_STENCIL, 0, z, stencilValue);
		else if ((flags & D3DCLEAR_ZBUFFER) != 0)
			glClearBufferfv(GL_DEPTH, 0, &z);
		else if ((flags & D3DCLEAR_STENCIL) != 0)
			glClearBufferiv(GL_STENCIL, 0, &stencilValue);
	}
	// Left on, the test would clip later drawing to the last cleared area.
	glDisable(GL_SCISSOR_TEST);
	return D3D_OK;
}

// Copies a surface to a window through the hook. When the hook returns false from BeginPresent, as
// a headless one does, there is no copy and no EndPresent.
void GlDevice::PresentSurface(GlSurface* surface, WindowHandle window)
{
	if (surface == nullptr || !m_hook.MakeCurrent())
		return;
	// The current render target is bound together with the depth buffer in use, the same pairing
	// that BindTarget makes. Other surfaces are bound with no depth buffer.
	const uint32_t source = surface->BindFramebuffer(surface == m_renderTarget ? m_depthStencil : nullptr);
	// The surface's framebuffer is now bound in place of the draw target's, so the next draw has
	// to bind its own again.
	m_targetDirty = true;
	uint32_t destination = 0;
	if (m_hook.BeginPresent(window, destination))
	{
		// The window's framebuffer is bound for the copy, not only named: a window framebuffer
		// takes its window's new size only while it is bound (Mesa keeps the drawing bounds of
		// the old size otherwise), and a window that grew would show just its old corner.
		glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
		// Memory row 0 is the top of the image here and the bottom of a window: flip.
		const GLint width = GLint(surface->Desc().Width);
		const GLint height = GLint(surface->Desc().Height);
		glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
		m_hook.EndPresent(window);
		// BeginPresent made the window's drawable current, so the device's own context is restored
		// before any further GL call.
		m_hook.MakeCurrent();
	}
}

// Shows the whole back buffer; the rectangles and the dirty region are ignored. The window is the
// one passed in, else the one in the present parameters, else the one the device was made with.
HRESULT GlDevice::Present(const D3DRECT*, const D3DRECT*, WindowHandle window, const void*)
{
	if (m_inScene)
		return D3DERR_INVALIDCALL;
	if (m_backBufferTexture == nullptr)
		return D3DERR_DEVICELOST;
	PresentSurface(m_backBufferTexture->Storage().Surface(0, 0),
		window != nullptr ? window : (m_parameters.hDeviceWindow != nullptr ? m_parameters.hDeviceWindow : m_window));
	return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(uint32_t index, RenderSurface** surface)
{
	if (surface == nullptr || index != 0 || m_renderTarget == nullptr)
		return D3DERR_INVALIDCALL;
	// The caller receives a reference of its own and has to release it.
	m_renderTarget->AddRef();
	*surface = m_renderTarget;
	return D3D_OK;
}

HRESULT GlDevice::SetRenderTarget(uint32_t index, RenderSurface* surface)
{
	// There is a single colour target, and it can be replaced but not removed.
	if (index != 0 || surface == nullptr)
		return D3DERR_INVALIDCALL;
	GlSurface* target = static_cast<GlSurface*>(surface);
	if (target->IsDepthStencil() || (target->Desc().Usage & D3DUSAGE_RENDERTARGET) == 0)
		return D3DERR_INVALIDCALL;
	Rebind(m_renderTarget, target);
	m_targetDirty = true;
	// As on Direct3D, a new target gets a viewport covering it.
	m_viewport = {0, 0, target->Desc().Width, target->Desc().Height, 0.0f, 1.0f};
	// The viewport also feeds the constant block, so GL's viewport and the block are both out of
	// date.
	m_viewportDirty = m_constantsDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE, RenderSurface** surface)
{
	if (surface == nullptr || swapChain != 0 || index != 0 || m_backBufferTexture == nullptr)
		return D3DERR_INVALIDCALL;
	return m_backBufferTexture->GetSurfaceLevel(0, surface);
}

HRESULT GlDevice::GetDepthStencilSurface(RenderSurface** surface)
{
	if (surface == nullptr)
		return D3DERR_INVALIDCALL;
	if (m_depthStencil == nullptr)
	{
		*surface = nullptr;
		return D3DERR_NOTFOUND;
	}
	m_depthStencil->AddRef();
	*surface = m_depthStencil;
	return D3D_OK;
}

HRESULT GlDevice::SetDepthStencilSurface(RenderSurface* surface)
{
	GlSurface* depth = static_cast<GlSurface*>(surface);
	// Null is accepted and detaches the depth buffer; Clear then refuses depth and stencil flags.
	if (depth != nullptr && !depth->IsDepthStencil())
		return D3DERR_INVALIDCALL;
	Rebind(m_depthStencil, depth);
	// The raster state is derived partly from whether a depth buffer is bound, so it goes stale
	// along with the framebuffer.
	m_targetDirty = m_statesDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, RenderSwapChain** swapChain)
{
	if (parameters == nullptr || swapChain == nullptr || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	// A missing size is filled in as in CreateBuffers, but directly in the caller's structure,
	// which then shows the size chosen.
	if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0)
	{
		uint32_t width = 0;
		uint32_t height = 0;
		if (!m_hook.GetDrawableSize(parameters->hDeviceWindow, width, height))
			return D3DERR_INVALIDCALL;
		parameters->BackBufferWidth = std::max(width, 1u);
		parameters->BackBufferHeight = std::max(height, 1u);
	}
	if (!FitsTextureSize(parameters->BackBufferWidth, parameters->BackBufferHeight))
		return D3DERR_INVALIDCALL;
	*swapChain = new GlSwapChain(*this, *parameters);
	return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
	if (state >= RenderStateCount)
		return D3DERR_INVALIDCALL;
	// Setting the value already held costs nothing: the program key, the constants and the GL
	// state all stay valid.
	if (m_renderStates[state] == value)
		return D3D_OK;
	m_renderStates[state] = value;
	// A render state may feed the raster state, the program key or the constants. All three are
	// marked rather than sorting the states by use.
	m_statesDirty = m_keyDirty = m_constantsDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value)
{
	if (state >= RenderStateCount || value == nullptr)
		return D3DERR_INVALIDCALL;
	*value = m_renderStates[state];
	return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
	if (stage >= TextureStageCount || type >= TextureStageStateCount)
		return D3DERR_INVALIDCALL;
	m_stageStates[stage][type] = value;
	m_keyDirty = true;
	// The bump map's matrix and luminance are constants of the program, not its shape.
	if ((type >= D3DTSS_BUMPENVMAT00 && type <= D3DTSS_BUMPENVMAT11) || type == D3DTSS_BUMPENVLSCALE || type == D3DTSS_BUMPENVLOFFSET)
		m_constantsDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value)
{
	if (stage >= TextureStageCount || type >= TextureStageStateCount || value == nullptr)
		return D3DERR_INVALIDCALL;
	*value = m_stageStates[stage][type];
	return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value)
{
	if (sampler >= SamplerCount || type >= SamplerStateCount)
		return D3DERR_INVALIDCALL;
	m_samplerStates[sampler][type] = value;
	// States are kept for all SamplerCount samplers so that they can be read back, but only the
	// first TextureStageCount have a GL sampler object.
	if (sampler < TextureStageCount && m_hook.MakeCurrent())
		ApplySamplerState(sampler, type);
	return D3D_OK;
}

// Passes one recorded state on to the GL sampler object. Types without a case are recorded only.
void GlDevice::ApplySamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type)
{
	const uint32_t* states = m_samplerStates[sampler];
	const GLuint object = m_samplers[sampler];
	switch (type)
	{
	case D3DSAMP_ADDRESSU: glSamplerParameteri(object, GL_TEXTURE_WRAP_S, GLint(AddressMode(states[type]))); break;
	case D3DSAMP_ADDRESSV: glSamplerParameteri(object, GL_TEXTURE_WRAP_T, GLint(AddressMode(states[type]))); break;
	case D3DSAMP_ADDRESSW: glSamplerParameteri(object, GL_TEXTURE_WRAP_R, GLint(AddressMode(states[type]))); break;
	case D3DSAMP_BORDERCOLOR:
	{
		float color[4];
		UnpackColor(states[type], color);
		glSamplerParameterfv(object, GL_TEXTURE_BORDER_COLOR, color);
		break;
	}
	case D3DSAMP_MAGFILTER:
	case D3DSAMP_MINFILTER:
	case D3DSAMP_MIPFILTER:
	{
		// Direct3D keeps three filters where GL has two, the minifying one also naming the mip
		// filter. Linear minification with point mips gives GL_LINEAR_MIPMAP_NEAREST; with mip
		// filtering off, the plain filter reads the top level alone. Values above linear, such as
		// anisotropic, count as linear.
		const bool magLinear = states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
		const bool minLinear = states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
		const uint32_t mip = states[D3DSAMP_MIPFILTER];
		GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
		if (mip == D3DTEXF_POINT)
			minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
		else if (mip >= D3DTEXF_LINEAR)
			minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
		glSamplerParameteri(object, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
		glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
		break;
	}
	case D3DSAMP_MIPMAPLODBIAS: glSamplerParameterf(object, GL_TEXTURE_LOD_BIAS, FloatOf(states[type])); break;
	// The state names the largest mip level that may be used, counted from 0 at the top, so it
	// becomes GL's lower bound: 2 keeps levels 0 and 1 from being sampled. It is a plain integer,
	// unlike the bias above, which holds float bits.
	case D3DSAMP_MAXMIPLEVEL: glSamplerParameterf(object, GL_TEXTURE_MIN_LOD, float(states[type])); break;
	default: break;
	}
}

HRESULT GlDevice::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value)
{
	if (sampler >= SamplerCount || type >= SamplerStateCount || value == nullptr)
		return D3DERR_INVALIDCALL;
	*value = m_samplerStates[sampler][type];
	return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
	if (matrix == nullptr)
		return D3DERR_INVALIDCALL;
	m_transforms[state] = *matrix;
	m_constantsDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
	if (matrix == nullptr)
		return D3DERR_INVALIDCALL;
	*matrix = Matrix(state);
	return D3D_OK;
}

// Gives the identity for a transform that was never set. The reference points into m_transforms or
// at the shared constant, and is good until SetDefaultState clears the map.
const D3DMATRIX& GlDevice::Matrix(uint32_t state) const
{
	auto found = m_transforms.find(state);
	return found != m_transforms.end() ? found->second : IdentityMatrix;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
	if (viewport == nullptr)
		return D3DERR_INVALIDCALL;
	m_viewport = *viewport;
	m_viewportDirty = m_constantsDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* viewport)
{
	if (viewport == nullptr)
		return D3DERR_INVALIDCALL;
	*viewport = m_viewport;
	return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* material)
{
	if (material == nullptr)
		return D3DERR_INVALIDCALL;
	m_material = *material;
	m_constantsDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::SetLight(uint32_t index, const D3DLIGHT9* light)
{
	// Later code relies on the type being one of the three kinds, since ProgramInputs passes it on
	// to the program key. The index is free: lights live in a map, so large or scattered numbers
	// cost no more than small ones.
	if (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
		return D3DERR_INVALIDCALL;
	m_lights[index] = *light;
	m_constantsDirty = m_keyDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::LightEnable(uint32_t index, bool enable)
{
	if (enable)
	{
		// A light enabled before it was set is the device's default light.
		if (m_lights.find(index) == m_lights.end())
			m_lights[index] = DefaultDeviceLight();
		m_enabledLights.insert(index);
	}
	else
		m_enabledLights.erase(index);
	// Disabling takes away only the index; the light itself stays in m_lights and comes back
	// unchanged when enabled again. The number and types of enabled lights shape the program, so
	// the key is stale as well as the constants.
	m_constantsDirty = m_keyDirty = true;
	return D3D_OK;
}

// A size GL refuses would leave a texture without storage whose CPU copy is too small for the
// pitch a lock reports, so such sizes fail here, as on a Direct3D device whose caps they exceed.
bool GlDevice::FitsTextureSize(uint32_t width, uint32_t height) const
{
	const uint32_t limit = std::min(m_maxTextureSize, MaxTextureEdge);
	return width != 0 && height != 0 && width <= limit && height <= limit;
}

HRESULT GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
	RenderTexture** texture)
{
	const GlFormat* glFormat = FindGlFormat(format);
	if (texture == nullptr || !FitsTextureSize(width, height) || glFormat == nullptr || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	// Render targets are limited to the default pool and to formats that GL can draw into.
	if ((usage & D3DUSAGE_RENDERTARGET) != 0 && (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(*glFormat)))
		return D3DERR_INVALIDCALL;
	*texture = new GlTexture(*this, width, height, levels, usage, *glFormat, pool);
	return D3D_OK;
}

HRESULT GlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderCubeTexture** texture)
{
	const GlFormat* glFormat = FindGlFormat(format);
	if (texture == nullptr || !FitsTextureSize(edge, edge) || glFormat == nullptr || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	if ((usage & D3DUSAGE_RENDERTARGET) != 0 && (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(*glFormat)))
		return D3DERR_INVALIDCALL;
	*texture = new GlCubeTexture(*this, edge, levels, usage, *glFormat, pool);
	return D3D_OK;
}

HRESULT GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, uint32_t, bool,
	RenderSurface** surface)
{
	// Measured against the renderbuffer limit, not the texture limit. The multisample type, its
	// quality and the discard flag are ignored.
	if (surface == nullptr || width == 0 || height == 0 || width > m_maxRenderbufferSize || height > m_maxRenderbufferSize ||
		!IsDepthFormat(format) || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	D3DSURFACE_DESC desc{};
	desc.Format = format;
	desc.Type = D3DRTYPE_SURFACE;
	desc.Usage = D3DUSAGE_DEPTHSTENCIL;
	desc.Pool = D3DPOOL_DEFAULT;
	desc.Width = width;
	desc.Height = height;
	*surface = new GlSurface(*this, desc);
	return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, RenderVertexBuffer** buffer)
{
	// The buffer's constructor may create a GL object at once, so the context has to be current by
	// now.
	if (buffer == nullptr || length == 0 || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	*buffer = new GlVertexBuffer(length, usage, fvf, pool);
	return D3D_OK;
}

HRESULT GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderIndexBuffer** buffer)
{
	// GlIndexBuffer counts two bytes an index for anything but D3DFMT_INDEX32, so other formats
	// must not get past this point.
	if (buffer == nullptr || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	*buffer = new GlIndexBuffer(length, usage, format, pool);
	return D3D_OK;
}

HRESULT GlDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, RenderVertexDeclaration** declaration)
{
	if (elements == nullptr || declaration == nullptr)
		return D3DERR_INVALIDCALL;
	std::vector<D3DVERTEXELEMENT9> list;
	// Copies elements up to the end marker, whose stream is 0xFF, and leaves the marker out. The
	// limit of 64 elements also ends the walk over a list that has none. Stream numbers must stay
	// below StreamCount because BindVertexInput uses them as bit positions and binding indices.
	for (const D3DVERTEXELEMENT9* element = elements; element->Stream != 0xFF; ++element)
	{
		if (element->Stream >= StreamCount || list.size() >= 64)
			return D3DERR_INVALIDCALL;
		list.push_back(*element);
	}
	*declaration = new GlVertexDeclaration(std::move(list));
	return D3D_OK;
}

HRESULT GlDevice::CreateVertexShader(const uint32_t* tokens, RenderVertexShader** shader)
{
	if (shader == nullptr)
		return D3DERR_INVALIDCALL;
	*shader = nullptr;
	L_ShaderPrograms::Kind kind;
	uint32_t version = 0, slot = 0;
	// The tokens only identify the program: ProgramOf finds its kind, version and slot, and the
	// slot then selects a GL counterpart. A shader of the wrong kind, of a version above 2.0 or
	// without a counterpart is refused.
	if (!L_ShaderPrograms::ProgramOf(tokens, kind, version, slot) || kind != L_ShaderPrograms::Kind::Vertex ||
		version > D3DVS_VERSION(2, 0) || !GlShaderPrograms::Has(kind, slot) || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	// A trial build with the state of the moment and no pixel program, so that a vertex program
	// that does not build fails here and not at its first draw.
	GlFixedFunctionInputs inputs = ProgramInputs();
	inputs.vertexProgram = slot;
	inputs.pixelProgram = 0;
	if (!BuildsProgram(inputs))
		return D3DERR_INVALIDCALL;
	*shader = new GlVertexShader(slot);
	return D3D_OK;
}

HRESULT GlDevice::CreatePixelShader(const uint32_t* tokens, RenderPixelShader** shader)
{
	if (shader == nullptr)
		return D3DERR_INVALIDCALL;
	*shader = nullptr;
	L_ShaderPrograms::Kind kind;
	uint32_t version = 0, slot = 0;
	if (!L_ShaderPrograms::ProgramOf(tokens, kind, version, slot) || kind != L_ShaderPrograms::Kind::Pixel ||
		version > D3DPS_VERSION(2, 0) || !GlShaderPrograms::Has(kind, slot) || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	// Built with every sampler holding a texture, so that all of the program is compiled.
	GlFixedFunctionInputs inputs = ProgramInputs();
	inputs.vertexProgram = 0;
	inputs.pixelProgram = slot;
	// ProgramInputs filled this in for the pixel shader bound now, so it is replaced to match the
	// one being created.
	inputs.pixelLights = GlShaderPrograms::PixelLights(slot);
	for (uint32_t stage = 0; stage < 4; ++stage)
		inputs.textures[stage] = GlTextureKind::Flat;
	if (!BuildsProgram(inputs))
		return D3DERR_INVALIDCALL;
	*shader = new GlPixelShader(slot);
	return D3D_OK;
}

// Zero from the cache means that no program could be had for this key; PrepareDraw reads it the
// same way.
bool GlDevice::BuildsProgram(GlFixedFunctionInputs inputs)
{
	return m_shaderCache.Find(MakeFixedFunctionKey(inputs)) != 0;
}

HRESULT GlDevice::UpdateTexture(RenderBaseTexture* source, RenderBaseTexture* destination)
{
	GlTextureStorage* from = GlStorageOf(source);
	GlTextureStorage* to = GlStorageOf(destination);
	// Formats are compared by address, which relies on FindGlFormat giving the same entry each
	// time for one format.
	if (from == nullptr || to == nullptr || source->GetType() != destination->GetType() || &from->Format() != &to->Format() ||
		!m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	// The source's levels match the destination's from its top: skip the extra large ones.
	D3DSURFACE_DESC fromTop, toTop;
	from->GetLevelDesc(0, &fromTop);
	to->GetLevelDesc(0, &toTop);
	uint32_t skip = 0;
	// With a source 512 wide and a destination 128 wide, 512 and 256 are too large, so skip ends
	// at 2 and source level 2 supplies destination level 0. If the source runs out first,
	// GetLevelDesc below fails and the call is refused.
	while (skip < from->LevelCount() && (fromTop.Width >> skip) > toTop.Width)
		++skip;
	// From there the two chains must agree in size, or a level would be copied into one of
	// another size.
	D3DSURFACE_DESC fromFirst;
	if (from->GetLevelDesc(skip, &fromFirst) != D3D_OK || fromFirst.Width != toTop.Width || fromFirst.Height != toTop.Height)
		return D3DERR_INVALIDCALL;
	std::vector<uint8_t> bytes;
	// Copies the levels that both chains have, on each face. A level that cannot be read is passed
	// over and the destination keeps what it had there.
	for (uint32_t face = 0; face < to->FaceCount(); ++face)
		for (uint32_t level = 0; level < to->LevelCount() && level + skip < from->LevelCount(); ++level)
			if (from->ReadLevel(face, level + skip, bytes))
				to->WriteLevel(face, level, bytes.data());
	return D3D_OK;
}

HRESULT GlDevice::UpdateSurface(RenderSurface* source, const D3DRECT* sourceRect, RenderSurface* destination, const D3DPOINT* destinationPoint)
{
	GlSurface* from = static_cast<GlSurface*>(source);
	GlSurface* to = static_cast<GlSurface*>(destination);
	// A surface without an owner has no texture storage to read or write, as is the case for the
	// depth surfaces made here.
	if (from == nullptr || to == nullptr || from->Owner() == nullptr || to->Owner() == nullptr ||
		from->Desc().Format != to->Desc().Format || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	const GlFormat& format = from->Owner()->Format();
	const D3DRECT area = sourceRect != nullptr ? *sourceRect : D3DRECT{0, 0, int32_t(from->Desc().Width), int32_t(from->Desc().Height)};
	const D3DPOINT at = destinationPoint != nullptr ? *destinationPoint : D3DPOINT{0, 0};
	const int32_t width = area.x2 - area.x1;
	const int32_t height = area.y2 - area.y1;
	// The area must lie wholly inside both surfaces; nothing is clipped. Block-compressed formats
	// are refused because the copy below addresses single pixels.
	if (area.x1 < 0 || area.y1 < 0 || width <= 0 || height <= 0 || area.x2 > int32_t(from->Desc().Width) ||
		area.y2 > int32_t(from->Desc().Height) || at.x < 0 || at.y < 0 || at.x + width > int32_t(to->Desc().Width) ||
		at.y + height > int32_t(to->Desc().Height) || format.blockBytes != 0)
		return D3DERR_INVALIDCALL;
	std::vector<uint8_t> fromBytes, toBytes;
	from->Owner()->ReadLevel(from->Face(), from->Level(), fromBytes);
	// WriteLevel replaces a whole level, so the destination is read first, the area is copied over
	// it in memory, and the pixels around it go back unchanged.
	to->Owner()->ReadLevel(to->Face(), to->Level(), toBytes);
	const uint32_t fromPitch = GlRowPitch(format, from->Desc().Width);
	const uint32_t toPitch = GlRowPitch(format, to->Desc().Width);
	// Both offsets count whole rows by pitch and then pixels by size: at 4 bytes a pixel, an area
	// starting at x = 10 begins 40 bytes into its row.
	for (int32_t row = 0; row < height; ++row)
		std::memcpy(toBytes.data() + size_t(at.y + row) * toPitch + size_t(at.x) * format.bytesPerPixel,
			fromBytes.data() + size_t(area.y1 + row) * fromPitch + size_t(area.x1) * format.bytesPerPixel, size_t(width) * format.bytesPerPixel);
	to->Owner()->WriteLevel(to->Face(), to->Level(), toBytes.data());
	return D3D_OK;
}

HRESULT GlDevice::GetRenderTargetData(RenderSurface* renderTarget, RenderSurface* destination)
{
	GlSurface* from = static_cast<GlSurface*>(renderTarget);
	GlSurface* to = static_cast<GlSurface*>(destination);
	// Size and format must match exactly, as the bytes go across with no scaling or conversion.
	if (from == nullptr || to == nullptr || from->Owner() == nullptr || to->Owner() == nullptr ||
		from->Desc().Width != to->Desc().Width || from->Desc().Height != to->Desc().Height ||
		from->Desc().Format != to->Desc().Format || !m_hook.MakeCurrent())
		return D3DERR_INVALIDCALL;
	std::vector<uint8_t> bytes;
	if (!from->Owner()->ReadLevel(from->Face(), from->Level(), bytes))
		return D3DERR_INVALIDCALL;
	to->Owner()->WriteLevel(to->Face(), to->Level(), bytes.data());
	return D3D_OK;
}

HRESULT GlDevice::SetTexture(uint32_t stage, RenderBaseTexture* texture)
{
	// Stages from TextureStageCount up to SamplerCount are valid to name but have no effect.
	if (stage >= SamplerCount)
		return D3DERR_INVALIDCALL;
	if (stage >= TextureStageCount)
		return D3D_OK; // the fixed pipeline samples eight stages
	if (m_textures[stage] == texture)
		return D3D_OK;
	Rebind(m_textures[stage], texture);
	GlTextureStorage* storage = GlStorageOf(texture);
	if (m_hook.MakeCurrent())
		glBindTextureUnit(stage, storage != nullptr ? storage->Name() : 0);
	// The program depends on whether a stage holds no texture, a flat one or a cube, so a change
	// of texture may call for another program.
	m_keyDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(uint32_t stream, RenderVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
	if (stream >= StreamCount)
		return D3DERR_INVALIDCALL;
	Stream& slot = m_streams[stream];
	// Only recorded here. BindVertexInput attaches the buffer before the next draw, and
	// StreamsHold then checks offset and stride against its length.
	Rebind(slot.buffer, static_cast<GlVertexBuffer*>(buffer));
	slot.offset = offset;
	slot.stride = stride;
	m_inputDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::SetIndices(RenderIndexBuffer* buffer)
{
	Rebind(m_indices, static_cast<GlIndexBuffer*>(buffer));
	if (m_hook.MakeCurrent())
		glVertexArrayElementBuffer(m_vertexArray, m_indices != nullptr ? m_indices->Name() : 0);
	return D3D_OK;
}

HRESULT GlDevice::SetFVF(uint32_t fvf)
{
	// A bound declaration takes precedence over the FVF elements, so it has to go for the format
	// to take effect. The element list is rebuilt only for a new format or while it is empty.
	Rebind(m_declaration, static_cast<GlVertexDeclaration*>(nullptr));
	if (fvf != m_fvf || m_fvfElements.empty())
		m_fvfElements = ElementsOfFvf(fvf);
	m_fvf = fvf;
	m_inputDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::SetVertexDeclaration(RenderVertexDeclaration* declaration)
{
	// Null is accepted and brings back the elements of the last FVF.
	Rebind(m_declaration, static_cast<GlVertexDeclaration*>(declaration));
	m_inputDirty = true;
	return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(RenderVertexShader* shader)
{
	GlVertexShader* program = static_cast<GlVertexShader*>(shader);
	// A null shader returns the vertex stage to the fixed pipeline, since ProgramInputs then
	// passes slot 0.
	if (program != m_vertexShader)
	{
		Rebind(m_vertexShader, program);
		m_keyDirty = true;
	}
	return D3D_OK;
}

HRESULT GlDevice::SetPixelShader(RenderPixelShader* shader)
{
	GlPixelShader* program = static_cast<GlPixelShader*>(shader);
	if (program != m_pixelShader)
	{
		Rebind(m_pixelShader, program);
		m_keyDirty = true;
	}
	return D3D_OK;
}

HRESULT GlDevice::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count)
{
	// Comparing the count with the room left after startRegister avoids the sum of the two, which
	// could wrap around for a huge count.
	if (data == nullptr || startRegister >= VertexRegisterCount || vector4Count > VertexRegisterCount - startRegister)
		return D3DERR_INVALIDCALL;
	if (vector4Count == 0)
		return D3D_OK;
	std::memcpy(m_registers[startRegister], data, size_t(vector4Count) * sizeof(m_registers[0]));
	// One half-open range covers the registers changed since the last draw. Setting 0 to 3 and
	// then 10 and 11 gives 0 to 12; those in between are uploaded again, harmlessly, because
	// m_registers mirrors the whole buffer.
	if (m_registersDirtyFirst == m_registersDirtyEnd)
	{
		m_registersDirtyFirst = startRegister;
		m_registersDirtyEnd = startRegister + vector4Count;
	}
	else
	{
		m_registersDirtyFirst = std::min(m_registersDirtyFirst, startRegister);
		m_registersDirtyEnd = std::max(m_registersDirtyEnd, startRegister + vector4Count);
	}
	return D3D_OK;
}

void GlDevice::BindTarget()
{
	if (m_renderTarget != nullptr)
		m_renderTarget->BindFramebuffer(m_depthStencil);
	m_targetDirty = false;
	// Raises the viewport flag, so PrepareDraw has to look at the target before the viewport.
	m_viewportDirty = true;
}

void GlDevice::ApplyViewport()
{
	// Y needs no flip, as Create put GL's origin at the upper left.
	glViewport(GLint(m_viewport.X), GLint(m_viewport.Y), GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
	glDepthRangef(m_viewport.MinZ, m_viewport.MaxZ);
	m_viewportDirty = false;
}

void GlDevice::ApplyRenderStates()
{
	const GlRasterState state = GlRasterState::From(m_renderStates, m_depthStencil != nullptr);
	// Given the state applied last, Apply can limit itself to the differences. Null, for the first
	// draw and after a Clear, asks for everything.
	state.Apply(m_rasterKnown ? &m_raster : nullptr);
	m_raster = state;
	m_rasterKnown = true;
	m_statesDirty = false;
}

// Translates the current vertex elements into attribute formats and stream bindings. On the way it
// collects the layout the program is made for and, as bit masks, the attributes and streams in
// use; StreamsHold later checks just those streams.
void GlDevice::BindVertexInput()
{
	const std::vector<D3DVERTEXELEMENT9>& elements = m_declaration != nullptr ? m_declaration->Elements() : m_fvfElements;
	GlVertexLayout layout;
	uint32_t enabled = 0;
	uint32_t streamsUsed = 0;
	for (const D3DVERTEXELEMENT9& element : elements)
	{
		uint32_t location;
		switch (element.Usage)
		{
		case D3DDECLUSAGE_POSITIONT:
			// Positions given in screen space share the location of ordinary ones; the flag in the
			// layout lets the program tell them apart.
			layout.transformed = true;
			location = GlAttributePosition;
			break;
		case D3DDECLUSAGE_POSITION:
			if (element.UsageIndex != 0)
				continue;
			location = GlAttributePosition;
			break;
		case D3DDECLUSAGE_NORMAL:
			if (element.UsageIndex != 0)
				continue;
			layout.normal = true;
			location = GlAttributeNormal;
			break;
		case D3DDECLUSAGE_COLOR:
			if (element.UsageIndex > 1)
				continue;
			(element.UsageIndex == 0 ? layout.diffuse : layout.specular) = true;
			location = element.UsageIndex == 0 ? GlAttributeDiffuse : GlAttributeSpecular;
			break;
		case D3DDECLUSAGE_TEXCOORD:
			if (element.UsageIndex >= 8)
				continue;
			location = GlAttributeTexCoord0 + element.UsageIndex;
			layout.texCoordCount = std::max(layout.texCoordCount, uint32_t(element.UsageIndex) + 1);
			// The float types are numbered from 0, so FLOAT2, which is 1, gives 2 components. Any
			// other type counts as 4.
			layout.texCoordSize[element.UsageIndex] = uint8_t(element.Type <= D3DDECLTYPE_FLOAT4 ? element.Type + 1 : 4);
			break;
		default:
			continue; // blend weights, tangents: nothing of the fixed pipeline reads them
		}
		switch (element.Type)
		{
		case D3DDECLTYPE_D3DCOLOR:
			// A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA puts the channels back
			// in order, and normalizing maps 0 to 255 onto 0 to 1.
			glVertexArrayAttribFormat(m_vertexArray, location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, element.Offset);
			break;
		case D3DDECLTYPE_UBYTE4:
			glVertexArrayAttribFormat(m_vertexArray, location, 4, GL_UNSIGNED_BYTE, GL_FALSE, element.Offset);
			break;
		default:
			glVertexArrayAttribFormat(m_vertexArray, location, GLint(std::min<uint32_t>(element.Type, 3) + 1), GL_FLOAT, GL_FALSE, element.Offset);
			break;
		}
		// Binding indices equal stream numbers, so the loop over the streams below can attach each
		// buffer under its own number.
		glVertexArrayAttribBinding(m_vertexArray, location, element.Stream);
		enabled |= 1u << location;
		streamsUsed |= 1u << element.Stream;
	}
	// Only attributes whose use changed since the last layout are switched, by comparing the new
	// mask with m_enabledAttributes.
	for (uint32_t location = 0; location < GlAttributeTexCoord0 + 8; ++location)
	{
		const uint32_t bit = 1u << location;
		if ((enabled & bit) != 0 && (m_enabledAttributes & bit) == 0)
			glEnableVertexArrayAttrib(m_vertexArray, location);
		else if ((enabled & bit) == 0 && (m_enabledAttributes & bit) != 0)
			glDisableVertexArrayAttrib(m_vertexArray, location);
	}
	m_enabledAttributes = enabled;
	m_streamsUsed = streamsUsed;
	// Streams that the layout does not read, or that have no buffer, are detached, so the vertex
	// array keeps no buffer of an earlier draw.
	for (uint32_t stream = 0; stream < StreamCount; ++stream)
	{
		const Stream& slot = m_streams[stream];
		if ((streamsUsed & (1u << stream)) != 0 && slot.buffer != nullptr)
			glVertexArrayVertexBuffer(m_vertexArray, stream, slot.buffer->Name(), GLintptr(slot.offset), GLsizei(slot.stride));
		else
			glVertexArrayVertexBuffer(m_vertexArray, stream, 0, 0, 16);
	}
	// The layout is part of the program key. This is why PrepareDraw binds the input before it
	// tests the key flag.
	if (std::memcmp(&layout, &m_layout, sizeof(layout)) != 0)
		m_keyDirty = true;
	m_layout = layout;
	m_inputDirty = false;
}

// Refills the constant block from the recorded state and uploads it whole. Lighting is done in
// view space, so normals go through world and view, and lights through the view matrix alone.
void GlDevice::UpdateConstants()
{
	GlFixedFunctionConstants& c = m_constants;
	const D3DMATRIX& view = Matrix(D3DTS_VIEW);
	const D3DMATRIX worldView = Multiply(Matrix(D3DTS_WORLD), view);
	const D3DMATRIX worldViewProjection = Multiply(worldView, Matrix(D3DTS_PROJECTION));
	std::memcpy(c.worldViewProjection, &worldViewProjection, sizeof(c.worldViewProjection));
	std::memcpy(c.worldView, &worldView, sizeof(c.worldView));
	NormalMatrix(worldView, c.normalMatrix);
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
		std::memcpy(c.textureMatrix[stage], &Matrix(D3DTS_TEXTURE0 + stage), sizeof(c.textureMatrix[stage]));
	CopyColor(m_material.Diffuse, c.materialDiffuse);
	CopyColor(m_material.Ambient, c.materialAmbient);
	CopyColor(m_material.Specular, c.materialSpecular);
	CopyColor(m_material.Emissive, c.materialEmissive);
	c.materialPower[0] = m_material.Power;
	UnpackColor(m_renderStates[D3DRS_AMBIENT], c.globalAmbient);
	UnpackColor(m_renderStates[D3DRS_TEXTUREFACTOR], c.textureFactor);
	UnpackColor(m_renderStates[D3DRS_FOGCOLOR], c.fogColor);
	c.fogParameters[0] = FloatOf(m_renderStates[D3DRS_FOGSTART]);
	c.fogParameters[1] = FloatOf(m_renderStates[D3DRS_FOGEND]);
	c.fogParameters[2] = FloatOf(m_renderStates[D3DRS_FOGDENSITY]);
	// The alpha reference stays on its scale of 0 to 255; bits above the low byte are dropped.
	c.fogParameters[3] = float(m_renderStates[D3DRS_ALPHAREF] & 0xFF);
	c.viewport[0] = float(m_viewport.X);
	c.viewport[1] = float(m_viewport.Y);
	// At least 1, so that dividing by the viewport size never divides by zero.
	c.viewport[2] = float(std::max(m_viewport.Width, 1u));
	c.viewport[3] = float(std::max(m_viewport.Height, 1u));

	// The first eight enabled lights, in index order, in view space.
	uint32_t slot = 0;
	// ProgramInputs numbers the lights by the same walk and the same limit, so a slot means the
	// same light in the constants and in the program key. The two loops have to change together.
	for (uint32_t index : m_enabledLights)
	{
		if (slot == GlMaxLights)
			break;
		// The lookup does not create an entry: LightEnable makes sure that each enabled index has
		// a light.
		const D3DLIGHT9& light = m_lights[index];
		GlLightConstants& out = c.lights[slot++];
		CopyColor(light.Diffuse, out.diffuse);
		CopyColor(light.Specular, out.specular);
		CopyColor(light.Ambient, out.ambient);
		Transform(light.Position, 1.0f, view, out.position);
		Transform(light.Direction, 0.0f, view, out.direction);
		// Scales the direction to length 1, so (0, 0, 2) becomes (0, 0, 1). A direction of length
		// zero is left as it is, avoiding a division by zero.
		const float length = std::sqrt(out.direction[0] * out.direction[0] + out.direction[1] * out.direction[1] + out.direction[2] * out.direction[2]);
		for (int i = 0; i < 3 && length > 0.0f; ++i)
			out.direction[i] /= length;
		out.attenuation[0] = light.Range;
		out.attenuation[1] = light.Attenuation0;
		out.attenuation[2] = light.Attenuation1;
		out.attenuation[3] = light.Attenuation2;
		// Theta and Phi are full cone angles while a spot test measures from the axis, hence the
		// half. Storing cosines allows comparison with a dot product; a cone of 90 degrees gives
		// about 0.707.
		out.spot[0] = std::cos(light.Theta * 0.5f);
		out.spot[1] = std::cos(light.Phi * 0.5f);
		out.spot[2] = light.Falloff;
	}
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
	{
		const uint32_t* states = m_stageStates[stage];
		c.bumpMatrix[stage][0] = FloatOf(states[D3DTSS_BUMPENVMAT00]);
		c.bumpMatrix[stage][1] = FloatOf(states[D3DTSS_BUMPENVMAT01]);
		c.bumpMatrix[stage][2] = FloatOf(states[D3DTSS_BUMPENVMAT10]);
		c.bumpMatrix[stage][3] = FloatOf(states[D3DTSS_BUMPENVMAT11]);
		c.bumpLuminance[stage][0] = FloatOf(states[D3DTSS_BUMPENVLSCALE]);
		c.bumpLuminance[stage][1] = FloatOf(states[D3DTSS_BUMPENVLOFFSET]);
	}
	glNamedBufferSubData(m_constantBuffer, 0, sizeof(m_constants), &m_constants);
	m_constantsDirty = false;
}

// Brings GL up to date with the recorded state; false means that the draw must not go ahead. The
// order counts: binding the target makes the viewport stale, and binding the vertex input may make
// the program key stale.
bool GlDevice::PrepareDraw()
{
	// BeginScene made the context current, and nothing inside a scene changes it; asking the
	// window system each draw costs a system call on some EGL stacks.
	if ((!m_inScene && !m_hook.MakeCurrent()) || m_renderTarget == nullptr)
		return false;
	if (m_targetDirty)
		BindTarget();
	if (m_viewportDirty)
		ApplyViewport();
	if (m_statesDirty)
		ApplyRenderStates();
	if (m_inputDirty)
		BindVertexInput();
	if (m_keyDirty)
	{
		const uint32_t program = m_shaderCache.Find(MakeFixedFunctionKey(ProgramInputs()));
		// The key flag stays raised, so the next draw looks for the program again.
		if (program == 0)
			return false;
		if (program != m_program)
			glUseProgram(program);
		m_program = program;
		m_keyDirty = false;
	}
	if (m_constantsDirty)
		UpdateConstants();
	if (m_registersDirtyFirst != m_registersDirtyEnd)
	{
		// Uploads only the changed registers, each four floats or 16 bytes: registers 4 to 7 go
		// out as 64 bytes at offset 64.
		glNamedBufferSubData(m_registerBuffer, GLintptr(m_registersDirtyFirst * sizeof(m_registers[0])),
			GLsizeiptr((m_registersDirtyEnd - m_registersDirtyFirst) * sizeof(m_registers[0])), m_registers[m_registersDirtyFirst]);
		m_registersDirtyFirst = m_registersDirtyEnd = 0;
	}
	return true;
}

// The state a draw's program is made from, with the programs of the bound shaders.
GlFixedFunctionInputs GlDevice::ProgramInputs()
{
	GlFixedFunctionInputs inputs{};
	// These point at the device's own arrays and are not copies, so the key has to be made from
	// them before the states change again.
	inputs.renderStates = m_renderStates;
	inputs.stageStates = m_stageStates;
	uint32_t slot = 0;
	// Takes the first GlMaxLights enabled lights, in the order in which UpdateConstants fills its
	// slots.
	for (uint32_t index : m_enabledLights)
	{
		if (slot == GlMaxLights)
			break;
		inputs.lightEnabled[slot] = true;
		inputs.lightTypes[slot++] = m_lights[index].Type;
	}
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
	{
		GlTextureStorage* storage = GlStorageOf(m_textures[stage]);
		// A texture without a GL name counts as no texture, matching SetTexture, which binds 0 for
		// it.
		inputs.textures[stage] = storage == nullptr || storage->Name() == 0 ? GlTextureKind::None
			: storage->FaceCount() == 6                                     ? GlTextureKind::Cube
																			: GlTextureKind::Flat;
	}
	inputs.layout = m_layout;
	inputs.vertexProgram = m_vertexShader != nullptr ? m_vertexShader->Slot() : 0;
	inputs.pixelProgram = m_pixelShader != nullptr ? m_pixelShader->Slot() : 0;
	inputs.pixelLights = GlShaderPrograms::PixelLights(inputs.pixelProgram);
	return inputs;
}

// Every stream the vertex layout reads needs a buffer (GL would take the offsets as client
// addresses without one) holding the vertices before vertexEnd; 0 checks only the buffers.
bool GlDevice::StreamsHold(uint64_t vertexEnd) const
{
	// GL takes the first vertex and the count as signed 32-bit numbers. The limit also keeps the
	// product below from overflowing 64 bits.
	if (vertexEnd > uint64_t(INT32_MAX))
		return false;
	for (uint32_t stream = 0; stream < StreamCount; ++stream)
	{
		if ((m_streamsUsed & (1u << stream)) == 0)
			continue;
		const Stream& slot = m_streams[stream];
		// Six vertices of 32 bytes from offset 64 need 256 bytes. The streams come from
		// m_streamsUsed, which is current only after PrepareDraw.
		if (slot.buffer == nullptr || uint64_t(slot.offset) + vertexEnd * slot.stride > slot.buffer->Length())
			return false;
	}
	return true;
}

// Describes the finished draw to the observer. The view borrows pointers to the device's state and
// to the buffers' CPU copies, so they must not be kept beyond the call. A firstVertex of
// UINT32_MAX marks an indexed draw.
void GlDevice::TellObserver(uint32_t mode, uint32_t count, uint32_t startIndex, int32_t baseVertex, uint32_t firstVertex)
{
	GlDrawView view;
	view.mode = mode;
	view.count = count;
	if (m_indices != nullptr && firstVertex == UINT32_MAX)
	{
		view.indexBytes = m_indices->IndexBytes();
		view.indices = m_indices->Bytes() + size_t(startIndex) * view.indexBytes;
		view.baseVertex = baseVertex;
	}
	else
		view.firstVertex = firstVertex;
	const std::vector<D3DVERTEXELEMENT9>& elements = m_declaration != nullptr ? m_declaration->Elements() : m_fvfElements;
	view.elements = elements.data();
	view.elementCount = uint32_t(elements.size());
	for (uint32_t stream = 0; stream < StreamCount; ++stream)
		if (m_streams[stream].buffer != nullptr)
		{
			view.streams[stream] = m_streams[stream].buffer->Bytes() + m_streams[stream].offset;
			view.strides[stream] = m_streams[stream].stride;
		}
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
		if (GlTextureStorage* storage = GlStorageOf(m_textures[stage]))
			view.textures[stage] = storage->Name();
	view.renderStates = m_renderStates;
	view.raster = &m_raster;
	view.worldViewProjection = m_constants.worldViewProjection;
	m_observer->Drawn(view);
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
	if (primitiveCount == 0)
		return D3D_OK;
	uint64_t vertices = 0;
	const GLenum mode = PrimitiveMode(type, primitiveCount, vertices);
	// PrepareDraw goes first because it settles which streams are read; only then can their
	// lengths be checked.
	if (!PrepareDraw() || !StreamsHold(uint64_t(startVertex) + vertices))
		return D3DERR_INVALIDCALL;
	// StreamsHold has capped the end of the range at INT32_MAX, so both casts keep their values.
	glDrawArrays(mode, GLint(startVertex), GLsizei(vertices));
	if (m_observer != nullptr)
		TellObserver(mode, uint32_t(vertices), 0, 0, startVertex);
	return D3D_OK;
}

// Draws from the bound index buffer. The caller's lowest vertex and vertex count are ignored.
HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex, uint32_t primitiveCount)
{
	if (primitiveCount == 0)
		return D3D_OK;
	uint64_t indices = 0;
	const GLenum mode = PrimitiveMode(type, primitiveCount, indices);
	const uint32_t size = m_indices != nullptr ? m_indices->IndexBytes() : 0;
	// The null test comes first, as size is 0 without a buffer and would be divided by. A 12-byte
	// buffer of 16-bit indices holds 6, enough for two listed triangles. The vertices that the
	// indices reach are not known here, so StreamsHold is asked with 0.
	if (m_indices == nullptr || uint64_t(startIndex) + indices > m_indices->Length() / size || !PrepareDraw() || !StreamsHold(0))
		return D3DERR_INVALIDCALL;
	// With an index buffer attached, GL takes the pointer argument as a byte offset into it, hence
	// startIndex times the index size.
	glDrawElementsBaseVertex(mode, GLsizei(indices), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
		reinterpret_cast<const void*>(uintptr_t(startIndex) * size), baseVertex);
	if (m_observer != nullptr)
		TellObserver(mode, uint32_t(indices), startIndex, baseVertex, UINT32_MAX);
	return D3D_OK;
}
