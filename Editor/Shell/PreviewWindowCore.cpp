/*
 * Keeps the preview's camera, trackbar and colour state and draws the document's current placement
 * item into an offscreen target as pixels. Attach borrows a document and points its catalogue at
 * the preview's own effect system; Release and the destructor undo this through DetachEffects.
 * Render reads the clock once and hands that time to DrawModel or DrawEffects, which both place
 * the camera with TiltedEye from the stored zoom and tilt. The document must outlive the
 * attachment, since detaching still reaches into its catalogue.
 */
#include "PreviewWindowCore.h"

#include "CWedDoc.h"
#include "EffectPools.h"
#include "L_EffectSystem.h"
#include "L_ModelDefinitionRecords.h"
#include "L_ModelInstance.h"
#include "L_Rasterizer.h"
#include "PlatformTime.h"

#include <algorithm>

namespace
{
constexpr float TurnPerMs = 0.00025f; // of a whole turn
constexpr float FullTurnDegrees = 360.0f;
constexpr float TrackbarStep = 0.1f;
}

PreviewWindowCore::PreviewWindowCore(Clock clock)
	: m_clock(clock ? std::move(clock) : Clock([]
											 { return ::GetTickCount(); })),
	  m_effects(std::make_unique<L_EffectSystem>())
{
}

PreviewWindowCore::~PreviewWindowCore()
{
	DetachEffects();
}

void PreviewWindowCore::Attach(CWedDoc& document)
{
	// Detaching first keeps a previously attached document from holding a pointer to this
	// preview's effect system after m_document has moved on.
	DetachEffects();
	m_document = &document;
	SetTilt(0.0f);
	ResetEffectPools();
	// The effect about to be placed plays here and nowhere else.
	document.GetCatalog().SetPreviewEffectSystem(m_effects.get());
}

void PreviewWindowCore::Release()
{
	m_target.Release();
	DetachEffects();
}

void PreviewWindowCore::DetachEffects()
{
	// Makes a repeated detach do nothing, as when Release is followed by the destructor.
	if (m_document == nullptr)
		return;
	CPlaceableCatalog& catalog = m_document->GetCatalog();
	// Another preview may have put its own effect system into the catalogue since Attach; that one
	// must stay, so the pointer is cleared just when it is still ours.
	if (catalog.GetEffects().GetPreviewEffectSystem() == m_effects.get())
		catalog.SetPreviewEffectSystem(nullptr);
	m_document = nullptr;
}

// Zoom and tilt.

void PreviewWindowCore::SetZoomRange(float minimum, float maximum)
{
	m_zoomMinimum = int32_t(minimum * float(TrackbarScale));
	m_zoomMaximum = int32_t(maximum * float(TrackbarScale));
	// std::clamp needs its low bound not above its high one, hence the inner max when the range
	// comes in reversed. The position alone is held in the range; m_zoom is left as it was.
	m_zoomPosition = std::clamp(m_zoomPosition, m_zoomMinimum, std::max(m_zoomMinimum, m_zoomMaximum));
}

void PreviewWindowCore::SetZoom(float zoom)
{
	m_zoom = zoom;
	// The fraction is dropped before scaling: a zoom of 12.7 puts the trackbar at 120 while m_zoom
	// keeps 12.7.
	m_zoomPosition = int32_t(zoom) * TrackbarScale;
}

void PreviewWindowCore::OnZoomTrackbar(int32_t position)
{
	m_zoomPosition = position;
	m_zoom = float(position) * TrackbarStep;
}

void PreviewWindowCore::SetTiltRange(int32_t maximum)
{
	m_tiltMaximum = maximum;
	m_tiltPosition = std::clamp(m_tiltPosition, 0, std::max(0, maximum * TrackbarScale));
}

void PreviewWindowCore::SetTilt(float tilt)
{
	m_tilt = tilt;
	// The middle of the range is tilt 0, found by whole units as the trackbar shows it; the
	// position follows the tilt from there.
	const int32_t middle = m_tiltMaximum / 2 * TrackbarScale;
	// The position runs against the tilt. With a maximum of 90 the middle is 450, so tilt 5 gives
	// 400, and OnTiltTrackbar(400) returns 45 - 40 = 5.
	m_tiltPosition = std::clamp(middle - int32_t(tilt * float(TrackbarScale)), 0, std::max(0, m_tiltMaximum * TrackbarScale));
}

void PreviewWindowCore::OnTiltTrackbar(int32_t position)
{
	m_tiltPosition = position;
	m_tilt = float(m_tiltMaximum) * 0.5f - float(position) * TrackbarStep;
}

// Colour and item.

void PreviewWindowCore::ChooseBackgroundColor(L_Color color)
{
	// The alpha is forced before either copy is made, so the preview and the saved setting both
	// get an opaque colour.
	color.SetAlpha(1.0f);
	m_background = color;
	if (m_document == nullptr || m_document->GetToolMode() != CWedDoc::ToolModeObjects)
		return;
	CEditorSettings& settings = m_document->GetSettings();
	const int32_t kind = GetKind();
	// Units, buildings and objects share one saved colour. Decals and a missing choice match
	// neither branch and change the preview alone.
	if (kind >= KindUnits && kind <= KindObjects)
		settings.previewObjectBackground = color;
	else if (kind == KindEffects)
		settings.previewEffectBackground = color;
}

int32_t PreviewWindowCore::GetKind() const
{
	return m_document != nullptr ? m_document->GetCatalog().currentKind : NoItem;
}

bool PreviewWindowCore::HasItem() const
{
	return m_document != nullptr && m_document->GetCatalog().currentTypeIndex != NoItem;
}

L_ModelInstance* PreviewWindowCore::GetModel() const
{
	const int32_t kind = GetKind();
	if (!HasItem() || kind < KindUnits || kind > KindObjects)
		return nullptr;
	const CWorldItem* item = m_document->GetCatalog().GetCurrentItem();
	return item != nullptr ? item->GetModelInstance() : nullptr;
}

// Drawing.

L_Matrix PreviewWindowCore::ModelMatrixAt(uint32_t tick)
{
	L_Matrix turn;
	// The remainder is taken on the integer tick, so the float stays small and precise however
	// long the clock has run. Tick 5000 leaves 1000, a quarter turn, or 90 degrees.
	turn.SetAxisRotationDegrees(0.0f, 0.0f, 1.0f, float(tick % TurnPeriodMs) * TurnPerMs * FullTurnDegrees);
	return turn;
}

L_Vector PreviewWindowCore::TiltedEye(float height, float zoom, float tilt)
{
	L_Matrix rotation;
	rotation.SetAxisRotationDegrees(1.0f, 0.0f, 0.0f, tilt);
	// Equal steps back and up put the untilted camera 45 degrees above the point at the given
	// height. The tilt then turns this position about the origin, not about that point.
	const L_Vector eye(0.0f, -zoom, height + zoom);
	return L_Vector(eye.x * rotation.m[0] + eye.y * rotation.m[4] + eye.z * rotation.m[8],
		eye.x * rotation.m[1] + eye.y * rotation.m[5] + eye.z * rotation.m[9],
		eye.x * rotation.m[2] + eye.y * rotation.m[6] + eye.z * rotation.m[10]);
}

bool PreviewWindowCore::Render(uint32_t width, uint32_t height, std::vector<uint32_t>& pixels)
{
	pixels.clear();
	if (m_document == nullptr || !L_Rasterizer::IsReady() || !m_target.Create(width, height))
		return false;
	L_Vector eye, target, up;
	// The view and clear colour belong to the shared renderer, so they are saved here and put back
	// after drawing, also when Begin fails.
	L_Rasterizer::GetViewMatrixParameters(eye, target, up);
	const L_Color clear = L_Rasterizer::SetClearColor(m_background);
	if (m_target.Begin())
	{
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
		L_Rasterizer::BeginScene();
		const uint32_t now = m_clock();
		if (L_ModelInstance* model = GetModel())
			DrawModel(*model, now);
		else if (GetKind() == KindEffects)
			DrawEffects(now);
		L_Rasterizer::EndScene();
		m_target.End();
	}
	L_Rasterizer::SetClearColor(clear);
	L_Rasterizer::SetViewMatrix(eye, target, up);
	return m_target.ReadPixels(pixels);
}

void PreviewWindowCore::DrawModel(L_ModelInstance& model, uint32_t now)
{
	L_Rasterizer::EnableZBuffer(true);
	L_Rasterizer::EnableZWrites(true);
	L_AttachmentPoint point;
	// Without the attachment point the camera looks at the origin's height.
	const float height = model.UpdateAttachmentPoint(HeightAttachmentPoint, 0, point, false, false) ? point.box.centre.z : 0.0f;
	L_Rasterizer::SetViewMatrix(TiltedEye(height, m_zoom, m_tilt), L_Vector(0.0f, 0.0f, height), L_Vector(0.0f, 0.0f, 1.0f));
	model.SetWorldMatrix(now, ModelMatrixAt(now), false);
	model.Render(nullptr);
	// The flush belongs inside the scene that Render has opened, after the model was submitted and
	// before EndScene.
	m_document->GetModelList().FlushDrawList();
}

void PreviewWindowCore::DrawEffects(uint32_t now)
{
	L_Rasterizer::SetViewMatrix(TiltedEye(0.0f, m_zoom, m_tilt), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	// Both calls return the former state, which is restored after the effects are drawn.
	const bool lighting = L_Rasterizer::EnableLighting(false);
	const bool depthWrites = L_Rasterizer::EnableZWrites(false);
	m_effects->Update(now);
	m_effects->SortDrawList();
	m_effects->Draw(now);
	L_Rasterizer::EnableLighting(lighting);
	L_Rasterizer::EnableZWrites(depthWrites);
}
