// Coded errors of the renderer: one table text per code, a sentence per device result, and
// the driver hint, shown through the message presenter.
#include "L_Rasterizer.h"

#include "L_String.h"
#include "MessagePresenter.h"

#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
// Indexed by L_RasterizerError.
const char* const g_errorTexts[] = {
	"L_Rasterizer::Init -- Could not create Direct3D object.", // 0
	"L_Rasterizer::Init -- Invalid frame buffer size.", // 1
	"L_Rasterizer::Init -- Could not get current display mode.", // 2
	"L_Rasterizer::CreateDevice -- Could not create device for Direct3D.", // 3
	"L_Rasterizer::GetBufferSurfaces -- Could not get frame buffer surface.", // 4
	"L_Rasterizer::GetBufferSurfaces -- Could not get back buffer surface.", // 5
	"L_Rasterizer::GetBufferSurfaces -- Could not get z buffer surface.", // 6
	"L_Rasterizer::ReleaseBufferSurfaces -- Could not release frame buffer surface.", // 7
	"L_Rasterizer::ReleaseBufferSurfaces -- Could not release back buffer surface.", // 8
	"L_Rasterizer::ReleaseBufferSurfaces -- Could not release z buffer surface.", // 9
	"L_Rasterizer::ReleaseDevice -- Could not release Direct3D device.", // 10
	"L_Rasterizer::Kill -- Could not release Direct3D.", // 11
	"L_Rasterizer::BeginScene -- BeginScene() failed.", // 12
	"L_Rasterizer::EndScene -- EndScene() failed.", // 13
	"L_Rasterizer::PresentScene -- Present() failed.", // 14
	"L_Rasterizer::ClearBuffers -- Clear() failed.", // 15
	"L_Rasterizer::RestoreRenderTarget -- Could not restore render target.", // 16
	"L_Rasterizer::RestoreZBuffer -- Could not set depth stencil buffer.", // 17
	"L_Rasterizer::SetZBuffer -- Could not set depth stencil buffer.", // 18
	"L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture) -- Could not get texture surface.", // 19
	"L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture) -- SetRenderTarget() failed.", // 20
	"L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture, L_CUBE_MAP_SIDE side) -- Could not get cube map surface.", // 21
	"L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture, L_CUBE_MAP_SIDE side) -- SetRenderTarget() failed.", // 22
	"L_Rasterizer::SetSwapChain -- SetRenderTarget() failed.", // 23
	"L_Rasterizer::SetUserClipPlane -- SetClipPlane() failed.", // 24
	"L_Rasterizer::EnableUserClipPlane -- SetRenderState() failed.", // 25
	"L_Rasterizer::ClearStreamSource -- SetStreamSource() failed.", // 26
	"L_Rasterizer::DrawPointList -- DrawPrimitive() failed.", // 27
	"L_Rasterizer::DrawLineList -- DrawPrimitive() failed.", // 28
	"L_Rasterizer::DrawLineList -- DrawIndexedPrimitive() failed.", // 29
	"L_Rasterizer::DrawLineStrip -- DrawPrimitive() failed.", // 30
	"L_Rasterizer::DrawLineStrip -- DrawIndexedPrimitive() failed.", // 31
	"L_Rasterizer::DrawTriangleList -- DrawPrimitive() failed.", // 32
	"L_Rasterizer::DrawTriangleList -- DrawIndexedPrimitive() failed.", // 33
	"L_Rasterizer::DrawTriangleStrip -- DrawPrimitive() failed.", // 34
	"L_Rasterizer::DrawTriangleStrip -- DrawIndexedPrimitive() failed.", // 35
	"L_Rasterizer::DrawTriangleFan -- DrawPrimitive() failed.", // 36
	"L_Rasterizer::DrawTriangleFan -- DrawIndexedPrimitive() failed.", // 37
	"L_Rasterizer::InitMatrices -- GetViewport() failed.", // 38
	"L_Rasterizer::SetWorldMatrix -- SetTransform() failed.", // 39
	"L_Rasterizer -- Unknown error.", // 40
	"L_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTSS_TCI_CAMERASPACEPOSITION failed.", // 41
	"L_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTTFF_PROJECTED failed.", // 42
	"L_Rasterizer::SetTransform -- SetTransform() failed.", // 43
	"L_Rasterizer::SetViewMatrix -- SetTransform() failed.", // 44
	"L_Rasterizer::SetViewMatrix with parameters -- SetTransform() failed.", // 45
	"L_Rasterizer::SetCubeMapViewMatrix -- SetTransform() failed.", // 46
	"L_Rasterizer::SetProjectionMatrix -- SetTransform() failed.", // 47
	"L_Rasterizer::SetProjectionMatrix with parameters -- SetTransform() failed.", // 48
	"L_Rasterizer::SetViewport -- SetViewport() failed.", // 49
	"L_Rasterizer::EnableZBuffer( true ) -- SetRenderState() failed.", // 50
	"L_Rasterizer::EnableZBuffer( false ) -- SetRenderState() failed.", // 51
	"L_Rasterizer::EnableZWrites -- SetRenderState() failed.", // 52
	"L_Rasterizer::SetZCompare -- SetRenderState() failed.", // 53
	"L_Rasterizer::SetZBias -- SetRenderState() failed.", // 54
	"L_Rasterizer::EnableAlphaBlend -- SetRenderState() failed.", // 55
	"L_Rasterizer::EnableAlphaTest -- SetRenderState() failed.", // 56
	"L_Rasterizer::SetAlphaCompare -- SetRenderState() failed.", // 57
	"L_Rasterizer::SetFillMode -- SetRenderState() failed.", // 58
	"L_Rasterizer::SetShadeMode -- SetRenderState() failed.", // 59
	"L_Rasterizer::SetCullMode -- SetRenderState() failed.", // 60
	"L_Rasterizer::EnableNormalizingNormals -- SetRenderState() failed.", // 61
	"L_Rasterizer::SetDiffuseSource -- SetRenderState() failed.", // 62
	"L_Rasterizer::SetSpecularSource -- SetRenderState() failed.", // 63
	"L_Rasterizer::SetAmbientSource -- SetRenderState() failed.", // 64
	"L_Rasterizer::SetEmissiveSource -- SetRenderState() failed.", // 65
	"L_Rasterizer::SetBlendModes -- Set source blend failed.", // 66
	"L_Rasterizer::SetBlendModes -- Set destination blend failed.", // 67
	"L_Rasterizer::EnableDithering -- SetRenderState() failed.", // 68
	"L_Rasterizer::EnableSpecular -- SetRenderState() failed.", // 69
	"L_Rasterizer::EnableLineAntialiasing -- SetRenderState() failed.", // 70
	"L_Rasterizer::EnableClipping -- SetRenderState() failed.", // 71
	"L_Rasterizer::EnableVertexColoring -- SetRenderState() failed.", // 72
	"L_Rasterizer::SetTextureFactor -- SetRenderState() failed.", // 73
	"L_Rasterizer::EnableAntialiasing -- SetRenderState() failed.", // 74
	"L_Rasterizer::EnableLighting -- SetRenderState() failed.", // 75
	"L_Rasterizer::EnableColorWrites -- SetRenderState() failed.", // 76
	"L_Rasterizer::SetAmbientLightColor -- SetRenderState() failed.", // 77
	"L_Rasterizer::EnableStencilBuffer -- SetRenderState() failed.", // 78
	"L_Rasterizer::SetStencilCompare -- SetRenderState() failed.", // 79
	"L_Rasterizer::SetStencilRef -- SetRenderState() failed.", // 80
	"L_Rasterizer::SetOnStencilFailMode -- SetRenderState() failed.", // 81
	"L_Rasterizer::SetOnStencilZFailMode -- SetRenderState() failed.", // 82
	"L_Rasterizer::SetOnStencilPassMode -- SetRenderState() failed.", // 83
	"L_Rasterizer::SetAlphaTestCompareValue -- SetRenderState() failed.", // 84
	"L_Rasterizer::SetTexturePan -- SetTransform() failed.", // 85
	"L_Rasterizer::SetTextureRotation -- SetTransform() failed.", // 86
	"L_Rasterizer::SetTextureTransform -- SetTransform() failed.", // 87
	"L_Rasterizer::SetEnvironmentMapTransform -- SetTransform() failed.", // 88
	"L_LightManager::EnableLight -- SetLight() failed.", // 89
	"L_LightManager::ActivateLight -- LightEnable() failed.", // 90
	"L_LightManager::DeactivateLight -- LightEnable() failed.", // 91
	"L_LightManager::DeactivateAllLights -- LightEnable() failed.", // 92
	"L_LightManager::UpdateLight -- SetLight() failed.", // 93
	"L_Material::SetAsCurrentMaterial -- SetMaterial() failed.", // 94
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLOROP) failed.", // 95
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAOP) failed.", // 96
	"L_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for 2D texture failed.", // 97
	"L_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for cube map failed.", // 98
	"L_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXCOORDINDEX) failed.", // 99
	"L_Material::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXTURETRANSFORMFLAGS) failed.", // 100
	"L_Material::SetAsCurrentMaterial -- SetTexture() for NULL texture failed.", // 101
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG1) failed.", // 102
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG2) failed.", // 103
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG0) failed.", // 104
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG1) failed.", // 105
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG2) failed.", // 106
	"L_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_ALPHAARG0) failed.", // 107
	"L_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_RESULTARG) failed.", // 108
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSU) failed.", // 109
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSV) failed.", // 110
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSW) failed.", // 111
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BORDERCOLOR) failed.", // 112
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAGFILTER) failed.", // 113
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MINFILTER) failed.", // 114
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MINFILTER) failed.", // 115
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MIPMAPLODBIAS) failed.", // 116
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXMIPLEVEL) failed.", // 117
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXANISOTROPY) failed.", // 118
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLSCALE) failed.", // 119
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLOFFSET) failed.", // 120
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT00) failed.", // 121
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT01) failed.", // 122
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT10) failed.", // 123
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT11) failed.", // 124
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_CONSTANT) failed.", // 125
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_SRGBTEXTURE) failed.", // 126
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_ELEMENTINDEX) failed.", // 127
	"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_DMAPOFFSET) failed.", // 128
	"L_Material::SetAsCurrentMaterial -- SetRenderState(D3DRS_WRAP) failed.", // 129
	"L_Texture::Create -- Could not create texture.", // 130
	"L_Texture::CreateDynamic -- Could not create dynamic texture.", // 131
	"L_Texture::CreateDynamic -- Could not create second texture.", // 132
	"L_Texture::CreateCubeMap -- Could not create cube map.", // 133
	"L_Texture::CreateZBuffer -- Could not create z buffer texture.", // 134
	"L_Texture::ReleaseBuffer -- Could not release texture.", // 135
	"L_Texture::ReleaseBuffer -- Could not release dynamic texture.", // 136
	"L_Texture::ReleaseBuffer -- Could not release cube map.", // 137
	"L_Texture::ReleaseBuffer -- Could not release z buffer texture.", // 138
	"L_Texture::Lock -- Could not lock texture.", // 139
	"L_Texture::Unlock -- Could not unlock texture.", // 140
	"L_Texture::Lock -- Could not lock cube map.", // 141
	"L_Texture::Unlock -- Could not unlock cube map.", // 142
	"L_Texture::UpdateDynamic -- UpdateTexture() failed.", // 143
	"L_Texture::CopyFrameBuffer -- GetSurfaceLevel() failed.", // 144
	"L_Texture::CopyFrameBuffer -- CopyRects() failed.", // 145
	"L_Texture::Copy -- GetRenderTargetData() failed.", // 146
	"L_Texture::Copy -- UpdateSurface() failed.", // 147
	"L_Texture::CopyFiltered -- D3DXLoadSurfaceFromSurface() failed.", // 148
	"L_Texture::CopyFrameBuffer -- Could not release surface level.", // 149
	"L_VertexBuffer::Create -- Could not create vertex buffer.", // 150
	"L_VertexBuffer::ReleaseBuffer -- Could not release vertex buffer.", // 151
	"L_VertexBuffer::Unlock -- Could not unlock vertex buffer.", // 152
	"L_VertexBuffer::SetStreamSource -- SetStreamSource() failed.", // 153
	"L_VertexBuffer::SetFVFFlags -- SetVertexShader() failed.", // 154
	"L_VertexBuffer::SetFVFFlags -- SetFVF() failed.", // 155
	"L_VertexBuffer::Direct3DLock -- Could not lock vertex buffer.", // 156
	"L_IndexBuffer::Create -- Could not create index buffer.", // 157
	"L_IndexBuffer::ReleaseBuffer -- Could not release index buffer.", // 158
	"L_IndexBuffer::Unlock -- Could not unlock index buffer.", // 159
	"L_VertexDeclaration::Create -- Could not create vertex declaration.", // 160
	"L_VertexDeclaration::Kill -- Could not release vertex declaration.", // 161
	"L_Rasterizer::SetVertexDeclaration -- Could not set vertex declaration.", // 162
	"L_IndexBuffer::SetIndices -- SetIndices() failed.", // 163
	"L_IndexBuffer::Direct3DLock -- Could not lock index buffer.", // 164
	"L_SwapChain::Create -- Could not create additional swap chain.", // 165
	"L_SwapChain::Kill -- Could not release additional swap chain.", // 166
	"L_SwapChain::LockBackBuffer -- GetBackBuffer() failed.", // 167
	"L_SwapChain::UnlockBackBuffer -- Release() failed.", // 168
	"L_SwapChain::PresentScene -- Present() failed.", // 169
	"L_PixelShaderManager::Kill -- Could not delete pixel shader.", // 170
	"L_PixelShaderManager::ClearPixelShader -- Could not clear pixel shader.", // 171
	"L_PixelShaderManager::SetD3DPixelShader -- SetPixelShader() failed.", // 172
	"L_PixelShaderManager::LoadPixelShader -- CreatePixelShader() failed.", // 173
	"L_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed.", // 174
	"L_VertexShaderManager::SetConstant(color) -- SetVertexShaderConstant() failed.", // 175
	"L_VertexShaderManager::SetConstant(colorFloat) -- SetVertexShaderConstant() failed.", // 176
	"L_VertexShaderManager::ClearVertexShader -- Could not clear vertex shader.", // 177
	"L_VertexShaderManager::SetD3DVertexShader -- SetVertexDeclaration() failed.", // 178
	"L_VertexShaderManager::SetD3DVertexShader -- SetVertexShader() failed.", // 179
	"L_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed.", // 180
	"L_VertexShaderManager::SetConstant(color) -- SetVertexShaderConstant() failed.", // 181
	"L_VertexShaderManager::SetConstant(colorFloat) -- SetVertexShaderConstant() failed.", // 182
	"L_VertexShaderManager::LoadVertexShader -- CreateVertexDeclaration() failed.", // 183
	"L_VertexShaderManager::LoadVertexShader -- CreateVertexShader() failed.", // 184
	"L_Rasterizer::InitDisplayModes -- EnumAdapterModes() failed.", // 185
	"L_Rasterizer::InitDisplayModes -- No supported display modes found.", // 186
	"L_Rasterizer::InitDisplayModes -- GetAdapterIdentifier() failed.", // 187
	"L_Rasterizer::InitDevice -- GetDeviceCaps() failed.", // 188
	"L_Rasterizer::CreateDevice -- Reset() failed.", // 189
	"L_Rasterizer::EnableFog -- SetRenderState() failed.", // 190
	"L_Rasterizer::EnableRangeFog -- SetRenderState() failed.", // 191
	"L_Rasterizer::SetFogColor -- SetRenderState() failed.", // 192
	"L_Rasterizer::SetFogMode -- SetRenderState() failed.", // 193
	"L_Rasterizer::SetFogMode -- SetRenderState() failed.", // 194
	"L_Rasterizer::SetFogDistances -- SetRenderState() failed.", // 195
	"L_Rasterizer::SetFogDistances -- SetRenderState() failed.", // 196
};

// Ties the length of the table to the number of codes, so a code added without a text stops the
// build. It checks the count alone: a text put at the wrong position still compiles and shifts the
// messages after it, so insert the text at the same index as its enumerator and renumber the
// trailing comments.
static_assert(std::size(g_errorTexts) == RasterizerErrorCount);
// Index of the text that stands in for codes outside the table. It has to stay below
// RasterizerErrorCount itself, because GetErrorText uses it without a second check.
constexpr uint32_t UnknownErrorCode = uint32_t(L_RasterizerError::UnknownError);

// Pairs one device result with the sentence that explains it. Unlike the code texts, these cannot
// be indexed directly, because HRESULT values are large and scattered, so they are found by
// search.
struct ResultSentence
{
	// Compared for exact equality, so two failures of the same facility with different codes need
	// two entries.
	HRESULT result;
	// A string literal that lives as long as the program, so lookups can hand out the pointer
	// without copying or freeing it.
	const char* text;
};

// Each sentence starts with a space because it is appended straight after a code text that ends in
// a full stop. Keep that space in new entries, or the two sentences run together. The order has no
// meaning as long as a result appears once; a second entry for the same value would not be
// reached, since the search stops at the first match.
const ResultSentence g_resultSentences[] = {
	{E_FAIL, " An undetermined error occurred inside the Direct3D subsystem."},
	{E_OUTOFMEMORY, " Direct3D could not allocate sufficient memory to complete the call."},
	{E_INVALIDARG, " An invalid parameter was passed to the returning function."},
	{D3DERR_OUTOFVIDEOMEMORY, " Direct3D does not have enough display memory to perform the operation."},
	{D3DERR_WRONGTEXTUREFORMAT, " The pixel format of the texture surface is not valid. "},
	{D3DERR_UNSUPPORTEDCOLOROPERATION, " The device does not support a specified texture-blending operation for color values."},
	{D3DERR_UNSUPPORTEDCOLORARG, " The device does not support a specified texture-blending argument for color values."},
	{D3DERR_UNSUPPORTEDALPHAOPERATION, " The device does not support a specified texture-blending operation for the alpha channel."},
	{D3DERR_UNSUPPORTEDALPHAARG, " The device does not support a specified texture-blending argument for the alpha channel."},
	{D3DERR_TOOMANYOPERATIONS, " The application is requesting more texture-filtering operations than the device supports."},
	{D3DERR_CONFLICTINGTEXTUREFILTER, " The current texture filters cannot be used together."},
	{D3DERR_UNSUPPORTEDFACTORVALUE, " The device does not support the specified texture factor value."},
	{D3DERR_CONFLICTINGRENDERSTATE, " The currently set render states cannot be used together."},
	{D3DERR_UNSUPPORTEDTEXTUREFILTER, " The device does not support the specified texture filter."},
	{D3DERR_CONFLICTINGTEXTUREPALETTE, " The current textures cannot be used simultaneously. This generally occurs when a multitexture device requires that all palletized textures simultaneously enabled also share the same palette."},
	{D3DERR_DRIVERINTERNALERROR, " Internal driver error."},
	{D3DERR_NOTFOUND, " The requested item was not found."},
	{D3DERR_MOREDATA, " There is more data available than the specified buffer size can hold."},
	{D3DERR_DEVICELOST, " The device is lost and cannot be restored at the current time, so rendering is not possible."},
	{D3DERR_DEVICENOTRESET, " The device cannot be reset."},
	{D3DERR_NOTAVAILABLE, " This device does not support the queried technique."},
	{D3DERR_INVALIDDEVICE, " The requested device type is not valid."},
	{D3DERR_INVALIDCALL, " The method call is invalid."}};

// Closes each message that ReportError shows, whatever the code or result. It goes on a paragraph
// of its own, after the blank line ReportError adds.
const char* const DriverHint = "Please make sure you have the most recent drivers installed for your video card.\n";

// Reports already shown since the rasterizer started. A failing call usually fails again on
// every frame, and a modal box per frame would make the program unusable.
std::mutex g_shownLock;
// Holds one entry per distinct pair of code and result, so it grows with the variety of failures
// and not with how often they happen. That keeps the linear search in FirstShowing short. Touch it
// only while holding g_shownLock.
std::vector<std::pair<uint32_t, HRESULT>> g_shown;

// Answers whether this pair is new and records it in the same step, so a caller that gets true has
// to show the message: the next call with the same pair returns false. The key is the pair, not
// the code alone. A draw that fails with D3DERR_INVALIDCALL and later with D3DERR_OUTOFVIDEOMEMORY
// is shown twice, once for each cause.
bool FirstShowing(uint32_t code, HRESULT result)
{
	// One lock spans both the search and the insertion. If it were released between them, two
	// threads failing in the same way could both miss the entry and both open a box. It is
	// released on return, so it is not held while the message is on screen.
	std::lock_guard<std::mutex> hold(g_shownLock);
	// Both halves have to match before a report counts as a repeat. An empty list falls straight
	// through to the insertion.
	for (const auto& shown : g_shown)
		if (shown.first == code && shown.second == result)
			return false;
	// The pair is recorded before the box opens, not after it closes. The same failure arriving
	// while the user is still reading is therefore already treated as a repeat.
	g_shown.emplace_back(code, result);
	return true;
}
}

// Looks up the bare sentence for a result. The returned pointer belongs to the static table and
// must not be freed; null means the table has no sentence, so a caller has to test it before using
// it as a string.
const char* GetDirect3DErrorSentence(HRESULT result)
{
	// A plain scan is enough here: the table has a couple of dozen entries, and ReportError gets
	// this far only for failures that were not shown before.
	for (const ResultSentence& sentence : g_resultSentences)
		if (sentence.result == result)
			return sentence.text;
	// Null rather than an empty text, so that a caller can tell an unlisted result from a listed
	// one.
	return nullptr;
}

// Appends to the text instead of replacing it, so the caller can put its own message in front. For
// an unlisted result the text stays as it was, and the report then shows the code text and driver
// hint without a cause.
void GetDirect3DErrorText(HRESULT result, L_String& text)
{
	const char* sentence = GetDirect3DErrorSentence(result);
	// The guard keeps a null pointer away from AppendNarrow. The append is the narrow form because
	// the table holds plain char strings, while the finished message goes to the presenter beside
	// a UTF-16 title.
	if (sentence != nullptr)
		text.AppendNarrow(sentence);
}

// Maps a numeric code to its text and accepts out-of-range values. With 197 texts, 196 is the last
// valid index; 197 or 5000 gives the unknown error text instead of reading past the table. The
// result points to a static literal, so it stays valid and is not to be freed.
const char* L_Rasterizer::GetErrorText(uint32_t code)
{
	// One comparison covers both ends of the range because the code is unsigned: a negative number
	// converted to uint32_t becomes very large and takes the fallback too.
	return g_errorTexts[code < RasterizerErrorCount ? code : UnknownErrorCode];
}

// Meant to be called right after a device call has failed. It shows a message and returns, without
// throwing or changing rasterizer state, so the caller decides how to go on; the draw helpers
// simply return. The text is built in order from the code's sentence, the device's reason, a blank
// line and the driver hint. For a failed DrawPrimitive in a triangle list with D3DERR_INVALIDCALL
// it begins "L_Rasterizer::DrawTriangleList -- DrawPrimitive() failed. The method call is
// invalid."
void L_Rasterizer::ReportError(L_RasterizerError code, HRESULT result)
{
	// Tested before any text is built, so a call that fails on each frame costs a short search and
	// no string work or message box.
	if (!FirstShowing(uint32_t(code), result))
		return;
	// The string starts from the code's text because the other parts can only be appended behind
	// it.
	L_String text(GetErrorText(uint32_t(code)));
	// Must come directly after the code text: the sentence continues the same line and brings its
	// own leading space.
	GetDirect3DErrorText(result, text);
	// Ends the first paragraph and leaves one empty line before the hint. It is added even when
	// the result had no sentence, so the layout stays the same.
	text.AppendNarrow("\n\n");
	text.AppendNarrow(DriverHint);
	// The string is a local, so its text is valid for this call but not after the function
	// returns. The lock taken in FirstShowing has already been released, so other threads can
	// still check and record their own failures while the message is shown.
	PresentMessage(text.GetText(), u"L_Rasterizer Error", MB_OK);
}

// Starts the reporting afresh: a pair that was suppressed until now is shown once more the next
// time it occurs. Calling it on each frame would defeat the suppression and bring back a box per
// frame.
void L_Rasterizer::ForgetShownErrors()
{
	// The same mutex as in FirstShowing, because clearing the vector while another thread walks it
	// would invalidate that thread's iterators.
	std::lock_guard<std::mutex> hold(g_shownLock);
	g_shown.clear();
}
