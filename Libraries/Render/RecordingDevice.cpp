/*
 * Keeps a Direct3D 9 style system and device entirely in memory: nothing is drawn, but calls are
 * written as text into a log and the state they set can be read back. A typical call formats
 * itself for the log, gives the log the chance to return a planned failure, checks its arguments
 * and only then changes state. The log belongs to the system, the device holds a reference on the
 * system, and textures, buffers, declarations, shaders and swap chains hold one on the device, so
 * the log outlives them. References dropped internally are muted or marked quiet, which leaves
 * only the client's calls in the log. Default pool objects are counted as they come and go, and
 * Reset refuses to run until that count is back to zero.
 */
#include "RecordingDevice.h"

#include "DeviceDefaultState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
D3DMATRIX IdentityMatrix()
{
	D3DMATRIX identity{};
	for (int i = 0; i < 4; ++i)
		identity.m[i][i] = 1.0f;
	return identity;
}

// CreateDepthStencilSurface accepts exactly these formats, and CreateTexture and CreateCubeTexture
// refuse them. A format added here also needs a size in FormatBytesPerPixel, otherwise its
// surfaces have a pitch of 0 and cannot be locked.
const D3DFORMAT g_depthFormats[] = {D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D16_LOCKABLE, D3DFMT_D15S1, D3DFMT_D24X4S4};

bool IsDepthFormat(D3DFORMAT format)
{
	for (D3DFORMAT depth : g_depthFormats)
		if (depth == format)
			return true;
	return false;
}
}

// RecordingLog

HRESULT RecordingLog::Record(const char* format, ...)
{
	// A muted call is neither logged nor counted against a planned failure. With recording off the
	// text is still built while a failure is planned, because the plans are matched against that
	// text.
	if (m_muted > 0 || (!m_recording && m_failures.empty()))
		return D3D_OK;
	// Longer calls are cut to 511 characters by vsnprintf, and both the log and the prefix match
	// see the cut text.
	char text[512];
	va_list arguments;
	va_start(arguments, format);
	std::vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	// Logged before the plans are looked at, so a call that is made to fail still appears in the
	// list.
	if (m_recording)
		m_calls.emplace_back(text);
	// The first plan whose prefix matches decides the call, and later ones are left untouched. The
	// match is on plain text: the prefix "SetTexture" also catches SetTextureStageState, while
	// "SetTexture(" does not.
	for (size_t i = 0; i < m_failures.size(); ++i)
	{
		Failure& failure = m_failures[i];
		if (std::strncmp(text, failure.prefix.c_str(), failure.prefix.size()) != 0)
			continue;
		// Copied out first, because erasing the entry below ends the life of what the reference
		// points to.
		const HRESULT result = failure.result;
		// With remaining at 2, the first match lowers it to 1, the second lowers it to 0 and
		// removes the plan, and a third call goes through. A count that starts at zero or below is
		// not lowered, so such a plan stays in force.
		if (failure.remaining > 0 && --failure.remaining == 0)
			m_failures.erase(m_failures.begin() + long(i));
		return result;
	}
	return D3D_OK;
}

// Plans are tried in the order they were added. A positive times is the number of matching calls
// to fail; zero or less fails them for as long as the plan exists.
void RecordingLog::FailCall(const std::string& prefix, HRESULT result, int times)
{
	m_failures.push_back({prefix, result, times});
}

// Compares only the first prefix.size() characters, so a call shorter than the prefix does not
// match. The result holds copies, which stay valid when the log changes later.
std::vector<std::string> RecordingLog::CallsStartingWith(const std::string& prefix) const
{
	std::vector<std::string> found;
	for (const std::string& call : m_calls)
		if (call.compare(0, prefix.size(), prefix) == 0)
			found.push_back(call);
	return found;
}

// Uses the same test as CallsStartingWith, without copying the texts.
size_t RecordingLog::CountOf(const std::string& prefix) const
{
	size_t count = 0;
	for (const std::string& call : m_calls)
		if (call.compare(0, prefix.size(), prefix) == 0)
			++count;
	return count;
}

// Returns the size of one block of 4 x 4 pixels. Zero means the format is not block compressed,
// and callers use it as that test as well as a size.
uint32_t FormatBytesPerBlock(D3DFORMAT format)
{
	switch (format)
	{
	case D3DFMT_DXT1:
		return 8;
	case D3DFMT_DXT2:
	case D3DFMT_DXT3:
	case D3DFMT_DXT4:
	case D3DFMT_DXT5:
		return 16;
	default:
		return 0;
	}
}

// The cast goes sideways from the interface to the name base class, so it has to be dynamic. A
// null object and an object without a RecordingName both come out as "null" in the log.
const char* NameOf(RenderObject* object)
{
	RecordingName* named = dynamic_cast<RecordingName*>(object);
	return named != nullptr ? named->Name().c_str() : "null";
}

// Zero stands for a size not known here, which includes the block compressed formats. The texture
// creation calls refuse a format only when this and FormatBytesPerBlock both give 0.
uint32_t FormatBytesPerPixel(D3DFORMAT format)
{
	switch (format)
	{
	case D3DFMT_R8G8B8:
		return 3;
	case D3DFMT_A8R8G8B8:
	case D3DFMT_X8R8G8B8:
	case D3DFMT_A2B10G10R10:
	case D3DFMT_A8B8G8R8:
	case D3DFMT_X8B8G8R8:
	case D3DFMT_G16R16:
	case D3DFMT_A2R10G10B10:
	case D3DFMT_X8L8V8U8:
	case D3DFMT_Q8W8V8U8:
	case D3DFMT_V16U16:
	case D3DFMT_A2W10V10U10:
	case D3DFMT_D32:
	case D3DFMT_D24S8:
	case D3DFMT_D24X8:
	case D3DFMT_D24X4S4:
	case D3DFMT_INDEX32:
		return 4;
	case D3DFMT_R5G6B5:
	case D3DFMT_X1R5G5B5:
	case D3DFMT_A1R5G5B5:
	case D3DFMT_A4R4G4B4:
	case D3DFMT_A8R3G3B2:
	case D3DFMT_X4R4G4B4:
	case D3DFMT_A8P8:
	case D3DFMT_A8L8:
	case D3DFMT_V8U8:
	case D3DFMT_L6V5U5:
	case D3DFMT_D16_LOCKABLE:
	case D3DFMT_D15S1:
	case D3DFMT_D16:
	case D3DFMT_INDEX16:
		return 2;
	case D3DFMT_R3G3B2:
	case D3DFMT_A8:
	case D3DFMT_P8:
	case D3DFMT_L8:
	case D3DFMT_A4L4:
		return 1;
	case D3DFMT_A16B16G16R16:
		return 8;
	default:
		return 0;
	}
}

// RecordingSurface

RecordingSurface::RecordingSurface(RecordingLog& log, const char* name, const D3DSURFACE_DESC& desc)
	: RecordingName(name), m_log(log), m_desc(desc)
{
}

// Not logged, so no failure can be planned for it, and SetRenderTarget can call it without leaving
// a trace.
HRESULT RecordingSurface::GetDesc(D3DSURFACE_DESC* desc)
{
	if (desc == nullptr)
		return D3DERR_INVALIDCALL;
	*desc = m_desc;
	return D3D_OK;
}

// Bytes from one row to the next, without padding. A DXT1 surface 10 pixels wide has (10 + 3) / 4
// = 3 blocks of 8 bytes, so 24; in a 2 byte format the same width gives 20. An unknown format
// gives 0, which LockRect takes as a refusal.
uint32_t RecordingSurface::Pitch() const
{
	const uint32_t block = FormatBytesPerBlock(m_desc.Format);
	if (block != 0)
		return (m_desc.Width + 3) / 4 * block;
	return m_desc.Width * FormatBytesPerPixel(m_desc.Format);
}

// For compressed formats a row is a row of blocks: a height of 6 gives (6 + 3) / 4 = 2. Pitch
// times this count is the size of the whole surface.
uint32_t RecordingSurface::RowCount() const
{
	return FormatBytesPerBlock(m_desc.Format) != 0 ? (m_desc.Height + 3) / 4 : m_desc.Height;
}

// The memory is allocated on first use and starts as zeros, so surfaces that are never locked or
// copied cost none.
std::vector<uint8_t>& RecordingSurface::Pixels()
{
	if (m_pixels.empty())
		m_pixels.assign(size_t(Pitch()) * RowCount(), 0);
	return m_pixels;
}

// Gives out a pointer straight into the surface's own bytes. The flags go into the log and have no
// other effect, and locked is written only when the call succeeds.
HRESULT RecordingSurface::LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags)
{
	const HRESULT planned = m_log.Record("LockRect(%s, %u)", Name().c_str(), flags);
	if (FAILED(planned))
		return planned;
	// One lock at a time: a second one fails until UnlockRect has run.
	if (locked == nullptr || m_locked || Pitch() == 0)
		return D3DERR_INVALIDCALL;
	uint32_t x = 0, y = 0;
	// Compressed surfaces can only be locked whole, since the offset below is counted in pixels
	// and not in blocks.
	if (rect != nullptr && FormatBytesPerBlock(m_desc.Format) != 0)
		return D3DERR_INVALIDCALL;
	if (rect != nullptr)
	{
		// The right and bottom edges are exclusive. On a 64 x 64 surface (0, 0, 64, 64) passes,
		// while (10, 10, 10, 20) is empty and fails. The negative test comes first, so the
		// conversion to unsigned below cannot wrap.
		if (rect->x1 < 0 || rect->y1 < 0 || rect->x2 > int32_t(m_desc.Width) || rect->y2 > int32_t(m_desc.Height) ||
			rect->x1 >= rect->x2 || rect->y1 >= rect->y2)
			return D3DERR_INVALIDCALL;
		x = uint32_t(rect->x1);
		y = uint32_t(rect->y1);
	}
	std::vector<uint8_t>& pixels = Pixels();
	locked->Pitch = int32_t(Pitch());
	// Points at the first pixel of the rectangle. With a width of 16 at 4 bytes the pitch is 64,
	// so a rectangle starting at x 2, y 3 begins at byte 3 * 64 + 2 * 4 = 200. Without a rectangle
	// both are 0 and the offset is too.
	locked->pBits = pixels.data() + size_t(y) * Pitch() + size_t(x) * FormatBytesPerPixel(m_desc.Format);
	m_locked = true;
	return D3D_OK;
}

HRESULT RecordingSurface::UnlockRect()
{
	const HRESULT planned = m_log.Record("UnlockRect(%s)", Name().c_str());
	// Unlocking a surface that is not locked fails with this code, whatever failure was planned.
	if (!m_locked)
		return D3DERR_INVALIDCALL;
	// The lock ends even when a failure is planned, so the caller sees the error but can lock the
	// surface again.
	m_locked = false;
	return planned;
}

HRESULT RecordingSurface::OnRelease()
{
	return m_log.Record("Release(%s)", Name().c_str());
}

// RecordingSwapChain

RecordingSwapChain::RecordingSwapChain(RecordingDevice& device, const D3DPRESENT_PARAMETERS& parameters, uint32_t number)
	: m_device(device), m_parameters(parameters), m_number(number)
{
	D3DSURFACE_DESC desc{};
	desc.Format = parameters.BackBufferFormat;
	desc.Type = D3DRTYPE_SURFACE;
	desc.Usage = D3DUSAGE_RENDERTARGET;
	desc.Pool = D3DPOOL_DEFAULT;
	desc.Width = parameters.BackBufferWidth;
	desc.Height = parameters.BackBufferHeight;
	char name[48];
	// The number tells the chains apart in the log. The device counts from 1, so the first is
	// SwapChain1BackBuffer.
	std::snprintf(name, sizeof(name), "SwapChain%uBackBuffer", number);
	m_backBuffer = new RecordingSurface(device.Log(), name, desc);
	// The chain counts as one default pool object for its whole life, which makes the device
	// refuse Reset until the chain is gone.
	m_device.AddDefaultPoolObject();
	// Keeps m_device valid until the destructor gives the reference back.
	m_device.AddRef();
}

RecordingSwapChain::~RecordingSwapChain()
{
	// The chain lets go of its own back buffer here. Without the mute this would show up in the
	// log as a release made by the client.
	m_device.Log().Mute(true);
	m_backBuffer->Release();
	m_device.Log().Mute(false);
	m_device.RemoveDefaultPoolObject();
	// Has to come last, since it may drop the final reference and destroy the device that the
	// lines above still use.
	m_device.ReleaseQuietly();
}

HRESULT RecordingSwapChain::Present(const D3DRECT*, const D3DRECT*, WindowHandle, const void*, uint32_t)
{
	const HRESULT planned = m_device.Log().Record("SwapChain%u.Present()", m_number);
	// A lost device wins over a planned result.
	if (m_device.IsLost())
		return D3DERR_DEVICELOST;
	return planned;
}

HRESULT RecordingSwapChain::GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface)
{
	const HRESULT planned = m_device.Log().Record("SwapChain%u.GetBackBuffer(%u, %u)", m_number, index, uint32_t(type));
	if (FAILED(planned))
		return planned;
	// A chain has a single back buffer, so only index 0 exists.
	if (surface == nullptr || index != 0)
		return D3DERR_INVALIDCALL;
	// The caller gets a reference of its own and has to release it.
	m_backBuffer->AddRef();
	*surface = m_backBuffer;
	return D3D_OK;
}

// Returns the copy taken when the chain was created.
HRESULT RecordingSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters)
{
	if (parameters == nullptr)
		return D3DERR_INVALIDCALL;
	*parameters = m_parameters;
	return D3D_OK;
}

HRESULT RecordingSwapChain::OnRelease()
{
	return m_device.Log().Record("Release(SwapChain%u)", m_number);
}

// RecordingDevice

RecordingDevice::RecordingDevice(RecordingSystem& system, D3DDEVTYPE type, uint32_t behaviourFlags, const D3DPRESENT_PARAMETERS& parameters)
	: m_system(system), m_type(type), m_behaviourFlags(behaviourFlags), m_parameters(parameters)
{
	// Taken before anything else, since the buffers created next keep a reference to the log
	// inside the system.
	m_system.AddRef();
	CreateBuffers();
	SetDefaultState();
}

RecordingDevice::~RecordingDevice()
{
	RecordingLog& log = Log();
	// The client never asked for the device's own buffers to be released, so their releases stay
	// out of the log.
	log.Mute(true);
	ReleaseBuffers();
	log.Mute(false);
	// The system remembers the device it created last. If another has been created since, that
	// pointer belongs to the newer one and must stay.
	if (m_system.m_device == this)
		m_system.m_device = nullptr;
	// The device's hold on its system is its own affair, not a call to record.
	m_system.m_quietRelease = true;
	// May destroy the system and the log with it, so nothing after this may use either.
	m_system.Release();
}

RecordingLog& RecordingDevice::Log()
{
	return m_system.Log();
}

// Builds the device's own surfaces from m_parameters, which must already hold the new values when
// Reset calls this. It overwrites the pointers without releasing them, so ReleaseBuffers has to
// run first if there are old ones.
void RecordingDevice::CreateBuffers()
{
	D3DSURFACE_DESC desc{};
	desc.Format = m_parameters.BackBufferFormat;
	desc.Type = D3DRTYPE_SURFACE;
	desc.Usage = D3DUSAGE_RENDERTARGET;
	desc.Pool = D3DPOOL_DEFAULT;
	desc.MultiSampleType = m_parameters.MultiSampleType;
	desc.Width = m_parameters.BackBufferWidth;
	desc.Height = m_parameters.BackBufferHeight;
	m_backBuffer = new RecordingSurface(Log(), "BackBuffer", desc);
	// A plain second pointer without a reference. The back buffer's count therefore stays at 1
	// while no client holds it, and Reset relies on that.
	m_renderTarget = m_backBuffer;
	m_depthStencil = nullptr;
	if (m_parameters.EnableAutoDepthStencil)
	{
		// The description is reused, so the depth buffer gets the size and multisample type of the
		// back buffer.
		desc.Format = m_parameters.AutoDepthStencilFormat;
		desc.Usage = D3DUSAGE_DEPTHSTENCIL;
		m_depthBuffer = new RecordingSurface(Log(), "DepthStencil", desc);
		m_depthStencil = m_depthBuffer;
	}
}

// Releases only the two surfaces the device owns. A render target or depth surface set by the
// client is merely forgotten, as no reference was taken for it.
void RecordingDevice::ReleaseBuffers()
{
	if (m_backBuffer != nullptr)
		m_backBuffer->Release();
	if (m_depthBuffer != nullptr)
		m_depthBuffer->Release();
	// Cleared so that CreateBuffers can leave out the depth buffer without an old pointer staying
	// behind.
	m_backBuffer = m_depthBuffer = nullptr;
	m_renderTarget = m_depthStencil = nullptr;
}

// Puts the device into its starting state, both for a new device and after Reset. Bound objects
// can simply be dropped because binding takes no reference. The name counters are not touched, so
// names stay unique across a reset.
void RecordingDevice::SetDefaultState()
{
	SetDefaultDeviceStates(m_renderStates, m_stageStates, m_samplerStates, m_parameters.EnableAutoDepthStencil);
	// An empty map is enough: Transform answers with the identity for anything not stored.
	m_transforms.clear();
	// Covers the whole back buffer with the full depth range from 0 to 1.
	m_viewport = {0, 0, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 0.0f, 1.0f};
	m_material = D3DMATERIAL9{};
	m_lights.clear();
	m_enabledLights.clear();
	m_inScene = false;
	for (RenderBaseTexture*& texture : m_textures)
		texture = nullptr;
	for (RenderVertexBuffer*& stream : m_streams)
		stream = nullptr;
	m_indices = nullptr;
	m_fvf = 0;
	m_declaration = nullptr;
	m_vertexShader = nullptr;
	m_pixelShader = nullptr;
}

// A transform that was never set reads as the identity matrix, and reading it stores nothing.
D3DMATRIX RecordingDevice::Transform(D3DTRANSFORMSTATETYPE state) const
{
	auto found = m_transforms.find(state);
	return found != m_transforms.end() ? found->second : IdentityMatrix();
}

// For objects giving back the reference they hold on the device. It may destroy the device, so
// callers do this as their last step.
void RecordingDevice::ReleaseQuietly()
{
	m_quietRelease = true;
	Release();
}

HRESULT RecordingDevice::OnRelease()
{
	if (m_quietRelease)
	{
		// The mark serves for one release only; the next one, made by a client, is logged again.
		m_quietRelease = false;
		return D3D_OK;
	}
	return Log().Record("Release(Device)");
}

HRESULT RecordingDevice::TestCooperativeLevel()
{
	const HRESULT planned = Log().Record("TestCooperativeLevel()");
	// A planned failure comes before the cooperative state that is otherwise reported.
	return FAILED(planned) ? planned : m_cooperative;
}

// Replaces the buffers and all default state once every check has passed. A refused call leaves
// the device as it was, apart from the log entry.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
	// Tested before logging because the log text reads the parameters, so a null call leaves no
	// entry.
	if (parameters == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("Reset(%ux%u, %u, %s, depth %u)", parameters->BackBufferWidth, parameters->BackBufferHeight,
		uint32_t(parameters->BackBufferFormat), parameters->Windowed ? "windowed" : "full screen",
		uint32_t(parameters->AutoDepthStencilFormat));
	if (FAILED(planned))
		return planned;
	// While the device is still lost it cannot be reset. From any other cooperative state the
	// reset may go on.
	if (m_cooperative == D3DERR_DEVICELOST)
		return D3DERR_DEVICELOST;
	// As a driver does: nothing of the default pool may be held across a reset, and the
	// device's own buffers only by the device.
	if (m_defaultPoolObjects != 0 || m_backBuffer->GetReferenceCount() != 1 ||
		(m_depthBuffer != nullptr && m_depthBuffer->GetReferenceCount() != 1))
		return D3DERR_INVALIDCALL;
	// Only the swapping of the device's own buffers is hidden; the Reset call itself is already in
	// the log.
	Log().Mute(true);
	ReleaseBuffers();
	Log().Mute(false);
	// Must precede the two calls below, which take sizes, formats and the depth setting from
	// m_parameters.
	m_parameters = *parameters;
	CreateBuffers();
	SetDefaultState();
	m_cooperative = D3D_OK;
	return D3D_OK;
}

HRESULT RecordingDevice::BeginScene()
{
	const HRESULT planned = Log().Record("BeginScene()");
	if (FAILED(planned))
		return planned;
	// Scenes do not nest. The refused call stays in the log, and the open scene stays open.
	if (m_inScene)
		return D3DERR_INVALIDCALL;
	m_inScene = true;
	return D3D_OK;
}

HRESULT RecordingDevice::EndScene()
{
	const HRESULT planned = Log().Record("EndScene()");
	if (FAILED(planned))
		return planned;
	// Needs a scene that was opened and not yet closed; Reset also closes one.
	if (!m_inScene)
		return D3DERR_INVALIDCALL;
	m_inScene = false;
	return D3D_OK;
}

// Checks the call and remembers the colour, but writes no pixels, so GetRenderTargetData does not
// show the cleared colour. The rectangles are ignored apart from their count in the log.
HRESULT RecordingDevice::Clear(uint32_t rectCount, const D3DRECT*, uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
	const HRESULT planned = Log().Record("Clear(%u, %u, 0x%08X, %g, %u)", rectCount, flags, color, double(z), stencil);
	if (FAILED(planned))
		return planned;
	// Clearing depth or stencil needs a bound depth surface, while clearing only the colour does
	// not.
	if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)
		return D3DERR_INVALIDCALL;
	if ((flags & D3DCLEAR_TARGET) != 0)
		m_clearColor = color;
	return D3D_OK;
}

HRESULT RecordingDevice::Present(const D3DRECT*, const D3DRECT*, WindowHandle, const void*)
{
	const HRESULT planned = Log().Record("Present()");
	// Every state other than D3D_OK is reported as lost, and this also wins over a planned result.
	if (m_cooperative != D3D_OK)
		return D3DERR_DEVICELOST;
	return planned;
}

HRESULT RecordingDevice::GetRenderTarget(uint32_t index, RenderSurface** surface)
{
	const HRESULT planned = Log().Record("GetRenderTarget(%u)", index);
	if (FAILED(planned))
		return planned;
	if (surface == nullptr || index != 0 || m_renderTarget == nullptr)
		return D3DERR_NOTFOUND;
	// The reference goes to the caller. If the target is the back buffer, Reset fails until it is
	// given back.
	m_renderTarget->AddRef();
	*surface = m_renderTarget;
	return D3D_OK;
}

HRESULT RecordingDevice::SetRenderTarget(uint32_t index, RenderSurface* surface)
{
	const HRESULT planned = Log().Record("SetRenderTarget(%u, %s)", index,
		NameOf(surface));
	if (FAILED(planned))
		return planned;
	// There is a single render target, and it can be exchanged but not removed.
	if (index != 0 || surface == nullptr)
		return D3DERR_INVALIDCALL;
	// No reference is taken, so the caller has to keep the surface alive while it is the target.
	m_renderTarget = surface;
	D3DSURFACE_DESC desc;
	surface->GetDesc(&desc);
	// Changing the target sets the viewport to the whole new surface, as Direct3D 9 does. A
	// viewport of the client's own must therefore be set after the target and not before.
	m_viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
	return D3D_OK;
}

HRESULT RecordingDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, RenderSurface** surface)
{
	const HRESULT planned = Log().Record("GetBackBuffer(%u, %u, %u)", swapChain, index, uint32_t(type));
	if (FAILED(planned))
		return planned;
	// Reaches only the device's own back buffer. Those of additional swap chains come from the
	// chain itself.
	if (surface == nullptr || swapChain != 0 || index != 0)
		return D3DERR_INVALIDCALL;
	m_backBuffer->AddRef();
	*surface = m_backBuffer;
	return D3D_OK;
}

HRESULT RecordingDevice::GetDepthStencilSurface(RenderSurface** surface)
{
	const HRESULT planned = Log().Record("GetDepthStencilSurface()");
	if (FAILED(planned))
		return planned;
	// Having no depth surface bound is reported as not found and not as an invalid call.
	if (surface == nullptr || m_depthStencil == nullptr)
		return D3DERR_NOTFOUND;
	m_depthStencil->AddRef();
	*surface = m_depthStencil;
	return D3D_OK;
}

HRESULT RecordingDevice::SetDepthStencilSurface(RenderSurface* surface)
{
	const HRESULT planned = Log().Record("SetDepthStencilSurface(%s)",
		NameOf(surface));
	if (FAILED(planned))
		return planned;
	// Null is allowed and unbinds the depth surface, after which a depth or stencil clear fails.
	// As with the render target, no reference is taken.
	m_depthStencil = surface;
	return D3D_OK;
}

HRESULT RecordingDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, RenderSwapChain** swapChain)
{
	// Null parameters are refused without a log entry, since the text needs the size.
	if (parameters == nullptr || swapChain == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("CreateAdditionalSwapChain(%ux%u)", parameters->BackBufferWidth, parameters->BackBufferHeight);
	if (FAILED(planned))
		return planned;
	// A chain can be created only while the device is in working order, so a device waiting for a
	// reset reports itself lost here too.
	if (m_cooperative != D3D_OK)
		return D3DERR_DEVICELOST;
	*swapChain = new RecordingSwapChain(*this, *parameters, ++m_swapChainsCreated);
	return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
	const HRESULT planned = Log().Record("SetRenderState(%u, %u)", uint32_t(state), value);
	if (FAILED(planned))
		return planned;
	// The state is used directly as an index into the table, so this bound keeps the write inside
	// it.
	if (state >= RenderStateCount)
		return D3DERR_INVALIDCALL;
	m_renderStates[state] = value;
	return D3D_OK;
}

// Reads the kept value without logging, so looking at the state neither changes the log nor uses
// up a planned failure. The getters for stage states, sampler states and transforms work the same
// way.
HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value)
{
	if (value == nullptr || state >= RenderStateCount)
		return D3DERR_INVALIDCALL;
	*value = m_renderStates[state];
	return D3D_OK;
}

HRESULT RecordingDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
	const HRESULT planned = Log().Record("SetTextureStageState(%u, %u, %u)", stage, uint32_t(type), value);
	if (FAILED(planned))
		return planned;
	// Stage and type index the two dimensions of the table, so each needs its own bound.
	if (stage >= TextureStageCount || type >= TextureStageStateCount)
		return D3DERR_INVALIDCALL;
	m_stageStates[stage][type] = value;
	return D3D_OK;
}

HRESULT RecordingDevice::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value)
{
	if (value == nullptr || stage >= TextureStageCount || type >= TextureStageStateCount)
		return D3DERR_INVALIDCALL;
	*value = m_stageStates[stage][type];
	return D3D_OK;
}

HRESULT RecordingDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value)
{
	const HRESULT planned = Log().Record("SetSamplerState(%u, %u, %u)", sampler, uint32_t(type), value);
	if (FAILED(planned))
		return planned;
	if (sampler >= SamplerCount || type >= SamplerStateCount)
		return D3DERR_INVALIDCALL;
	m_samplerStates[sampler][type] = value;
	return D3D_OK;
}

HRESULT RecordingDevice::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value)
{
	if (value == nullptr || sampler >= SamplerCount || type >= SamplerStateCount)
		return D3DERR_INVALIDCALL;
	*value = m_samplerStates[sampler][type];
	return D3D_OK;
}

// Only the state number is logged. To check the matrix itself, read it back with GetTransform.
HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
	const HRESULT planned = Log().Record("SetTransform(%u)", uint32_t(state));
	if (FAILED(planned))
		return planned;
	if (matrix == nullptr)
		return D3DERR_INVALIDCALL;
	m_transforms[state] = *matrix;
	return D3D_OK;
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
	if (matrix == nullptr)
		return D3DERR_INVALIDCALL;
	*matrix = Transform(state);
	return D3D_OK;
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
	// The log text reads the viewport, so null has to be refused first.
	if (viewport == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("SetViewport(%u, %u, %u, %u, %g, %g)", viewport->X, viewport->Y, viewport->Width,
		viewport->Height, double(viewport->MinZ), double(viewport->MaxZ));
	if (FAILED(planned))
		return planned;
	m_viewport = *viewport;
	return D3D_OK;
}

// Unlike the render state getters this one is logged, and a failure can be planned for it.
HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9* viewport)
{
	const HRESULT planned = Log().Record("GetViewport()");
	if (FAILED(planned))
		return planned;
	if (viewport == nullptr)
		return D3DERR_INVALIDCALL;
	*viewport = m_viewport;
	return D3D_OK;
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL9* material)
{
	const HRESULT planned = Log().Record("SetMaterial()");
	if (FAILED(planned))
		return planned;
	// Tested after logging, so a null material is refused but still leaves an entry.
	if (material == nullptr)
		return D3DERR_INVALIDCALL;
	m_material = *material;
	return D3D_OK;
}

HRESULT RecordingDevice::SetLight(uint32_t index, const D3DLIGHT9* light)
{
	const HRESULT planned = Log().Record("SetLight(%u)", index);
	if (FAILED(planned))
		return planned;
	if (light == nullptr)
		return D3DERR_INVALIDCALL;
	// Describing a light does not switch it on; LightEnable does that separately.
	m_lights[index] = *light;
	return D3D_OK;
}

HRESULT RecordingDevice::LightEnable(uint32_t index, bool enable)
{
	const HRESULT planned = Log().Record("LightEnable(%u, %d)", index, int(enable));
	if (FAILED(planned))
		return planned;
	if (enable)
	{
		// A light enabled before it was set is the device's default light.
		if (m_lights.find(index) == m_lights.end())
			m_lights[index] = DefaultDeviceLight();
		// Enabling a light twice changes nothing, and disabling it keeps its description for the
		// next time.
		m_enabledLights.insert(index);
	}
	else
		m_enabledLights.erase(index);
	return D3D_OK;
}

// Counts each kind on its own: the first two textures are Texture1 and Texture2, whatever else is
// created between them. The creation calls ask for a name only after their checks, so a refused
// call uses up no number.
std::string RecordingDevice::NextName(const char* kind)
{
	return std::string(kind) + std::to_string(++m_nameCounts[kind]);
}

HRESULT RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderTexture** texture)
{
	if (texture == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("CreateTexture(%u, %u, %u, 0x%X, %u, %u)", width, height, levels, usage, uint32_t(format), uint32_t(pool));
	if (FAILED(planned))
		return planned;
	// The format must have a known size, per pixel or per block, and must not be a depth format.
	// Without a size the levels could not be locked.
	if (width == 0 || height == 0 || (FormatBytesPerPixel(format) == 0 && FormatBytesPerBlock(format) == 0) || IsDepthFormat(format))
		return D3DERR_INVALIDCALL;
	// A render target texture has to live in the default pool.
	if ((usage & D3DUSAGE_RENDERTARGET) != 0 && pool != D3DPOOL_DEFAULT)
		return D3DERR_INVALIDCALL;
	*texture = new RecordingTexture(*this, NextName("Texture"), width, height, levels, usage, format, pool);
	return D3D_OK;
}

HRESULT RecordingDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderCubeTexture** texture)
{
	if (texture == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("CreateCubeTexture(%u, %u, 0x%X, %u, %u)", edge, levels, usage, uint32_t(format), uint32_t(pool));
	if (FAILED(planned))
		return planned;
	// The same rules for size and format as in CreateTexture, with one edge length for both
	// directions.
	if (edge == 0 || (FormatBytesPerPixel(format) == 0 && FormatBytesPerBlock(format) == 0) || IsDepthFormat(format))
		return D3DERR_INVALIDCALL;
	*texture = new RecordingCubeTexture(*this, NextName("CubeTexture"), edge, levels, usage, format, pool);
	return D3D_OK;
}

HRESULT RecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard, RenderSurface** surface)
{
	if (surface == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("CreateDepthStencilSurface(%u, %u, %u, %u, %u, %d)", width, height, uint32_t(format),
		uint32_t(multiSample), quality, int(discard));
	if (FAILED(planned))
		return planned;
	// The reverse of the texture calls: here only depth formats are accepted.
	if (width == 0 || height == 0 || !IsDepthFormat(format))
		return D3DERR_INVALIDCALL;
	D3DSURFACE_DESC desc{};
	desc.Format = format;
	desc.Type = D3DRTYPE_SURFACE;
	desc.Usage = D3DUSAGE_DEPTHSTENCIL;
	desc.Pool = D3DPOOL_DEFAULT;
	desc.Width = width;
	desc.Height = height;
	*surface = new RecordingSurface(Log(), NextName("DepthSurface").c_str(), desc);
	return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, RenderVertexBuffer** buffer)
{
	if (buffer == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("CreateVertexBuffer(%u, 0x%X, 0x%X, %u)", length, usage, fvf, uint32_t(pool));
	if (FAILED(planned))
		return planned;
	if (length == 0)
		return D3DERR_INVALIDCALL;
	*buffer = new RecordingVertexBuffer(*this, NextName("VertexBuffer"), length, usage, fvf, pool);
	return D3D_OK;
}

HRESULT RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, RenderIndexBuffer** buffer)
{
	if (buffer == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("CreateIndexBuffer(%u, 0x%X, %u, %u)", length, usage, uint32_t(format), uint32_t(pool));
	if (FAILED(planned))
		return planned;
	// An index is either 16 or 32 bits wide, so no other format is accepted.
	if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
		return D3DERR_INVALIDCALL;
	*buffer = new RecordingIndexBuffer(*this, NextName("IndexBuffer"), length, usage, format, pool);
	return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, RenderVertexDeclaration** declaration)
{
	if (elements == nullptr || declaration == nullptr)
		return D3DERR_INVALIDCALL;
	uint32_t count = 0;
	// Counts the elements before the end marker, whose Stream is 0xFF. Three elements and the
	// marker give 3. The limit stops the search when no marker turns up among the first 65
	// entries.
	while (count < 65 && elements[count].Stream != 0xFF)
		++count;
	const HRESULT planned = Log().Record("CreateVertexDeclaration(%u)", count);
	if (FAILED(planned))
		return planned;
	// 64 elements followed by the marker are accepted; a count of 65 means no marker was found.
	// The declaration's constructor depends on this, as it copies until it meets the marker.
	if (count > 64)
		return D3DERR_INVALIDCALL;
	*declaration = new RecordingVertexDeclaration(*this, NextName("Declaration"), elements);
	return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexShader(const uint32_t* tokens, RenderVertexShader** shader)
{
	if (tokens == nullptr || shader == nullptr)
		return D3DERR_INVALIDCALL;
	// Only the first token, which holds the shader version, is read. The shader code itself is
	// neither checked nor kept.
	const HRESULT planned = Log().Record("CreateVertexShader(0x%08X)", tokens[0]);
	if (FAILED(planned))
		return planned;
	// The upper half 0xFFFE marks a vertex shader. Once it matches, the whole token can be
	// compared as a number: with caps of version 1.1, 0xFFFE0101 passes and 0xFFFE0200, which is
	// version 2.0, is refused.
	if ((tokens[0] & 0xFFFF0000u) != 0xFFFE0000u || tokens[0] > m_system.Caps().VertexShaderVersion)
		return D3DERR_INVALIDCALL;
	*shader = new RecordingVertexShader(*this, NextName("VertexShader"));
	return D3D_OK;
}

HRESULT RecordingDevice::CreatePixelShader(const uint32_t* tokens, RenderPixelShader** shader)
{
	if (tokens == nullptr || shader == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = Log().Record("CreatePixelShader(0x%08X)", tokens[0]);
	if (FAILED(planned))
		return planned;
	// Pixel shaders carry 0xFFFF in the upper half. With caps of version 1.1, 0xFFFF0101 passes
	// and version 1.4, 0xFFFF0104, does not.
	if ((tokens[0] & 0xFFFF0000u) != 0xFFFF0000u || tokens[0] > m_system.Caps().PixelShaderVersion)
		return D3DERR_INVALIDCALL;
	*shader = new RecordingPixelShader(*this, NextName("PixelShader"));
	return D3D_OK;
}

namespace
{
// True only for two existing surfaces, so callers may use both pointers once it has passed. Equal
// size and format mean equal pitch and row count, which is what allows the byte vectors to be
// copied whole.
bool SameShape(RecordingSurface* a, RecordingSurface* b)
{
	return a != nullptr && b != nullptr && a->Desc().Width == b->Desc().Width && a->Desc().Height == b->Desc().Height &&
		a->Desc().Format == b->Desc().Format;
}
}

HRESULT RecordingDevice::UpdateTexture(RenderBaseTexture* source, RenderBaseTexture* destination)
{
	const HRESULT planned = Log().Record("UpdateTexture(%s, %s)", NameOf(source), NameOf(destination));
	if (FAILED(planned))
		return planned;
	// The cast gives null for a null pointer and for a cube texture, and both are refused below.
	RecordingTexture* from = dynamic_cast<RecordingTexture*>(source);
	RecordingTexture* to = dynamic_cast<RecordingTexture*>(destination);
	// The copy goes one way only, from system memory to the default pool.
	if (from == nullptr || to == nullptr || from->Pool() != D3DPOOL_SYSTEMMEM || to->Pool() != D3DPOOL_DEFAULT)
		return D3DERR_INVALIDCALL;
	// The destination decides how many levels are copied. The loop stops at the first level whose
	// shape differs, and levels copied before it keep their new content.
	for (uint32_t level = 0; level < to->GetLevelCount(); ++level)
	{
		if (!SameShape(from->Level(level), to->Level(level)))
			return D3DERR_INVALIDCALL;
		// Copies the bytes, and allocates them on either side if they were not used before.
		to->Level(level)->Pixels() = from->Level(level)->Pixels();
	}
	return D3D_OK;
}

HRESULT RecordingDevice::UpdateSurface(RenderSurface* source, const D3DRECT* sourceRect, RenderSurface* destination, const D3DPOINT* destinationPoint)
{
	const HRESULT planned = Log().Record("UpdateSurface(%s, %s)", NameOf(source), NameOf(destination));
	if (FAILED(planned))
		return planned;
	RecordingSurface* from = dynamic_cast<RecordingSurface*>(source);
	RecordingSurface* to = dynamic_cast<RecordingSurface*>(destination);
	// Only whole surfaces can be copied, so a rectangle or a target point is refused. The shape
	// test stands before the pool tests because it also rules out null.
	if (sourceRect != nullptr || destinationPoint != nullptr || !SameShape(from, to) || from->Desc().Pool != D3DPOOL_SYSTEMMEM ||
		to->Desc().Pool != D3DPOOL_DEFAULT)
		return D3DERR_INVALIDCALL;
	to->Pixels() = from->Pixels();
	return D3D_OK;
}

HRESULT RecordingDevice::GetRenderTargetData(RenderSurface* renderTarget, RenderSurface* destination)
{
	const HRESULT planned = Log().Record("GetRenderTargetData(%s, %s)", NameOf(renderTarget), NameOf(destination));
	if (FAILED(planned))
		return planned;
	RecordingSurface* from = dynamic_cast<RecordingSurface*>(renderTarget);
	RecordingSurface* to = dynamic_cast<RecordingSurface*>(destination);
	// Reads back from a surface with render target usage into system memory. The bytes are
	// whatever was last locked or copied into the source, as drawing leaves them alone.
	if (!SameShape(from, to) || (from->Desc().Usage & D3DUSAGE_RENDERTARGET) == 0 || to->Desc().Pool != D3DPOOL_SYSTEMMEM)
		return D3DERR_INVALIDCALL;
	to->Pixels() = from->Pixels();
	return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(uint32_t stage, RenderBaseTexture* texture)
{
	const HRESULT planned = Log().Record("SetTexture(%u, %s)", stage, NameOf(texture));
	if (FAILED(planned))
		return planned;
	// The slots follow the samplers and not the texture stages, hence the different limit from
	// SetTextureStageState.
	if (stage >= SamplerCount)
		return D3DERR_INVALIDCALL;
	// Only the pointer is kept, without a reference, and null empties the slot.
	m_textures[stage] = texture;
	return D3D_OK;
}

HRESULT RecordingDevice::SetStreamSource(uint32_t stream, RenderVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
	const HRESULT planned = Log().Record("SetStreamSource(%u, %s, %u, %u)", stream, NameOf(buffer), offset, stride);
	if (FAILED(planned))
		return planned;
	// The same number of streams as the MaxStreams value in the system's caps. Offset and stride
	// are only logged.
	if (stream >= 16)
		return D3DERR_INVALIDCALL;
	m_streams[stream] = buffer;
	return D3D_OK;
}

HRESULT RecordingDevice::SetIndices(RenderIndexBuffer* buffer)
{
	const HRESULT planned = Log().Record("SetIndices(%s)", NameOf(buffer));
	if (FAILED(planned))
		return planned;
	m_indices = buffer;
	return D3D_OK;
}

HRESULT RecordingDevice::SetFVF(uint32_t fvf)
{
	const HRESULT planned = Log().Record("SetFVF(0x%X)", fvf);
	if (FAILED(planned))
		return planned;
	// The vertex format code and the declaration exclude each other, and whichever is set last
	// counts. Clearing the other lets the draw calls tell whether either one is set.
	m_fvf = fvf;
	m_declaration = nullptr;
	return D3D_OK;
}

HRESULT RecordingDevice::SetVertexDeclaration(RenderVertexDeclaration* declaration)
{
	const HRESULT planned = Log().Record("SetVertexDeclaration(%s)", NameOf(declaration));
	if (FAILED(planned))
		return planned;
	// With null neither description is left, and draw calls fail until one is set again.
	m_declaration = declaration;
	m_fvf = 0;
	return D3D_OK;
}

HRESULT RecordingDevice::SetVertexShader(RenderVertexShader* shader)
{
	const HRESULT planned = Log().Record("SetVertexShader(%s)", NameOf(shader));
	if (FAILED(planned))
		return planned;
	// Null is accepted and leaves no vertex shader bound; the draw calls do not ask for one.
	m_vertexShader = shader;
	return D3D_OK;
}

HRESULT RecordingDevice::SetPixelShader(RenderPixelShader* shader)
{
	const HRESULT planned = Log().Record("SetPixelShader(%s)", NameOf(shader));
	if (FAILED(planned))
		return planned;
	m_pixelShader = shader;
	return D3D_OK;
}

HRESULT RecordingDevice::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count)
{
	const HRESULT planned = Log().Record("SetVertexShaderConstantF(%u, %u)", startRegister, vector4Count);
	if (FAILED(planned))
		return planned;
	if (data == nullptr || startRegister + vector4Count > 256)
		return D3DERR_INVALIDCALL;
	// A register holds four floats. A start of 4 with a count of 2 copies 32 bytes into registers
	// 4 and 5. The log shows only these two numbers, not the values.
	std::memcpy(m_vertexConstants[startRegister], data, sizeof(float) * 4 * vector4Count);
	return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
	const HRESULT planned = Log().Record("DrawPrimitive(%u, %u, %u)", uint32_t(type), startVertex, primitiveCount);
	if (FAILED(planned))
		return planned;
	// Checks only that there is something to draw from: a buffer on stream 0 and one description
	// of its vertices. The vertex range is not compared with the buffer's length.
	if (m_streams[0] == nullptr || (m_fvf == 0 && m_declaration == nullptr))
		return D3DERR_INVALIDCALL;
	return D3D_OK;
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
	const HRESULT planned = Log().Record("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", uint32_t(type), baseVertex, minIndex,
		vertexCount, startIndex, primitiveCount);
	if (FAILED(planned))
		return planned;
	// The conditions of DrawPrimitive, and an index buffer as well.
	if (m_streams[0] == nullptr || m_indices == nullptr || (m_fvf == 0 && m_declaration == nullptr))
		return D3DERR_INVALIDCALL;
	return D3D_OK;
}

// RecordingTexture and RecordingCubeTexture

namespace
{
D3DSURFACE_DESC LevelDesc(uint32_t width, uint32_t height, uint32_t level, uint32_t usage, D3DFORMAT format, D3DPOOL pool)
{
	D3DSURFACE_DESC desc{};
	desc.Format = format;
	desc.Type = D3DRTYPE_SURFACE;
	desc.Usage = usage;
	desc.Pool = pool;
	// Each level halves the size, but no edge falls below 1. Level 7 of a 256 x 64 texture is 2 x
	// 1, because 64 >> 7 would be 0.
	desc.Width = width >> level > 0 ? width >> level : 1;
	desc.Height = height >> level > 0 ? height >> level : 1;
	return desc;
}

// A full chain ends at 1 x 1; 0 levels asks for the full chain.
uint32_t LevelCount(uint32_t width, uint32_t height, uint32_t levels)
{
	uint32_t full = 1;
	// The longer edge decides the length of the chain. For 256 x 64 it takes 8 halvings to get
	// from 256 to 1, so the full chain has 9 levels.
	for (uint32_t edge = width > height ? width : height; edge > 1; edge >>= 1)
		++full;
	// Asking for more levels than the full chain has is no error; 20 levels for 256 x 64 become 9.
	return levels == 0 || levels > full ? full : levels;
}

// Constructors and destructors share this test, so whatever is added to the device's count is also
// taken off again.
bool CountsAsDefaultPool(D3DPOOL pool)
{
	return pool == D3DPOOL_DEFAULT;
}
}

RecordingTexture::RecordingTexture(RecordingDevice& device, const std::string& name, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool)
	: RecordingName(name), m_device(device), m_pool(pool)
{
	const uint32_t count = LevelCount(width, height, levels);
	// The texture owns one reference to each level. Levels carry the texture's name and their
	// number, such as Texture1.0, which is how their locks appear in the log.
	for (uint32_t level = 0; level < count; ++level)
		m_levels.push_back(new RecordingSurface(device.Log(), (name + "." + std::to_string(level)).c_str(), LevelDesc(width, height, level, usage, format, pool)));
	if (CountsAsDefaultPool(pool))
		m_device.AddDefaultPoolObject();
	m_device.AddRef();
}

RecordingTexture::~RecordingTexture()
{
	// Letting go of the levels is the texture's own doing and stays out of the log. A level that a
	// client still holds lives on.
	m_device.Log().Mute(true);
	for (RecordingSurface* level : m_levels)
		level->Release();
	m_device.Log().Mute(false);
	if (CountsAsDefaultPool(m_pool))
		m_device.RemoveDefaultPoolObject();
	// Last, because the device may be destroyed here.
	m_device.ReleaseQuietly();
}

HRESULT RecordingTexture::OnRelease()
{
	return m_device.Log().Record("Release(%s)", Name().c_str());
}

HRESULT RecordingTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
	if (level >= m_levels.size())
		return D3DERR_INVALIDCALL;
	return m_levels[level]->GetDesc(desc);
}

HRESULT RecordingTexture::GetSurfaceLevel(uint32_t level, RenderSurface** surface)
{
	const HRESULT planned = m_device.Log().Record("GetSurfaceLevel(%s, %u)", Name().c_str(), level);
	if (FAILED(planned))
		return planned;
	if (surface == nullptr || level >= m_levels.size())
		return D3DERR_INVALIDCALL;
	// The reference is on the level's surface alone and does not keep the texture alive.
	m_levels[level]->AddRef();
	*surface = m_levels[level];
	return D3D_OK;
}

HRESULT RecordingTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags)
{
	if (level >= m_levels.size())
		return D3DERR_INVALIDCALL;
	// The surface does the logging, under the level's own name. A level out of range is refused
	// above and leaves no entry.
	return m_levels[level]->LockRect(locked, rect, flags);
}

HRESULT RecordingTexture::UnlockRect(uint32_t level)
{
	if (level >= m_levels.size())
		return D3DERR_INVALIDCALL;
	return m_levels[level]->UnlockRect();
}

RecordingCubeTexture::RecordingCubeTexture(RecordingDevice& device, const std::string& name, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool)
	: RecordingName(name), m_device(device), m_pool(pool), m_levelCount(LevelCount(edge, edge, levels))
{
	// Stored face after face, each with all its levels. Face relies on this order to find a
	// surface.
	for (uint32_t face = 0; face < 6; ++face)
		for (uint32_t level = 0; level < m_levelCount; ++level)
			m_surfaces.push_back(new RecordingSurface(device.Log(), (name + "." + std::to_string(face) + "." + std::to_string(level)).c_str(),
				LevelDesc(edge, edge, level, usage, format, pool)));
	if (CountsAsDefaultPool(pool))
		m_device.AddDefaultPoolObject();
	m_device.AddRef();
}

RecordingCubeTexture::~RecordingCubeTexture()
{
	m_device.Log().Mute(true);
	for (RecordingSurface* surface : m_surfaces)
		surface->Release();
	m_device.Log().Mute(false);
	if (CountsAsDefaultPool(m_pool))
		m_device.RemoveDefaultPoolObject();
	m_device.ReleaseQuietly();
}

HRESULT RecordingCubeTexture::OnRelease()
{
	return m_device.Log().Record("Release(%s)", Name().c_str());
}

RecordingSurface* RecordingCubeTexture::Face(D3DCUBEMAP_FACES face, uint32_t level)
{
	// The conversion to unsigned turns a negative face into a large number, so one comparison
	// covers both ends.
	if (uint32_t(face) >= 6 || level >= m_levelCount)
		return nullptr;
	// With 4 levels per face, level 1 of face 2 is at 2 * 4 + 1 = 9.
	return m_surfaces[uint32_t(face) * m_levelCount + level];
}

HRESULT RecordingCubeTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
	// All six faces are created with the same descriptions, so any one of them can answer for the
	// level.
	RecordingSurface* surface = Face(D3DCUBEMAP_FACE_POSITIVE_X, level);
	return surface != nullptr ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT RecordingCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, RenderSurface** surface)
{
	const HRESULT planned = m_device.Log().Record("GetCubeMapSurface(%s, %u, %u)", Name().c_str(), uint32_t(face), level);
	if (FAILED(planned))
		return planned;
	RecordingSurface* found = Face(face, level);
	// Face gives null for a face or level out of range, and that becomes an invalid call here.
	if (surface == nullptr || found == nullptr)
		return D3DERR_INVALIDCALL;
	found->AddRef();
	*surface = found;
	return D3D_OK;
}

HRESULT RecordingCubeTexture::LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags)
{
	RecordingSurface* found = Face(face, level);
	return found != nullptr ? found->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT RecordingCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level)
{
	RecordingSurface* found = Face(face, level);
	return found != nullptr ? found->UnlockRect() : D3DERR_INVALIDCALL;
}

// Buffers, declarations and shaders

RecordingBufferData::RecordingBufferData(RecordingDevice& device, const std::string& name, uint32_t length, uint32_t usage, D3DPOOL pool)
	: m_device(device), m_name(name), m_usage(usage), m_pool(pool), m_bytes(length, 0)
{
	// Shared by vertex and index buffers, so both are counted and hold the device in the same way.
	if (CountsAsDefaultPool(pool))
		m_device.AddDefaultPoolObject();
	m_device.AddRef();
}

RecordingBufferData::~RecordingBufferData()
{
	if (CountsAsDefaultPool(m_pool))
		m_device.RemoveDefaultPoolObject();
	m_device.ReleaseQuietly();
}

HRESULT RecordingBufferData::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
	const HRESULT planned = m_device.Log().Record("Lock(%s, %u, %u, 0x%X)", m_name.c_str(), offset, size, flags);
	if (FAILED(planned))
		return planned;
	// The size is compared with what is left after the offset, so offset plus size cannot
	// overflow. The offset must be tested first, or the subtraction could wrap. In a buffer of 100
	// bytes, offset 60 leaves 40, so a size of 41 is refused.
	if (data == nullptr || m_locked || offset > m_bytes.size() || size > m_bytes.size() - offset)
		return D3DERR_INVALIDCALL;
	m_locked = true;
	// Kept so that the flags of the last successful lock can be looked up; they do not change how
	// the lock works.
	m_lastFlags = flags;
	*data = m_bytes.data() + offset;
	return D3D_OK;
}

HRESULT RecordingBufferData::Unlock()
{
	const HRESULT planned = m_device.Log().Record("Unlock(%s)", m_name.c_str());
	if (!m_locked)
		return D3DERR_INVALIDCALL;
	// As with surfaces, a planned failure is returned but the lock still ends.
	m_locked = false;
	return planned;
}

HRESULT RecordingVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
	if (desc == nullptr)
		return D3DERR_INVALIDCALL;
	*desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_data.m_usage, m_data.m_pool, uint32_t(m_data.m_bytes.size()), m_fvf};
	return D3D_OK;
}

HRESULT RecordingVertexBuffer::OnRelease()
{
	return m_data.m_device.Log().Record("Release(%s)", Name().c_str());
}

HRESULT RecordingIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
	if (desc == nullptr)
		return D3DERR_INVALIDCALL;
	*desc = {m_format, D3DRTYPE_INDEXBUFFER, m_data.m_usage, m_data.m_pool, uint32_t(m_data.m_bytes.size())};
	return D3D_OK;
}

HRESULT RecordingIndexBuffer::OnRelease()
{
	return m_data.m_device.Log().Record("Release(%s)", Name().c_str());
}

RecordingVertexDeclaration::RecordingVertexDeclaration(RecordingDevice& device, const std::string& name, const D3DVERTEXELEMENT9* elements)
	: RecordingName(name), m_device(device)
{
	// Copies up to and including the end marker, so the array must contain one.
	// CreateVertexDeclaration makes sure of that beforehand.
	for (;; ++elements)
	{
		m_elements.push_back(*elements);
		if (elements->Stream == 0xFF)
			break;
	}
	m_device.AddRef();
}

RecordingVertexDeclaration::~RecordingVertexDeclaration()
{
	m_device.ReleaseQuietly();
}

HRESULT RecordingVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count)
{
	if (count == nullptr)
		return D3DERR_INVALIDCALL;
	// With null elements only the count is returned, so a caller can ask for the size first and
	// then pass an array. The array needs room for all of them, as the incoming count is not read.
	if (elements != nullptr)
		std::memcpy(elements, m_elements.data(), m_elements.size() * sizeof(D3DVERTEXELEMENT9));
	*count = uint32_t(m_elements.size());
	return D3D_OK;
}

HRESULT RecordingVertexDeclaration::OnRelease()
{
	return m_device.Log().Record("Release(%s)", Name().c_str());
}

// Keeps a name and its hold on the device, but none of the shader's tokens.
RecordingVertexShader::RecordingVertexShader(RecordingDevice& device, const std::string& name) : RecordingName(name), m_device(device)
{
	m_device.AddRef();
}

RecordingVertexShader::~RecordingVertexShader()
{
	m_device.ReleaseQuietly();
}

HRESULT RecordingVertexShader::OnRelease()
{
	return m_device.Log().Record("Release(%s)", Name().c_str());
}

RecordingPixelShader::RecordingPixelShader(RecordingDevice& device, const std::string& name) : RecordingName(name), m_device(device)
{
	m_device.AddRef();
}

RecordingPixelShader::~RecordingPixelShader()
{
	m_device.ReleaseQuietly();
}

HRESULT RecordingPixelShader::OnRelease()
{
	return m_device.Log().Record("Release(%s)", Name().c_str());
}

// RecordingSystem

RecordingSystem::RecordingSystem()
{
	const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1080}};
	// Both formats offer the same six sizes at 60 Hz. Any other format has no entry, and so no
	// modes.
	for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
	{
		std::vector<D3DDISPLAYMODE>& modes = m_modes[format];
		for (const auto& size : sizes)
			modes.push_back({size[0], size[1], 60, format});
	}
	m_desktop = {HeadlessDisplayWidth, HeadlessDisplayHeight, 60, D3DFMT_X8R8G8B8};

	m_caps = D3DCAPS9{};
	m_caps.DeviceType = D3DDEVTYPE_HAL;
	m_caps.DevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
	m_caps.RasterCaps = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE;
	m_caps.TextureCaps = D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
	m_caps.MaxTextureWidth = m_caps.MaxTextureHeight = 4096;
	m_caps.MaxAnisotropy = 16;
	m_caps.MaxTextureBlendStages = 8;
	m_caps.MaxSimultaneousTextures = 8;
	m_caps.MaxActiveLights = 8;
	m_caps.MaxUserClipPlanes = 6;
	m_caps.MaxPointSize = 64.0f;
	m_caps.MaxPrimitiveCount = 0xFFFFF;
	m_caps.MaxVertexIndex = 0xFFFFFF;
	m_caps.MaxStreams = 16;
	m_caps.MaxStreamStride = 255;
	// CreateVertexShader refuses versions above this one, and CreatePixelShader does the same with
	// the pixel shader version below.
	m_caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
	m_caps.MaxVertexShaderConst = 96;
	m_caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
}

RecordingSystem::~RecordingSystem() = default;

HRESULT RecordingSystem::OnRelease()
{
	// Set by the device's destructor when it gives back its reference, and good for a single
	// release.
	if (m_quietRelease)
	{
		m_quietRelease = false;
		return D3D_OK;
	}
	return m_log.Record("Release(System)");
}

// Only refusals are stored, so a type counts as available until it is switched off.
// CheckDeviceType looks at this set, while CreateDevice does not.
void RecordingSystem::SetDeviceTypeAvailable(D3DDEVTYPE type, bool available)
{
	if (available)
		m_unavailableTypes.erase(type);
	else
		m_unavailableTypes.insert(type);
}

void RecordingSystem::SetFormatSupported(uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT format, bool supported)
{
	// All three parts have to match exactly. A refusal for one usage flag does not apply to a
	// query that combines it with others.
	const auto key = std::make_tuple(usage, uint32_t(resourceType), uint32_t(format));
	if (supported)
		m_refusedFormats.erase(key);
	else
		m_refusedFormats.insert(key);
}

void RecordingSystem::SetDepthStencilMatch(D3DFORMAT adapterFormat, D3DFORMAT depthFormat, bool matches)
{
	// The render target format is not part of the key, so a refusal holds for all of them.
	const auto key = std::make_pair(uint32_t(adapterFormat), uint32_t(depthFormat));
	if (matches)
		m_refusedDepthMatches.erase(key);
	else
		m_refusedDepthMatches.insert(key);
}

uint32_t RecordingSystem::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format)
{
	// The result is dropped because this call returns a count and has no way to report an error. A
	// plan that matches it is used up all the same.
	m_log.Record("GetAdapterModeCount(%u, %u)", adapter, uint32_t(format));
	auto found = m_modes.find(format);
	return adapter == 0 && found != m_modes.end() ? uint32_t(found->second.size()) : 0;
}

HRESULT RecordingSystem::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* displayMode)
{
	const HRESULT planned = m_log.Record("EnumAdapterModes(%u, %u, %u)", adapter, uint32_t(format), mode);
	if (FAILED(planned))
		return planned;
	auto found = m_modes.find(format);
	// The lookup is tested before the mode index, which reads the found entry. Valid modes run
	// from 0 to 5 for a format in the table.
	if (adapter != 0 || displayMode == nullptr || found == m_modes.end() || mode >= found->second.size())
		return D3DERR_INVALIDCALL;
	*displayMode = found->second[mode];
	return D3D_OK;
}

HRESULT RecordingSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier)
{
	const HRESULT planned = m_log.Record("GetAdapterIdentifier(%u, %u)", adapter, flags);
	if (FAILED(planned))
		return planned;
	if (adapter != 0 || identifier == nullptr)
		return D3DERR_INVALIDCALL;
	*identifier = D3DADAPTER_IDENTIFIER9{};
	std::snprintf(identifier->Driver, sizeof(identifier->Driver), "recording");
	std::snprintf(identifier->Description, sizeof(identifier->Description), "Recording device");
	std::snprintf(identifier->DeviceName, sizeof(identifier->DeviceName), "recording0");
	return D3D_OK;
}

HRESULT RecordingSystem::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode)
{
	const HRESULT planned = m_log.Record("GetAdapterDisplayMode(%u)", adapter);
	if (FAILED(planned))
		return planned;
	if (adapter != 0 || displayMode == nullptr)
		return D3DERR_INVALIDCALL;
	*displayMode = m_desktop;
	return D3D_OK;
}

HRESULT RecordingSystem::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool windowed)
{
	const HRESULT planned = m_log.Record("CheckDeviceType(%u, %u, %u, %u, %d)", adapter, uint32_t(type), uint32_t(adapterFormat),
		uint32_t(backBufferFormat), int(windowed));
	if (FAILED(planned))
		return planned;
	// Only the adapter and the device type decide. The formats and the windowed flag are just
	// logged.
	return adapter == 0 && m_unavailableTypes.count(type) == 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT RecordingSystem::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
	const HRESULT planned = m_log.Record("CheckDeviceFormat(%u, %u, %u, 0x%X, %u, %u)", adapter, uint32_t(type),
		uint32_t(adapterFormat), usage, uint32_t(resourceType), uint32_t(checkFormat));
	if (FAILED(planned))
		return planned;
	// Refusals set through SetFormatSupported come first, before the general rule for depth
	// formats.
	if (adapter != 0 || m_refusedFormats.count(std::make_tuple(usage, uint32_t(resourceType), uint32_t(checkFormat))) != 0)
		return D3DERR_NOTAVAILABLE;
	// Depth formats serve only as depth buffers, and depth buffers only have depth formats.
	if (((usage & D3DUSAGE_DEPTHSTENCIL) != 0) != IsDepthFormat(checkFormat))
		return D3DERR_NOTAVAILABLE;
	return D3D_OK;
}

HRESULT RecordingSystem::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat)
{
	const HRESULT planned = m_log.Record("CheckDepthStencilMatch(%u, %u, %u, %u, %u)", adapter, uint32_t(type),
		uint32_t(adapterFormat), uint32_t(renderTargetFormat), uint32_t(depthFormat));
	if (FAILED(planned))
		return planned;
	if (adapter != 0 || m_refusedDepthMatches.count(std::make_pair(uint32_t(adapterFormat), uint32_t(depthFormat))) != 0)
		return D3DERR_NOTAVAILABLE;
	return D3D_OK;
}

HRESULT RecordingSystem::CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format, bool windowed, D3DMULTISAMPLE_TYPE multiSample, uint32_t* qualityLevels)
{
	const HRESULT planned = m_log.Record("CheckDeviceMultiSampleType(%u, %u, %u, %d, %u)", adapter, uint32_t(type),
		uint32_t(format), int(windowed), uint32_t(multiSample));
	if (FAILED(planned))
		return planned;
	// No multisampling is accepted on adapter 0 in any case; every other type depends on the one
	// switch m_multiSample.
	if (adapter != 0 || (multiSample != D3DMULTISAMPLE_NONE && !m_multiSample))
		return D3DERR_NOTAVAILABLE;
	// The caller may pass null when it does not need the number of levels.
	if (qualityLevels != nullptr)
		*qualityLevels = 1;
	return D3D_OK;
}

HRESULT RecordingSystem::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
	const HRESULT planned = m_log.Record("GetDeviceCaps(%u, %u)", adapter, uint32_t(type));
	if (FAILED(planned))
		return planned;
	if (adapter != 0 || caps == nullptr)
		return D3DERR_INVALIDCALL;
	*caps = m_caps;
	// The same caps serve all device types, so the type asked for is filled in afterwards.
	caps->DeviceType = type;
	return D3D_OK;
}

HRESULT RecordingSystem::CreateDevice(uint32_t adapter, D3DDEVTYPE type, WindowHandle window, uint32_t behaviourFlags, D3DPRESENT_PARAMETERS* parameters, RenderDevice** device)
{
	// Checked before logging, since the text reads the parameters.
	if (parameters == nullptr || device == nullptr)
		return D3DERR_INVALIDCALL;
	const HRESULT planned = m_log.Record("CreateDevice(%u, %u, 0x%X, %ux%u, %u, %s, depth %u)", adapter, uint32_t(type),
		behaviourFlags, parameters->BackBufferWidth, parameters->BackBufferHeight, uint32_t(parameters->BackBufferFormat),
		parameters->Windowed ? "windowed" : "full screen", uint32_t(parameters->AutoDepthStencilFormat));
	if (FAILED(planned))
		return planned;
	// The size of the back buffer must be given, as it is not taken from the window.
	if (adapter != 0 || window == nullptr || parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0)
		return D3DERR_INVALIDCALL;
	// The system keeps a plain pointer to the newest device without a reference. The device clears
	// it in its destructor, and the caller owns the device.
	m_device = new RecordingDevice(*this, type, behaviourFlags, *parameters);
	*device = m_device;
	return D3D_OK;
}

// The system factory

namespace
{
RenderSystemFactory g_factory = nullptr;
void* g_factoryData = nullptr;
}

// Passing a null factory brings back the built-in system for later calls. Systems already created
// are not affected.
void SetRenderSystemFactory(RenderSystemFactory factory, void* userData)
{
	g_factory = factory;
	g_factoryData = userData;
}

RenderSystem* CreateRenderSystem(uint32_t sdkVersion)
{
	// A version mismatch gives null even when a factory is set, and the factory is not called.
	if (sdkVersion != D3D_SDK_VERSION)
		return nullptr;
	if (g_factory != nullptr)
		return g_factory(g_factoryData);
	RecordingSystem* system = new RecordingSystem;
	// Nobody reads this log by default, so the calls are not collected and it does not grow with
	// every frame. Planned failures would still work.
	system->Log().SetRecording(false);
	return system;
}
