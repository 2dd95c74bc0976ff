// The view frustum: six planes whose normals point out of the volume (a point is outside a
// plane when its signed distance is positive), the five rays from the eye through the near
// rectangle's corners and centre, the eight corners, and the view basis. The camera builds it
// from the view matrix; the selection code builds one for a screen rectangle.
#pragma once

#include "L_Matrix.h"
#include "L_Plane.h"

struct L_ScreenRect
{
	int left = 0, top = 0, right = 0, bottom = 0;
};

class L_Frustum
{
public:
	enum
	{
		Left,
		Right,
		Near,
		Far,
		Top,
		Bottom,
		PlaneCount
	};

	L_Frustum() = default;

	// From a view matrix (columns right, up and -forward), the eye, the near and far distances
	// and the near rectangle's half extents.
	void Build(const L_Matrix& view, const L_Vector& eye, float nearDistance, float farDistance, float halfWidth,
		float halfHeight);
	// The part of that frustum behind a screen rectangle of a width by height view.
	void BuildClipVolume(const L_ScreenRect& rectangle, int width, int height, const L_Matrix& view,
		const L_Vector& eye, float nearDistance, float farDistance, float halfWidth, float halfHeight);

	static bool IsSphereVisible(const L_Vector& centre, const L_Plane* planes, float radius);
	// As IsSphereVisible; inside is set when the sphere lies wholly within every plane.
	static bool ClassifySphere(const L_Vector& centre, const L_Frustum& frustum, bool& inside, float radius);
	// The same over the planes named by number, in that order (lakes test only the four sides).
	static bool ClassifySphere(const L_Vector& centre, const L_Frustum& frustum, const int* planeNumbers, int count,
		bool& inside, float radius);

	L_Plane planes[PlaneCount];
	L_Vector rays[5]; // corners (left bottom, left top, right top, right bottom), then centre
	L_Vector corners[8]; // per corner ray: near point, far point
	L_Vector centre{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector eye{0.0f, 0.0f, 0.0f, 1.0f};
	float nearDistance = 0.0f, farDistance = 0.0f;
	float halfWidth = 0.0f, halfHeight = 0.0f;
	L_Vector right{0.0f, 0.0f, 0.0f, 1.0f}, forward{0.0f, 0.0f, 0.0f, 1.0f}, up{0.0f, 0.0f, 0.0f, 1.0f};

private:
	void BuildFromFactors(const float factors[5][2], const L_Vector& rightAxis, const L_Vector& upAxis,
		const L_Vector& forwardAxis, const L_Vector& eyePoint, float nearValue, float farValue, float w, float h);
};
