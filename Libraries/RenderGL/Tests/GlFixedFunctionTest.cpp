// The fixed-function key: which states make a different program and which do not.
#include "FixedFunctionStates.h"

#include <gtest/gtest.h>

using States = FixedFunctionStates;

// Each case applies one change to a fresh set of states and expects a key unlike the reference.
// The two checks up front show that equal states give equal keys and hashes, so a difference found
// later comes from the change itself.
TEST(GlFixedFunctionKey, StatesThatShapeTheProgramChangeTheKey)
{
	const States base;
	const GlFixedFunctionKey reference = base.Key();
	EXPECT_TRUE(reference == States().Key());
	EXPECT_EQ(reference.Hash(), States().Key().Hash());

	struct Case
	{
		const char* name;
		// A plain function pointer is enough because the lambdas capture nothing; one with a
		// capture would not convert.
		void (*change)(States&);
	};
	// The alpha test case also sets the compare function, since the next test shows that enabling
	// the test alone leaves the key as it was.
	const Case cases[] = {
		{"lighting off", [](States& s)
			{ s.render[D3DRS_LIGHTING] = 0; }},
		{"flat shading", [](States& s)
			{ s.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT; }},
		{"alpha test", [](States& s)
			{ s.render[D3DRS_ALPHATESTENABLE] = 1; s.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER; }},
		{"fog", [](States& s)
			{ s.render[D3DRS_FOGENABLE] = 1; }},
		{"a light", [](States& s)
			{ s.inputs.lightEnabled[0] = true; s.inputs.lightTypes[0] = D3DLIGHT_POINT; }},
		{"diffuse from the material", [](States& s)
			{ s.render[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL; }},
		{"colour operation", [](States& s)
			{ s.stages[0][D3DTSS_COLOROP] = D3DTOP_MODULATE2X; }},
		{"argument modifier", [](States& s)
			{ s.stages[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE | D3DTA_COMPLEMENT; }},
		{"second stage", [](States& s)
			{ s.stages[1][D3DTSS_COLOROP] = D3DTOP_ADD; }},
		{"texture bound", [](States& s)
			{ s.inputs.textures[0] = GlTextureKind::Flat; }},
		{"cube texture bound", [](States& s)
			{ s.inputs.textures[0] = GlTextureKind::Cube; }},
		{"coordinate generation", [](States& s)
			{ s.stages[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEPOSITION; }},
		{"texture transform", [](States& s)
			{ s.stages[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT2; }},
		{"vertex colour", [](States& s)
			{ s.inputs.layout.diffuse = true; }},
		{"screen-space vertices", [](States& s)
			{ s.inputs.layout.transformed = true; }},
		{"three-component coordinates", [](States& s)
			{ s.inputs.layout.texCoordSize[0] = 3; }}};
	for (const Case& c : cases)
	{
		// Built anew for each case so that changes do not pile up.
		States changed;
		c.change(changed);
		EXPECT_FALSE(changed.Key() == reference) << c.name;
	}
}

// The opposite direction: a state that has no effect on the program must not split the key, or the
// same program would be held under several keys.
TEST(GlFixedFunctionKey, StatesThatCannotMatterLeaveTheKey)
{
	const GlFixedFunctionKey reference = States().Key();
	struct Case
	{
		const char* name;
		void (*change)(States&);
	};
	// Stage 2 stays out because stage 1 is still disabled here; the test above changes the key by
	// giving stage 1 an operation.
	const Case cases[] = {
		// Stages after the first disabled one never run.
		{"stage after a disabled one", [](States& s)
			{ s.stages[2][D3DTSS_COLOROP] = D3DTOP_ADD; }},
		{"alpha test that always passes", [](States& s)
			{ s.render[D3DRS_ALPHATESTENABLE] = 1; }},
		// Values that live in the constants, not the program.
		{"texture factor", [](States& s)
			{ s.render[D3DRS_TEXTUREFACTOR] = 0x12345678; }},
		{"alpha reference", [](States& s)
			{ s.render[D3DRS_ALPHAREF] = 25; }},
		{"blending", [](States& s)
			{ s.render[D3DRS_ALPHABLENDENABLE] = 1; }}};
	for (const Case& c : cases)
	{
		States changed;
		c.change(changed);
		EXPECT_TRUE(changed.Key() == reference) << c.name;
	}

	// Lights do not matter while lighting is off.
	States unlit;
	unlit.render[D3DRS_LIGHTING] = 0;
	// Copied after lighting is switched off, so the two differ only in the light. They are
	// compared with each other and not with the reference, because lighting off changes the key by
	// itself.
	States unlitWithLight = unlit;
	unlitWithLight.inputs.lightEnabled[0] = true;
	unlitWithLight.inputs.lightTypes[0] = D3DLIGHT_SPOT;
	EXPECT_TRUE(unlitWithLight.Key() == unlit.Key());
}
