// The decal's byte form: one walk over the fields in file order serves Save and Load, so the
// two directions cannot drift apart. Version 1 lacks the no-height-test byte, version 2 the
// specular blend byte.
#include "L_Decal.h"

#include "L_EffectFileReader.h"
#include "L_File.h"
#include "L_TerrainExtent.h"

namespace
{
// Values are written as their raw bytes, so a change of size or layout would change the file form.
static_assert(sizeof(L_Vector) == 16 && sizeof(L_Box) == 32 && sizeof(L_Color) == 4, "the byte form stores these as they are");

// The writing direction of the walk.
class DecalFileWriter
{
public:
	explicit DecalFileWriter(L_File& file) : m_file(file) {}
	template <typename Value>
	bool Field(const char*, const Value& value)
	{
		// The name goes unused; it is there so that Transfer can call writer and reader alike.
		return m_file.Write(&value, sizeof value, 1);
	}

private:
	L_File& m_file;
};

// One message shared by all decals: each Load clears it first, so it is null after a success and
// otherwise tells of the latest failure.
const char* g_loadError = nullptr;

// The window fields the mesh indexes the terrain with: a loaded decal whose window is not
// recomputed draws from them, so they must describe cells a terrain can have.
bool IsCellStart(int32_t first)
{
	// -1 is the reset value, so a decal saved before its window was ever computed still loads.
	return first >= -1 && first <= int32_t(TerrainMaxCellsPerSide);
}

bool IsCellSpan(int32_t first, int32_t count)
{
	// Start and count are each limited before they are added, so the sum cannot overflow on any
	// file content.
	return IsCellStart(first) && count >= 0 && count <= int32_t(TerrainMaxCellsPerSide) && first + count <= int32_t(TerrainMaxCellsPerSide);
}

// Cells cut off a window: the window grows to a square, so up to a few times the limit.
bool IsCellOffset(int32_t value)
{
	// The limit is 4 x 2^24 = 67108864, well inside 32 bits.
	return value >= 0 && value <= 4 * L_Decal::CellLimit;
}
}

// The order of the calls is the file format: moving, adding or resizing a field needs a new
// version. The first failing field stops the walk, leaving the earlier ones already transferred.
// With the version number, version 3 comes to 284 bytes, version 2 to 283 and version 1 to 282.
template <typename Io>
bool L_Decal::Transfer(Io& io, uint32_t version)
{
	if (!(io.Field("scale", scale) && io.Field("previousScale", previousScale) && io.Field("position", position) &&
			io.Field("previousPosition", previousPosition) && io.Field("angle", angle) && io.Field("previousAngle", previousAngle)))
		return false;
	if (!(io.Field("currentAlpha", currentAlpha) && io.Field("targetAlpha", targetAlpha) &&
			io.Field("currentWidth", currentWidth) && io.Field("currentHeight", currentHeight) &&
			io.Field("previousWidth", previousWidth) && io.Field("previousHeight", previousHeight) &&
			io.Field("startWidth", startWidth) && io.Field("startHeight", startHeight) &&
			io.Field("endWidth", endWidth) && io.Field("endHeight", endHeight)))
		return false;
	if (!(io.Field("timeBase", timeBase) && io.Field("fadeInDelay", fadeInDelay) && io.Field("fadeInTime", fadeInTime) &&
			io.Field("fadeOutStart", fadeOutStart) && io.Field("fadeOutTime", fadeOutTime) &&
			io.Field("resizeDelay", resizeDelay) && io.Field("resizeTime", resizeTime) &&
			io.Field("expired", expired) && io.Field("startPending", startPending)))
		return false;
	if (!(io.Field("diffuseColor", diffuseColor) && io.Field("specularColor", specularColor) &&
			io.Field("sortKey", sortKey) && io.Field("priority", priority) &&
			io.Field("alwaysDraw", alwaysDraw) && io.Field("spare", spare) &&
			io.Field("blendsTerrainDiffuse", blendsTerrainDiffuse) && io.Field("canBeOnWater", canBeOnWater) &&
			io.Field("drawnOnWaterSurface", drawnOnWaterSurface) && io.Field("mature", mature)))
		return false;
	// Fields an older file lacks keep what Reset gave them: 0 for this one, 1 for the specular
	// blend below.
	if (version >= 2 && !io.Field("noHeightTest", noHeightTest))
		return false;
	if (version >= 3 && !io.Field("blendsTerrainSpecular", blendsTerrainSpecular))
		return false;
	if (!(io.Field("dirty", dirty) && io.Field("visible", visible)))
		return false;
	// The window is stored along with the dirty flag, so a decal saved with a current window can
	// be drawn without computing it again. The drawn part is worked out anew by each Draw that
	// gets that far.
	if (!(io.Field("firstColumn", firstColumn) && io.Field("firstRow", firstRow) &&
			io.Field("clippedLeftColumns", clippedLeftColumns) && io.Field("clippedTopRows", clippedTopRows) &&
			io.Field("columnCount", columnCount) && io.Field("rowCount", rowCount) &&
			io.Field("drawnFirstColumn", drawnFirstColumn) && io.Field("drawnFirstRow", drawnFirstRow) &&
			io.Field("drawnTextureColumnOffset", drawnTextureColumnOffset) &&
			io.Field("drawnTextureRowOffset", drawnTextureRowOffset) &&
			io.Field("drawnColumnCount", drawnColumnCount) && io.Field("drawnRowCount", drawnRowCount)))
		return false;
	return io.Field("spanU", spanU) && io.Field("spanV", spanV) && io.Field("offsetU", offsetU) &&
		io.Field("offsetV", offsetV) && io.Field("stepU", stepU) && io.Field("stepV", stepV) &&
		io.Field("bounds", bounds) && io.Field("halfHeight", halfHeight) && io.Field("active", active) &&
		io.Field("shown", shown) && io.Field("marked", marked) && io.Field("additive", additive);
}

// The version goes first, since Load must know it before it can walk the fields. False means a
// write failed, with part of the decal possibly in the file.
bool L_Decal::Save(L_File& file)
{
	DecalFileWriter writer(file);
	uint32_t version = FileVersion;
	return writer.Field("version", version) && Transfer(writer, FileVersion);
}

bool L_Decal::Load(L_File& file)
{
	// Gives back held resources and sets the defaults that an older version's missing fields rely
	// on.
	Reset();
	g_loadError = nullptr;
	L_EffectFileReader reader(file);
	uint32_t version = 0;
	if (!reader.Field("version", version))
		g_loadError = "Short read in L_Decal::Load()";
	else if (version < 1 || version > FileVersion)
		g_loadError = "Invalid version in L_Decal::Load()";
	else if (!Transfer(reader, version))
		g_loadError = "Short read in L_Decal::Load()";
	else if (!IsCellSpan(firstColumn, columnCount) || !IsCellSpan(firstRow, rowCount) ||
		!IsCellSpan(drawnFirstColumn, drawnColumnCount) || !IsCellSpan(drawnFirstRow, drawnRowCount) ||
		!IsCellOffset(clippedLeftColumns) || !IsCellOffset(clippedTopRows) ||
		!IsCellOffset(drawnTextureColumnOffset) || !IsCellOffset(drawnTextureRowOffset))
		g_loadError = "Invalid cell window in L_Decal::Load()";
	// Fields may already hold values from the file here, so a second Reset clears them before the
	// failure is reported.
	if (g_loadError != nullptr)
	{
		Reset();
		return false;
	}
	// The rotation is not stored, yet the texture coordinates are turned by its sine and cosine,
	// so it is made again from the loaded angle.
	rotation.FromAngle(angle);
	return true;
}

const char* L_Decal::GetLoadError()
{
	return g_loadError;
}
