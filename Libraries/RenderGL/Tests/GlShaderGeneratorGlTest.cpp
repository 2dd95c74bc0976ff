// Every program the generator writes compiles and links: each stage operation for colour and
// alpha, each argument modifier, coordinate generation and transforms, every light type and
// fog mode, on both kinds of vertices; and every shader slot's program with the other side.
#include "FixedFunctionStates.h"
#include "GlShaderPrograms.h"
#include "GlTestSupport.h"

namespace
{

// Lit vertices with both colours and two coordinate sets (two and three components).
struct States : FixedFunctionStates
{
	// The third component on set 1 lets a stage that reads that set sample a cube map, while set 0
	// stays two-dimensional.
	States()
	{
		render[D3DRS_SPECULARENABLE] = 1;
		inputs.layout.diffuse = true;
		inputs.layout.specular = true;
		inputs.layout.texCoordCount = 2;
		inputs.layout.texCoordSize[1] = 3;
	}
};

} // namespace

class GlShaderGeneratorTest : public testing::Test
{
protected:
	// A fatal failure here makes gtest skip the test body, so no program is built without a
	// context.
	void SetUp() override { ASSERT_TRUE(SharedContext().Create()) << SharedContext().Error(); }
	// Runs before the fixture and its cache are destroyed, with the shared context that SetUp
	// created.
	void TearDown() override { m_cache.Clear(); }

	// Find returns 0 when no program could be built, and LastError is then streamed into the
	// message. The check is not fatal, so the callers' loops go on and one run reports each
	// failing combination by its label.
	void ExpectBuilds(const States& states, const std::string& what)
	{
		EXPECT_NE(m_cache.Find(MakeFixedFunctionKey(states.inputs)), 0u) << what << ": " << m_cache.LastError();
	}

	GlShaderCache m_cache;
};

TEST_F(GlShaderGeneratorTest, EveryStageOperationAndArgumentBuilds)
{
	// Starts at 2, because D3DTOP_DISABLE (1) would end the stages, and runs through the
	// consecutive values up to D3DTOP_LERP (26).
	for (uint32_t op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op)
	{
		States states;
		states.stages[0][D3DTSS_COLOROP] = op;
		states.stages[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
		states.stages[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE;
		// Argument 0 counts only for the three-argument operations, D3DTOP_MULTIPLYADD and
		// D3DTOP_LERP, at the end of the loop.
		states.stages[0][D3DTSS_COLORARG0] = D3DTA_TFACTOR;
		states.stages[0][D3DTSS_ALPHAOP] = op;
		states.stages[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE | D3DTA_COMPLEMENT;
		states.stages[0][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
		states.stages[0][D3DTSS_ALPHAARG0] = D3DTA_SPECULAR;
		// Stage 1 reads TEMP either way: operation 2 writes it first, while operation 3 writes
		// CURRENT and leaves stage 1 a TEMP that stage 0 never set.
		states.stages[0][D3DTSS_RESULTARG] = op % 2 == 0 ? D3DTA_TEMP : D3DTA_CURRENT;
		states.stages[1][D3DTSS_COLOROP] = D3DTOP_MODULATE;
		states.stages[1][D3DTSS_COLORARG1] = D3DTA_TEMP;
		states.stages[1][D3DTSS_COLORARG2] = D3DTA_CONSTANT;
		// Set 1 is the one with three components, which the cube texture of this stage needs.
		states.stages[1][D3DTSS_TEXCOORDINDEX] = 1;
		states.inputs.textures[0] = GlTextureKind::Flat;
		states.inputs.textures[1] = GlTextureKind::Cube;
		ExpectBuilds(states, "operation " + std::to_string(op));
	}
}

TEST_F(GlShaderGeneratorTest, CoordinatesLightsFogAndAlphaTestBuild)
{
	const uint32_t generations[] = {0, D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
		D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_SPHEREMAP, 5 /* a set the vertices lack */};
	const uint32_t transforms[] = {D3DTTFF_DISABLE, D3DTTFF_COUNT2, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, D3DTTFF_COUNT4};
	// Counts 6 x 4 x 2 = 48 combinations, 0 to 47; the remainders and bits taken from it below
	// vary the other states without more nested loops.
	int variant = 0;
	for (uint32_t generation : generations)
		for (uint32_t transform : transforms)
			for (bool transformed : {false, true})
			{
				States states;
				states.stages[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
				states.stages[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
				states.stages[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
				states.stages[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
				states.stages[0][D3DTSS_TEXCOORDINDEX] = generation;
				states.stages[0][D3DTSS_TEXTURETRANSFORMFLAGS] = transform;
				states.inputs.textures[0] = variant % 3 == 0 ? GlTextureKind::Cube : GlTextureKind::Flat;
				states.inputs.layout.transformed = transformed;
				// Direct3D's pre-transformed vertices carry no normal.
				states.inputs.layout.normal = !transformed;
				for (uint32_t light = 0; light < GlMaxLights; ++light)
				{
					// At least light 0 is on. Variant 10 gives 10 % 9 = 1, so lights 0 and 1 are
					// on, with types 1 + 10 % 3 = 2 (spot) and 1 + 11 % 3 = 3 (directional).
					states.inputs.lightEnabled[light] = light <= uint32_t(variant % 9);
					states.inputs.lightTypes[light] = D3DLIGHTTYPE(1 + (light + variant) % 3);
				}
				states.render[D3DRS_LOCALVIEWER] = variant & 1;
				states.render[D3DRS_NORMALIZENORMALS] = (variant >> 1) & 1;
				states.render[D3DRS_FOGENABLE] = 1;
				// Table and vertex modes step at different rates: variant 2 has vertex fog alone
				// (0 and 1), variant 6 has both (1 and 3).
				states.render[D3DRS_FOGTABLEMODE] = (variant / 4) % 4;
				states.render[D3DRS_FOGVERTEXMODE] = (variant / 2) % 4;
				states.render[D3DRS_RANGEFOGENABLE] = (variant >> 2) & 1;
				states.render[D3DRS_ALPHATESTENABLE] = 1;
				// D3DCMP_NEVER is 1, so the remainders 0 to 7 reach all eight comparisons up to
				// D3DCMP_ALWAYS.
				states.render[D3DRS_ALPHAFUNC] = D3DCMP_NEVER + variant % 8;
				states.render[D3DRS_SHADEMODE] = variant % 2 == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
				ExpectBuilds(states, "variant " + std::to_string(variant));
				++variant;
			}
	// Leaves room for a few of the 48 variants to share a program, but fails if keys stopped
	// telling many of them apart.
	EXPECT_GT(m_cache.ProgramCount(), 40u);
}

TEST_F(GlShaderGeneratorTest, EverySlotsProgramBuildsWithEitherSideAndEveryEnding)
{
	// Each program with the generated other side, and each vertex program with the pixel
	// program it goes with (the test program's is 2).
	std::vector<std::pair<uint32_t, uint32_t>> pairs;
	// Slot 0 stands for the generated side. Slot 1 adds (1, 0), (0, 1) and (1, 2); slot 3 adds (3,
	// 0), (0, 3) and (3, 3).
	for (uint32_t slot = 1; slot < L_ShaderPrograms::SlotCount; ++slot)
		pairs.insert(pairs.end(), {{slot, 0}, {0, slot}, {slot, slot == 1 ? 2 : slot}});
	int variant = 0;
	for (const auto& [vertexProgram, pixelProgram] : pairs)
	{
		// Flat or smooth, fog by table, by vertex or none, an alpha test, some samplers
		// without a texture, and from none to all of the pixel lights.
		States states;
		states.stages[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
		states.stages[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
		// Bump mapping shifts the coordinates of the following stage, so stage 2 is kept active
		// after it.
		states.stages[1][D3DTSS_COLOROP] = D3DTOP_BUMPENVMAP;
		states.stages[1][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
		states.stages[2][D3DTSS_COLOROP] = D3DTOP_BLENDFACTORALPHA;
		states.stages[2][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
		states.stages[2][D3DTSS_COLORARG2] = D3DTA_CURRENT;
		// The vertices have only sets 0 and 1, so this stage asks for one they lack.
		states.stages[2][D3DTSS_TEXCOORDINDEX] = 2;
		for (uint32_t stage = 0; stage < 4; ++stage)
			states.inputs.textures[stage] = (variant + stage) % 3 == 0 ? GlTextureKind::None : GlTextureKind::Flat;
		for (uint32_t light = 0; light < uint32_t(variant % 6); ++light)
		{
			states.inputs.lightEnabled[light] = true;
			states.inputs.lightTypes[light] = D3DLIGHTTYPE(1 + (light + variant) % 3);
		}
		states.render[D3DRS_SHADEMODE] = variant % 2 == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
		// The remainder by 4 picks the fog: 0 enabled without a mode, 1 by table, 2 by vertex, 3
		// off. Pairs come in threes, so over four slots each kind of pair meets all four.
		states.render[D3DRS_FOGENABLE] = variant % 4 != 3;
		states.render[D3DRS_FOGTABLEMODE] = variant % 4 == 1 ? D3DFOG_EXP : D3DFOG_NONE;
		states.render[D3DRS_FOGVERTEXMODE] = variant % 4 == 2 ? D3DFOG_LINEAR : D3DFOG_NONE;
		states.render[D3DRS_ALPHATESTENABLE] = 1;
		states.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
		states.inputs.vertexProgram = vertexProgram;
		states.inputs.pixelProgram = pixelProgram;
		// The key inputs hold the light count apart from the program number, so both must be set
		// from the same pixel program.
		states.inputs.pixelLights = GlShaderPrograms::PixelLights(pixelProgram);
		ExpectBuilds(states, "vertex " + std::to_string(vertexProgram) + ", pixel " + std::to_string(pixelProgram));
		++variant;
	}
}
