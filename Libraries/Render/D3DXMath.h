// The view and projection matrices the rasterizer and the sky build, with the conventions of
// the Direct3D helper library: right-handed, row vectors, depth mapped to 0..1. Each writes
// all sixteen elements of out and returns it; vectors are read in x, y and z.
#pragma once

#include "L_Matrix.h"

L_Matrix* D3DXMatrixLookAtRH(L_Matrix* out, const L_Vector& eye, const L_Vector& at, const L_Vector& up);
// fovY is the vertical field of view in radians; aspect is width / height.
L_Matrix* D3DXMatrixPerspectiveFovRH(L_Matrix* out, float fovY, float aspect, float zNear, float zFar);
L_Matrix* D3DXMatrixOrthoRH(L_Matrix* out, float width, float height, float zNear, float zFar);
L_Matrix* D3DXMatrixOrthoOffCenterRH(L_Matrix* out, float left, float right, float bottom, float top, float zNear, float zFar);
