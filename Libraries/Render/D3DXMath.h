// The view and projection matrices the rasterizer and the sky build, with the conventions of
// the Direct3D helper library: right-handed, row vectors, depth mapped to 0..1. Each writes
// all sixteen elements of out and returns it.
#pragma once

#include "RenderTypes.h"

D3DMATRIX* D3DXMatrixLookAtRH(D3DMATRIX* out, const D3DVECTOR& eye, const D3DVECTOR& at, const D3DVECTOR& up);
// fovY is the vertical field of view in radians; aspect is width / height.
D3DMATRIX* D3DXMatrixPerspectiveFovRH(D3DMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DMATRIX* D3DXMatrixOrthoRH(D3DMATRIX* out, float width, float height, float zNear, float zFar);
D3DMATRIX* D3DXMatrixOrthoOffCenterRH(D3DMATRIX* out, float left, float right, float bottom, float top, float zNear, float zFar);
