// The object and effect preview without its window: the zoom and tilt with their trackbars'
// ranges and positions, the background colour, what is shown (a unit, building or object
// model turning once every four seconds, or an effect in an effect system of its own) and the
// drawing of one picture of it into a render target. CPreviewWindow is a thin dialog over it
// that shows the picture as a bitmap.
// What is shown is read from the document's catalogue at every use, never kept: the placement
// item's model is made again by every type or variant choice and deleted by New and Close. The
// effect about to be placed runs in the preview's own effect system, which the catalogue's
// effect list makes it in from Attach until Release.
#pragma once

#include "L_Color.h"
#include "L_Matrix.h"
#include "OffscreenTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CWedDoc;
class L_EffectSystem;
class L_ModelInstance;

class PreviewWindowCore
{
public:
	// The object tool's kinds of item.
	enum Kind : int32_t
	{
		KindUnits = 0,
		KindBuildings = 1,
		KindObjects = 2,
		KindEffects = 3,
		KindDecals = 4
	};
	static constexpr int32_t NoItem = -1;
	static constexpr uint32_t TurnPeriodMs = 4000; // one whole turn of the model
	static constexpr int32_t TrackbarScale = 10; // trackbars show ten steps a unit
	static constexpr uint32_t HeightAttachmentPoint = 2; // the model's point the camera looks at

	// The clock the model turns and the effects run by; the tick count when none is given.
	using Clock = std::function<uint32_t()>;
	explicit PreviewWindowCore(Clock clock = Clock());
	~PreviewWindowCore();
	PreviewWindowCore(const PreviewWindowCore&) = delete;
	PreviewWindowCore& operator=(const PreviewWindowCore&) = delete;

	// The document whose tool mode and saved colours it follows: the tilt back to 0, the
	// effects' draw queue made again, and the effect list's preview made in GetEffectSystem
	// from now on.
	void Attach(CWedDoc& document);
	CWedDoc* GetDocument() const { return m_document; }

	// Zoom: the camera's distance; the trackbar shows the whole units times 10.
	void SetZoomRange(float minimum, float maximum);
	void SetZoom(float zoom);
	void OnZoomTrackbar(int32_t position); // zoom = position / 10
	float GetZoom() const { return m_zoom; }
	int32_t GetZoomPosition() const { return m_zoomPosition; }
	int32_t GetZoomMinimum() const { return m_zoomMinimum; }
	int32_t GetZoomMaximum() const { return m_zoomMaximum; }

	// Tilt: degrees about the x axis, the trackbar's middle being 0 and its ends +-maximum / 2.
	void SetTiltRange(int32_t maximum); // trackbar 0 .. maximum x 10
	void SetTilt(float tilt);
	void OnTiltTrackbar(int32_t position); // tilt = maximum / 2 - position / 10
	float GetTilt() const { return m_tilt; }
	int32_t GetTiltPosition() const { return m_tiltPosition; }
	int32_t GetTiltMaximum() const { return m_tiltMaximum; }

	// The clear colour. SetBackgroundColor is the object panel's; ChooseBackgroundColor the
	// swatch's, which in objects mode also keeps the colour as the document's background of
	// the current kind (objects or effects).
	void SetBackgroundColor(L_Color color) { m_background = color; }
	void ChooseBackgroundColor(L_Color color);
	L_Color GetBackgroundColor() const { return m_background; }

	// What is shown: the catalogue's current kind (-1 without a document or a choice), whether
	// a type is chosen and, for kinds 0 to 2, the placement item's model (null when it has
	// none). Effects run in GetEffectSystem.
	int32_t GetKind() const;
	bool HasItem() const;
	L_ModelInstance* GetModel() const;
	L_EffectSystem& GetEffectSystem() { return *m_effects; }

	// The model's world matrix at a tick: a turn about the vertical, whole every 4000 ms.
	static L_Matrix ModelMatrixAt(uint32_t tick);

	// One picture of the item at the clock's time, width x height, 0xFFRRGGBB rows from the
	// top; the renderer's target, view matrix and clear colour are as before. False when no
	// picture could be drawn.
	bool Render(uint32_t width, uint32_t height, std::vector<uint32_t>& pixels);
	// The target given back and the effect list's preview taken out of the effect system
	// (before the engine goes); the document is forgotten.
	void Release();

private:
	void DetachEffects();

	void DrawModel(L_ModelInstance& model, uint32_t now);
	void DrawEffects(uint32_t now);
	static L_Vector TiltedEye(float height, float zoom, float tilt);

	Clock m_clock;
	CWedDoc* m_document = nullptr;
	float m_zoom = 0.0f;
	int32_t m_zoomPosition = 0, m_zoomMinimum = 0, m_zoomMaximum = 0;
	float m_tilt = 0.0f;
	int32_t m_tiltMaximum = 0;
	int32_t m_tiltPosition = 0;
	L_Color m_background{0xFF000000u};
	std::unique_ptr<L_EffectSystem> m_effects;
	OffscreenTarget m_target;
};
