/*
 * Pins down the wording a user sees when a Direct3D call fails, from the raw code to the finished
 * message box. The first test compares a hand-written list of codes and texts with what the
 * rasterizer returns, including codes past the end of the list. The second checks the sentence
 * that a Direct3D result adds to a text. The last sends reports through the whole path and reads
 * the recorded boxes from the fixture: table text, then result sentence, then driver hint, with a
 * repeated report held back until the rasterizer is started again.
 */
#include "RasterizerFixture.h"

#include "L_String.h"

#include <cstring>

namespace
{
// Every code with its text, as the renderer must show it.
struct CodeText
{
	// Each row carries its own number, so the lookup is checked against this value and not against
	// the row's position. It is a plain integer rather than the enum because the same lookup is
	// also tried with numbers beyond the last code.
	uint32_t code;
	// Points to a string literal, which lives as long as the program, so nothing owns or frees it.
	// The text is compared character by character, so punctuation, spacing and the class prefix
	// all count as part of the expectation.
	const char* text;
};

// The rows run from 0 to 196 without a gap, which makes 197 rows. Code 40 is the general "Unknown
// error" text and sits in the middle, so the fallback is not the last row. Some texts occur twice,
// for example 114 and 115, 174 and 180, or 193 and 194; the codes are still separate and each
// needs its own row. A new code must get a row here with its literal text, written out
// independently of the renderer, or the comparison would prove nothing.
const CodeText g_expectedTexts[] = {
	{0, "L_Rasterizer::Init -- Could not create Direct3D object."},
	{1, "L_Rasterizer::Init -- Invalid frame buffer size."},
	{2, "L_Rasterizer::Init -- Could not get current display mode."},
	{3, "L_Rasterizer::CreateDevice -- Could not create device for Direct3D."},
	{4, "L_Rasterizer::GetBufferSurfaces -- Could not get frame buffer surface."},
	{5, "L_Rasterizer::GetBufferSurfaces -- Could not get back buffer surface."},
	{6, "L_Rasterizer::GetBufferSurfaces -- Could not get z buffer surface."},
	{7, "L_Rasterizer::ReleaseBufferSurfaces -- Could not release frame buffer surface."},
	{8, "L_Rasterizer::ReleaseBufferSurfaces -- Could not release back buffer surface."},
	{9, "L_Rasterizer::ReleaseBufferSurfaces -- Could not release z buffer surface."},
	{10, "L_Rasterizer::ReleaseDevice -- Could not release Direct3D device."},
	{11, "L_Rasterizer::Kill -- Could not release Direct3D."},
	{12, "L_Rasterizer::BeginScene -- BeginScene() failed."},
	{13, "L_Rasterizer::EndScene -- EndScene() failed."},
	{14, "L_Rasterizer::PresentScene -- Present() failed."},
	{15, "L_Rasterizer::ClearBuffers -- Clear() failed."},
	{16, "L_Rasterizer::RestoreRenderTarget -- Could not restore render target."},
	{17, "L_Rasterizer::RestoreZBuffer -- Could not set depth stencil buffer."},
	{18, "L_Rasterizer::SetZBuffer -- Could not set depth stencil buffer."},
	{19, "L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture) -- Could not get texture surface."},
	{20, "L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture) -- SetRenderTarget() failed."},
	{21, "L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture, L_CUBE_MAP_SIDE side) -- Could not get cube map surface."},
	{22, "L_Rasterizer::SetRenderTarget(HLTEXTURE renderTexture, L_CUBE_MAP_SIDE side) -- SetRenderTarget() failed."},
	{23, "L_Rasterizer::SetSwapChain -- SetRenderTarget() failed."},
	{24, "L_Rasterizer::SetUserClipPlane -- SetClipPlane() failed."},
	{25, "L_Rasterizer::EnableUserClipPlane -- SetRenderState() failed."},
	{26, "L_Rasterizer::ClearStreamSource -- SetStreamSource() failed."},
	{27, "L_Rasterizer::DrawPointList -- DrawPrimitive() failed."},
	{28, "L_Rasterizer::DrawLineList -- DrawPrimitive() failed."},
	{29, "L_Rasterizer::DrawLineList -- DrawIndexedPrimitive() failed."},
	{30, "L_Rasterizer::DrawLineStrip -- DrawPrimitive() failed."},
	{31, "L_Rasterizer::DrawLineStrip -- DrawIndexedPrimitive() failed."},
	{32, "L_Rasterizer::DrawTriangleList -- DrawPrimitive() failed."},
	{33, "L_Rasterizer::DrawTriangleList -- DrawIndexedPrimitive() failed."},
	{34, "L_Rasterizer::DrawTriangleStrip -- DrawPrimitive() failed."},
	{35, "L_Rasterizer::DrawTriangleStrip -- DrawIndexedPrimitive() failed."},
	{36, "L_Rasterizer::DrawTriangleFan -- DrawPrimitive() failed."},
	{37, "L_Rasterizer::DrawTriangleFan -- DrawIndexedPrimitive() failed."},
	{38, "L_Rasterizer::InitMatrices -- GetViewport() failed."},
	{39, "L_Rasterizer::SetWorldMatrix -- SetTransform() failed."},
	{40, "L_Rasterizer -- Unknown error."},
	{41, "L_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTSS_TCI_CAMERASPACEPOSITION failed."},
	{42, "L_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTTFF_PROJECTED failed."},
	{43, "L_Rasterizer::SetTransform -- SetTransform() failed."},
	{44, "L_Rasterizer::SetViewMatrix -- SetTransform() failed."},
	{45, "L_Rasterizer::SetViewMatrix with parameters -- SetTransform() failed."},
	{46, "L_Rasterizer::SetCubeMapViewMatrix -- SetTransform() failed."},
	{47, "L_Rasterizer::SetProjectionMatrix -- SetTransform() failed."},
	{48, "L_Rasterizer::SetProjectionMatrix with parameters -- SetTransform() failed."},
	{49, "L_Rasterizer::SetViewport -- SetViewport() failed."},
	{50, "L_Rasterizer::EnableZBuffer( true ) -- SetRenderState() failed."},
	{51, "L_Rasterizer::EnableZBuffer( false ) -- SetRenderState() failed."},
	{52, "L_Rasterizer::EnableZWrites -- SetRenderState() failed."},
	{53, "L_Rasterizer::SetZCompare -- SetRenderState() failed."},
	{54, "L_Rasterizer::SetZBias -- SetRenderState() failed."},
	{55, "L_Rasterizer::EnableAlphaBlend -- SetRenderState() failed."},
	{56, "L_Rasterizer::EnableAlphaTest -- SetRenderState() failed."},
	{57, "L_Rasterizer::SetAlphaCompare -- SetRenderState() failed."},
	{58, "L_Rasterizer::SetFillMode -- SetRenderState() failed."},
	{59, "L_Rasterizer::SetShadeMode -- SetRenderState() failed."},
	{60, "L_Rasterizer::SetCullMode -- SetRenderState() failed."},
	{61, "L_Rasterizer::EnableNormalizingNormals -- SetRenderState() failed."},
	{62, "L_Rasterizer::SetDiffuseSource -- SetRenderState() failed."},
	{63, "L_Rasterizer::SetSpecularSource -- SetRenderState() failed."},
	{64, "L_Rasterizer::SetAmbientSource -- SetRenderState() failed."},
	{65, "L_Rasterizer::SetEmissiveSource -- SetRenderState() failed."},
	{66, "L_Rasterizer::SetBlendModes -- Set source blend failed."},
	{67, "L_Rasterizer::SetBlendModes -- Set destination blend failed."},
	{68, "L_Rasterizer::EnableDithering -- SetRenderState() failed."},
	{69, "L_Rasterizer::EnableSpecular -- SetRenderState() failed."},
	{70, "L_Rasterizer::EnableLineAntialiasing -- SetRenderState() failed."},
	{71, "L_Rasterizer::EnableClipping -- SetRenderState() failed."},
	{72, "L_Rasterizer::EnableVertexColoring -- SetRenderState() failed."},
	{73, "L_Rasterizer::SetTextureFactor -- SetRenderState() failed."},
	{74, "L_Rasterizer::EnableAntialiasing -- SetRenderState() failed."},
	{75, "L_Rasterizer::EnableLighting -- SetRenderState() failed."},
	{76, "L_Rasterizer::EnableColorWrites -- SetRenderState() failed."},
	{77, "L_Rasterizer::SetAmbientLightColor -- SetRenderState() failed."},
	{78, "L_Rasterizer::EnableStencilBuffer -- SetRenderState() failed."},
	{79, "L_Rasterizer::SetStencilCompare -- SetRenderState() failed."},
	{80, "L_Rasterizer::SetStencilRef -- SetRenderState() failed."},
	{81, "L_Rasterizer::SetOnStencilFailMode -- SetRenderState() failed."},
	{82, "L_Rasterizer::SetOnStencilZFailMode -- SetRenderState() failed."},
	{83, "L_Rasterizer::SetOnStencilPassMode -- SetRenderState() failed."},
	{84, "L_Rasterizer::SetAlphaTestCompareValue -- SetRenderState() failed."},
	{85, "L_Rasterizer::SetTexturePan -- SetTransform() failed."},
	{86, "L_Rasterizer::SetTextureRotation -- SetTransform() failed."},
	{87, "L_Rasterizer::SetTextureTransform -- SetTransform() failed."},
	{88, "L_Rasterizer::SetEnvironmentMapTransform -- SetTransform() failed."},
	{89, "L_LightManager::EnableLight -- SetLight() failed."},
	{90, "L_LightManager::ActivateLight -- LightEnable() failed."},
	{91, "L_LightManager::DeactivateLight -- LightEnable() failed."},
	{92, "L_LightManager::DeactivateAllLights -- LightEnable() failed."},
	{93, "L_LightManager::UpdateLight -- SetLight() failed."},
	{94, "L_Material::SetAsCurrentMaterial -- SetMaterial() failed."},
	{95, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLOROP) failed."},
	{96, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAOP) failed."},
	{97, "L_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for 2D texture failed."},
	{98, "L_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for cube map failed."},
	{99, "L_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXCOORDINDEX) failed."},
	{100, "L_Material::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXTURETRANSFORMFLAGS) failed."},
	{101, "L_Material::SetAsCurrentMaterial -- SetTexture() for NULL texture failed."},
	{102, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG1) failed."},
	{103, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG2) failed."},
	{104, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG0) failed."},
	{105, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG1) failed."},
	{106, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG2) failed."},
	{107, "L_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_ALPHAARG0) failed."},
	{108, "L_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_RESULTARG) failed."},
	{109, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSU) failed."},
	{110, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSV) failed."},
	{111, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSW) failed."},
	{112, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BORDERCOLOR) failed."},
	{113, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAGFILTER) failed."},
	{114, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MINFILTER) failed."},
	{115, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MINFILTER) failed."},
	{116, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MIPMAPLODBIAS) failed."},
	{117, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXMIPLEVEL) failed."},
	{118, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXANISOTROPY) failed."},
	{119, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLSCALE) failed."},
	{120, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLOFFSET) failed."},
	{121, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT00) failed."},
	{122, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT01) failed."},
	{123, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT10) failed."},
	{124, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT11) failed."},
	{125, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_CONSTANT) failed."},
	{126, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_SRGBTEXTURE) failed."},
	{127, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_ELEMENTINDEX) failed."},
	{128, "L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_DMAPOFFSET) failed."},
	{129, "L_Material::SetAsCurrentMaterial -- SetRenderState(D3DRS_WRAP) failed."},
	{130, "L_Texture::Create -- Could not create texture."},
	{131, "L_Texture::CreateDynamic -- Could not create dynamic texture."},
	{132, "L_Texture::CreateDynamic -- Could not create second texture."},
	{133, "L_Texture::CreateCubeMap -- Could not create cube map."},
	{134, "L_Texture::CreateZBuffer -- Could not create z buffer texture."},
	{135, "L_Texture::ReleaseBuffer -- Could not release texture."},
	{136, "L_Texture::ReleaseBuffer -- Could not release dynamic texture."},
	{137, "L_Texture::ReleaseBuffer -- Could not release cube map."},
	{138, "L_Texture::ReleaseBuffer -- Could not release z buffer texture."},
	{139, "L_Texture::Lock -- Could not lock texture."},
	{140, "L_Texture::Unlock -- Could not unlock texture."},
	{141, "L_Texture::Lock -- Could not lock cube map."},
	{142, "L_Texture::Unlock -- Could not unlock cube map."},
	{143, "L_Texture::UpdateDynamic -- UpdateTexture() failed."},
	{144, "L_Texture::CopyFrameBuffer -- GetSurfaceLevel() failed."},
	{145, "L_Texture::CopyFrameBuffer -- CopyRects() failed."},
	{146, "L_Texture::Copy -- GetRenderTargetData() failed."},
	{147, "L_Texture::Copy -- UpdateSurface() failed."},
	{148, "L_Texture::CopyFiltered -- D3DXLoadSurfaceFromSurface() failed."},
	{149, "L_Texture::CopyFrameBuffer -- Could not release surface level."},
	{150, "L_VertexBuffer::Create -- Could not create vertex buffer."},
	{151, "L_VertexBuffer::ReleaseBuffer -- Could not release vertex buffer."},
	{152, "L_VertexBuffer::Unlock -- Could not unlock vertex buffer."},
	{153, "L_VertexBuffer::SetStreamSource -- SetStreamSource() failed."},
	{154, "L_VertexBuffer::SetFVFFlags -- SetVertexShader() failed."},
	{155, "L_VertexBuffer::SetFVFFlags -- SetFVF() failed."},
	{156, "L_VertexBuffer::Direct3DLock -- Could not lock vertex buffer."},
	{157, "L_IndexBuffer::Create -- Could not create index buffer."},
	{158, "L_IndexBuffer::ReleaseBuffer -- Could not release index buffer."},
	{159, "L_IndexBuffer::Unlock -- Could not unlock index buffer."},
	{160, "L_VertexDeclaration::Create -- Could not create vertex declaration."},
	{161, "L_VertexDeclaration::Kill -- Could not release vertex declaration."},
	{162, "L_Rasterizer::SetVertexDeclaration -- Could not set vertex declaration."},
	{163, "L_IndexBuffer::SetIndices -- SetIndices() failed."},
	{164, "L_IndexBuffer::Direct3DLock -- Could not lock index buffer."},
	{165, "L_SwapChain::Create -- Could not create additional swap chain."},
	{166, "L_SwapChain::Kill -- Could not release additional swap chain."},
	{167, "L_SwapChain::LockBackBuffer -- GetBackBuffer() failed."},
	{168, "L_SwapChain::UnlockBackBuffer -- Release() failed."},
	{169, "L_SwapChain::PresentScene -- Present() failed."},
	{170, "L_PixelShaderManager::Kill -- Could not delete pixel shader."},
	{171, "L_PixelShaderManager::ClearPixelShader -- Could not clear pixel shader."},
	{172, "L_PixelShaderManager::SetD3DPixelShader -- SetPixelShader() failed."},
	{173, "L_PixelShaderManager::LoadPixelShader -- CreatePixelShader() failed."},
	{174, "L_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed."},
	{175, "L_VertexShaderManager::SetConstant(color) -- SetVertexShaderConstant() failed."},
	{176, "L_VertexShaderManager::SetConstant(colorFloat) -- SetVertexShaderConstant() failed."},
	{177, "L_VertexShaderManager::ClearVertexShader -- Could not clear vertex shader."},
	{178, "L_VertexShaderManager::SetD3DVertexShader -- SetVertexDeclaration() failed."},
	{179, "L_VertexShaderManager::SetD3DVertexShader -- SetVertexShader() failed."},
	{180, "L_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed."},
	{181, "L_VertexShaderManager::SetConstant(color) -- SetVertexShaderConstant() failed."},
	{182, "L_VertexShaderManager::SetConstant(colorFloat) -- SetVertexShaderConstant() failed."},
	{183, "L_VertexShaderManager::LoadVertexShader -- CreateVertexDeclaration() failed."},
	{184, "L_VertexShaderManager::LoadVertexShader -- CreateVertexShader() failed."},
	{185, "L_Rasterizer::InitDisplayModes -- EnumAdapterModes() failed."},
	{186, "L_Rasterizer::InitDisplayModes -- No supported display modes found."},
	{187, "L_Rasterizer::InitDisplayModes -- GetAdapterIdentifier() failed."},
	{188, "L_Rasterizer::InitDevice -- GetDeviceCaps() failed."},
	{189, "L_Rasterizer::CreateDevice -- Reset() failed."},
	{190, "L_Rasterizer::EnableFog -- SetRenderState() failed."},
	{191, "L_Rasterizer::EnableRangeFog -- SetRenderState() failed."},
	{192, "L_Rasterizer::SetFogColor -- SetRenderState() failed."},
	{193, "L_Rasterizer::SetFogMode -- SetRenderState() failed."},
	{194, "L_Rasterizer::SetFogMode -- SetRenderState() failed."},
	{195, "L_Rasterizer::SetFogDistances -- SetRenderState() failed."},
	{196, "L_Rasterizer::SetFogDistances -- SetRenderState() failed."}};

// Ends each expected message in the report test. The two leading line breaks leave a blank line
// between the error text and the advice. It is a std::u16string object and not a bare literal
// because the expected messages are built with +, which cannot join two literals.
const std::u16string Hint = u"\n\nPlease make sure you have the most recent drivers installed for your video card.\n";
}

// Checks the table in two steps: its size first, then the text of each row through GetErrorText,
// the call that turns a number into its message. Numbers outside the table must give a usable text
// too, so the values just past the end and at the top of the range are tried last.
TEST(RasterizerErrorTable, EveryCodeHasItsExactText)
{
	// Stops the test if the number of rows differs from the renderer's own count, so a code added
	// on one side only is noticed here. With codes 0 to 196 listed, the count has to be 197, and
	// this also makes 197 the first number without a row, which the check after the loop relies
	// on.
	ASSERT_EQ(std::size(g_expectedTexts), size_t(RasterizerErrorCount));
	// EXPECT_STREQ compares the characters, not the pointers, and lets the loop go on after a
	// mismatch, so one run lists all wrong rows. The code is added to the failure output because
	// the text alone cannot identify a row where two codes share it.
	for (const CodeText& entry : g_expectedTexts)
		EXPECT_STREQ(L_Rasterizer::GetErrorText(entry.code), entry.text) << entry.code;
	// Above the table: the text of code 40.
	EXPECT_STREQ(L_Rasterizer::GetErrorText(197), "L_Rasterizer -- Unknown error.");
	// The largest 32-bit value. Read as a signed number it would be -1 and would slip past a check
	// that only tests the upper bound, so it covers a different mistake than 197 does.
	EXPECT_STREQ(L_Rasterizer::GetErrorText(0xFFFFFFFF), "L_Rasterizer -- Unknown error.");
}

// GetDirect3DErrorText works on the string passed in and adds to its end. The test gives it a
// string with known content and expects that content to stay in front, followed by the sentence
// for the result or by nothing.
TEST(RasterizerErrorTable, ResultSentencesAreAppendedOnlyForKnownResults)
{
	// Pairs a result with the exact characters that must be added for it.
	struct Case
	{
		// HRESULT is a signed 32-bit type in which failures have the top bit set, so failing
		// values are negative when printed: E_FAIL, 0x80004005, appears as -2147467259 in the test
		// output.
		HRESULT result;
		// Begins with a space, since the sentence is joined directly to the text before it. An
		// empty string means that the text must come back unchanged.
		const char* sentence;
	};
	// The rows cover results with a sentence and results without one. 380 is 0x17C, so the
	// combined value is 0x8876017C; it is too large for a signed 32-bit number, and the explicit
	// cast is needed because a brace initializer rejects a narrowing conversion. The last three
	// rows show that neither success nor failure decides the matter: S_FALSE is a success code
	// other than D3D_OK, E_NOTIMPL is a failure, and both leave the text alone. The trailing space
	// in the texture format sentence is part of the expected text.
	const Case cases[] = {
		{E_FAIL, " An undetermined error occurred inside the Direct3D subsystem."},
		{E_OUTOFMEMORY, " Direct3D could not allocate sufficient memory to complete the call."},
		{D3DERR_WRONGTEXTUREFORMAT, " The pixel format of the texture surface is not valid. "},
		{D3DERR_DEVICELOST, " The device is lost and cannot be restored at the current time, so rendering is not possible."},
		{D3DERR_INVALIDCALL, " The method call is invalid."},
		{HRESULT(0x88760000u | 380), " Direct3D does not have enough display memory to perform the operation."},
		{D3D_OK, ""},
		{S_FALSE, ""},
		{E_NOTIMPL, ""}};
	// Cases are independent of each other, and a failed one does not stop those after it.
	for (const Case& c : cases)
	{
		// A fresh string for each case, because the sentences would otherwise pile up from one
		// pass to the next. The "x" tells appending apart from overwriting: for E_NOTIMPL the
		// result must be exactly "x", not an empty string.
		L_String text("x");
		GetDirect3DErrorText(c.result, text);
		// The temporary std::string lives until the end of the full expression, so the pointer
		// from c_str() stays valid during the comparison.
		EXPECT_STREQ(text.GetNarrow(), (std::string("x") + c.sentence).c_str()) << c.result;
	}
}

// Makes six reports and expects five boxes, since only the second call repeats an earlier one
// exactly. The recorded boxes are then compared one by one, and a restart followed by the first
// report again shows that the memory of reported failures lasts only until the next start.
TEST_F(RasterizerTest, ReportShowsTableTextSentenceAndHintOnceUnderTheRasterizerCaption)
{
	// Sets the baseline: the text of code 12, the sentence for an invalid call and the hint,
	// joined into one message.
	L_Rasterizer::ReportError(L_RasterizerError::BeginScene_BeginScene, D3DERR_INVALIDCALL);
	// Must not add a box. A failure inside the frame loop would otherwise open a new dialog on
	// every frame.
	L_Rasterizer::ReportError(L_RasterizerError::BeginScene_BeginScene, D3DERR_INVALIDCALL); // the same failure on the next frame
	// Same code but a different result, so it must be shown. This proves that repeats are not
	// recognized by the error code alone.
	L_Rasterizer::ReportError(L_RasterizerError::BeginScene_BeginScene, E_FAIL);
	// A number past the table still produces a report: it takes the text of code 40, and the
	// sentence for the result is added as usual.
	L_Rasterizer::ReportError(L_RasterizerError(197), E_FAIL);
	// For failures that have no failing Direct3D result behind them. D3D_OK adds no sentence, so
	// the hint follows directly after the table text.
	L_Rasterizer::ReportError(L_RasterizerError::InitDisplayModes_NoSupportedDisplayModesFound, D3D_OK);
	// The expected text stands in the table under both 114 and 115, so the box alone does not tell
	// which of the two codes was reported.
	L_Rasterizer::ReportError(L_RasterizerError::MaterialSetAsCurrentMaterial_MINFILTERAgain, D3D_OK);
	// Listed in the order of the calls, with no entry for the repeated one. The comparison below
	// goes by index, so a new report above needs its message at the matching place here.
	const std::vector<std::u16string> expected = {
		u"L_Rasterizer::BeginScene -- BeginScene() failed. The method call is invalid." + Hint,
		u"L_Rasterizer::BeginScene -- BeginScene() failed. An undetermined error occurred inside the Direct3D subsystem." + Hint,
		u"L_Rasterizer -- Unknown error. An undetermined error occurred inside the Direct3D subsystem." + Hint,
		u"L_Rasterizer::InitDisplayModes -- No supported display modes found." + Hint,
		u"L_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MINFILTER) failed." + Hint,
	};
	// Has to be an ASSERT: with fewer boxes than expected, the loop would read past the end of the
	// recorded messages. It also shows that starting the fixture left no boxes of its own.
	ASSERT_EQ(PresentedMessages().size(), expected.size());
	// Checks content and order together, as box i must match the i-th expected message.
	for (size_t i = 0; i < expected.size(); ++i)
	{
		EXPECT_EQ(PresentedMessages()[i].text, expected[i]) << i;
		// The caption stays the same for all reports, even for the last one, whose text begins
		// with L_Material.
		EXPECT_EQ(PresentedMessages()[i].caption, u"L_Rasterizer Error");
		// MB_OK is zero in the Windows headers, so the box must carry no icon or extra button
		// flags. The cast gives both sides of the comparison an unsigned type.
		EXPECT_EQ(PresentedMessages()[i].style, uint32_t(MB_OK));
	}

	// A new start shows a report again.
	ASSERT_TRUE(Start());
	// Exactly the first report again. Without the restart it would be held back just as the second
	// call was.
	L_Rasterizer::ReportError(L_RasterizerError::BeginScene_BeginScene, D3DERR_INVALIDCALL);
	// Five earlier boxes plus this one make six. The list is therefore expected to survive the
	// restart, and the restart itself must not show a box.
	EXPECT_EQ(PresentedMessages().size(), expected.size() + 1);
}
