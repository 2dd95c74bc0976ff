/*
 * Describes lights and assigns them to the limited light indices of the device. L_Light holds the
 * values, keeps them in range through its setters and converts them with ToD3DLight.
 * L_LightManager keeps lights in a pool and hardware slots in a free and an active list;
 * activating a light sends it to the device and moves a slot across, deactivating moves it back.
 * Changing an active light has no effect on the device until UpdateLight or another activation
 * sends it.
 */
#include "L_Light.h"

#include "L_File.h"
#include "L_PointerList.h"
#include "L_Rasterizer.h"

#include <cmath>

namespace
{
// Its square still just fits in a float.
constexpr float MaxRange = 1.8446743e19f;
constexpr float Pi = 3.1415927f;
constexpr uint32_t SerialVersion = 1;

float Clamp(float value, float low, float high)
{
	return value < low ? low : (value > high ? high : value);
}
}

bool L_Light::Init(uint32_t lightType)
{
	Reset();
	type = lightType;
	if (type == D3DLIGHT_DIRECTIONAL)
	{
		// A directional light has no place or reach, and SetPosition and SetRange later leave
		// these values alone.
		position.x = position.y = position.z = 0.0f;
		range = MaxRange;
		innerAngle = outerAngle = 0.0f;
		falloff = 0.0f;
	}
	return true;
}

void L_Light::Reset()
{
	type = D3DLIGHT_POINT;
	intensity = 1.0f;
	// This clears the active mark without telling the device, so a light that holds a slot must be
	// deactivated first.
	enabled = active = 0;
	sortKey = 0;
	diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
	specular = ambient = {0.0f, 0.0f, 0.0f, 0.0f};
	position.x = position.y = position.z = 0.0f;
	direction.x = 0.0f, direction.y = 1.0f, direction.z = 0.0f;
	range = 10.0f;
	attenuation[0] = 0.0f, attenuation[1] = 1.0f, attenuation[2] = 0.0f;
	// The cone angles are pi/16 and pi/8, which is 11.25 and 22.5 degrees.
	innerAngle = 0.19634955f;
	outerAngle = 0.3926991f;
	falloff = 1.0f;
}

bool L_Light::WriteToFile(L_File& file) const
{
	// ReadFromFile takes the fields in exactly this order, so a change to either needs the same
	// change in the other and a new SerialVersion. The active mark is left out, as it describes
	// the device and not the light.
	const float tail[7] = {range, attenuation[0], attenuation[1], attenuation[2], innerAngle, outerAngle, falloff};
	const float vectors[8] = {position.x, position.y, position.z, position.w, direction.x, direction.y, direction.z, direction.w};
	return file.WriteU32(SerialVersion) && file.Write(&enabled, 1, 1) && file.Write(&sortKey, 4, 1) && file.Write(&intensity, 4, 1) &&
		file.Write(&type, 4, 1) && diffuse.Write(file) && specular.Write(file) && ambient.Write(file) && file.Write(vectors, 4, 8) &&
		file.Write(tail, 4, 7);
}

bool L_Light::ReadFromFile(L_File& file)
{
	Reset();
	uint32_t version = 0;
	// Version 0 and versions newer than this code are refused before any field is read.
	if (!file.ReadU32(version) || version == 0 || version > SerialVersion)
		return false;
	uint8_t enabledByte = 0;
	if (!file.Read(&enabledByte, 1, 1))
		return false;
	enabled = enabledByte;
	if (!file.Read(&sortKey, 4, 1) || !file.Read(&intensity, 4, 1) || !file.Read(&type, 4, 1) || !diffuse.Read(file) ||
		!specular.Read(file) || !ambient.Read(file))
		return false;
	// A type the device does not know would only be refused by it at every update.
	if (type != D3DLIGHT_POINT && type != D3DLIGHT_SPOT && type != D3DLIGHT_DIRECTIONAL)
	{
		Reset();
		return false;
	}
	// Read into a local array first, so a file that ends here leaves the position and direction
	// that Reset gave.
	float vectors[8];
	if (!file.Read(vectors, 4, 8))
		return false;
	position = {vectors[0], vectors[1], vectors[2], vectors[3]};
	direction = {vectors[4], vectors[5], vectors[6], vectors[7]};
	float tail[7];
	if (!file.Read(tail, 4, 7))
		return false;
	range = tail[0];
	attenuation[0] = tail[1], attenuation[1] = tail[2], attenuation[2] = tail[3];
	innerAngle = tail[4], outerAngle = tail[5], falloff = tail[6];
	return true;
}

void L_Light::SetPosition(const L_Vector& value)
{
	if (type != D3DLIGHT_DIRECTIONAL)
		position = value;
}

void L_Light::SetDirection(const L_Vector& value)
{
	// A point light shines every way, so its direction is left as it is.
	if (type == D3DLIGHT_POINT)
		return;
	direction = value;
	// A zero vector cannot be normalized and becomes +y, the same direction Reset uses.
	if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
		direction.x = 0.0f, direction.y = 1.0f, direction.z = 0.0f;
	else
		direction.Normalize();
}

void L_Light::SetRange(float value)
{
	if (type != D3DLIGHT_DIRECTIONAL)
		range = Clamp(value, 0.0f, MaxRange);
}

void L_Light::SetIntensity(float value)
{
	intensity = Clamp(value, 0.0f, 1.0f);
}

namespace
{
void SetChannels(L_ColorFloat& target, const L_ColorFloat& from)
{
	// Alpha is left alone, so the color setters keep the value from Reset or from a file.
	target.r = from.r;
	target.g = from.g;
	target.b = from.b;
}

L_ColorFloat ChannelsOf(L_Color color)
{
	// Bytes map to 0 through 1, so 255 gives 1 and 51 gives 0.2.
	return {float(color.GetRed()) / 255.0f, float(color.GetGreen()) / 255.0f, float(color.GetBlue()) / 255.0f, 0.0f};
}
}

void L_Light::SetDiffuseColor(L_Color color)
{
	SetChannels(diffuse, ChannelsOf(color));
}

void L_Light::SetSpecularColor(L_Color color)
{
	SetChannels(specular, ChannelsOf(color));
}

void L_Light::SetAmbientColor(L_Color color)
{
	SetChannels(ambient, ChannelsOf(color));
}

void L_Light::SetDiffuseColor(const L_ColorFloat& color)
{
	SetChannels(diffuse, color);
}

void L_Light::SetSpecularColor(const L_ColorFloat& color)
{
	SetChannels(specular, color);
}

void L_Light::SetAmbientColor(const L_ColorFloat& color)
{
	SetChannels(ambient, color);
}

void L_Light::SetConstantAttenuation(float value)
{
	// All three factors may end up 0; ToD3DLight handles that case when the light is sent.
	attenuation[0] = value < 0.0f ? 0.0f : value;
}

void L_Light::SetLinearAttenuation(float value)
{
	attenuation[1] = value < 0.0f ? 0.0f : value;
}

void L_Light::SetQuadraticAttenuation(float value)
{
	attenuation[2] = value < 0.0f ? 0.0f : value;
}

void L_Light::SetSpotInnerAngle(float radians)
{
	if (type != D3DLIGHT_SPOT)
		return;
	innerAngle = Clamp(radians, 0.0f, Pi);
	// Direct3D needs the inner cone to be no wider than the outer one, so the other angle gives
	// way. With the default angles, an inner angle of 1 raises the outer one to 1 as well.
	if (innerAngle > outerAngle)
		outerAngle = innerAngle;
}

void L_Light::SetSpotOuterAngle(float radians)
{
	if (type != D3DLIGHT_SPOT)
		return;
	outerAngle = Clamp(radians, 0.0f, Pi);
	// The reverse case: narrowing the outer cone to 0.1 pulls a wider inner cone down to 0.1.
	if (outerAngle < innerAngle)
		innerAngle = outerAngle;
}

void L_Light::SetSpotFalloff(float value)
{
	if (type == D3DLIGHT_SPOT)
		falloff = value;
}

void L_Light::ToD3DLight(D3DLIGHT9& out) const
{
	out.Type = D3DLIGHTTYPE(type);
	// Intensity scales the colors and also the range and falloff: at 0.5, a range of 10 is sent as
	// 5. The alpha values of out are not written, so callers pass a zeroed structure.
	out.Diffuse.r = diffuse.r * intensity, out.Diffuse.g = diffuse.g * intensity, out.Diffuse.b = diffuse.b * intensity;
	out.Specular.r = specular.r * intensity, out.Specular.g = specular.g * intensity, out.Specular.b = specular.b * intensity;
	out.Ambient.r = ambient.r * intensity, out.Ambient.g = ambient.g * intensity, out.Ambient.b = ambient.b * intensity;
	out.Position = {position.x, position.y, position.z};
	out.Direction = {direction.x, direction.y, direction.z};
	out.Range = range * intensity;
	out.Falloff = falloff * intensity;
	out.Theta = innerAngle;
	out.Phi = outerAngle;
	// Direct3D divides by the sum of the attenuation terms. With all three at 0 that would be a
	// division by zero, so a constant of 0.01 is sent, which gives a factor of 100.
	if (type == D3DLIGHT_DIRECTIONAL)
		out.Attenuation0 = out.Attenuation1 = out.Attenuation2 = 0.0f;
	else if (attenuation[0] == 0.0f && attenuation[1] == 0.0f && attenuation[2] == 0.0f)
		out.Attenuation0 = 0.01f, out.Attenuation1 = out.Attenuation2 = 0.0f;
	else
		out.Attenuation0 = attenuation[0], out.Attenuation1 = attenuation[1], out.Attenuation2 = attenuation[2];
}

// L_LightManager

namespace
{
// One hardware light index. A slot sits in either the free or the active list, and light is null
// while it is free.
struct Slot
{
	uint32_t index;
	HLLIGHT light;
};

L_ResourcePool<L_Light, HLLIGHT> g_lights;
Slot g_slots[L_LightManager::HardwareSlots];
L_TypedPointerList<Slot> g_freeSlots;
L_TypedPointerList<Slot> g_activeSlots;
L_LightManager::Comparator g_comparator = nullptr;

// The sort callback has no room for extra data, so the comparator comes from g_comparator. Without
// one, the light's own comparison operators decide.
int CompareLights(const void* a, const void* b)
{
	const L_Light* first = static_cast<const L_Light*>(a);
	const L_Light* second = static_cast<const L_Light*>(b);
	if (g_comparator != nullptr)
		return g_comparator(first, second);
	if (*first > *second)
		return 1;
	return *first < *second ? -1 : 0;
}

Slot* SlotOf(HLLIGHT handle)
{
	for (L_PointerListNode* node = g_activeSlots.GetHead(); node != nullptr; node = node->next)
		if (static_cast<Slot*>(node->value)->light == handle)
			return static_cast<Slot*>(node->value);
	return nullptr;
}

// Gives a light to a hardware index and switches it on; false after reporting a failure.
bool SendAndEnable(RenderDevice* device, uint32_t index, const L_Light& light)
{
	// The values go first, because enabling an index that was never set makes Direct3D light the
	// scene with its own default light.
	D3DLIGHT9 sent{};
	light.ToD3DLight(sent);
	HRESULT result = device->SetLight(index, &sent);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::LightManagerEnableLight_SetLight, result);
		return false;
	}
	result = device->LightEnable(index, true);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::LightManagerActivateLight_LightEnable, result);
		return false;
	}
	return true;
}

// The device sums its lights in index order, so the same lights in the same order must get the
// same indices whatever was switched on and off before: the free slot of the lowest index.
Slot* LowestFreeSlot()
{
	// Slots return to the end of the free list in the order they were released, so its head need
	// not be the lowest. After releasing 2 and then 0, the search still picks 0.
	Slot* lowest = nullptr;
	for (L_PointerListNode* node = g_freeSlots.GetHead(); node != nullptr; node = node->next)
	{
		Slot* slot = static_cast<Slot*>(node->value);
		if (lowest == nullptr || slot->index < lowest->index)
			lowest = slot;
	}
	return lowest;
}

void MoveSlot(L_TypedPointerList<Slot>& from, L_TypedPointerList<Slot>& to, Slot* slot)
{
	from.RemoveValue(slot);
	to.PushBack(slot);
}
}

void L_LightManager::Init(bool allocate)
{
	// Makes a repeated Init start clean: the old lights are switched off before the lists are
	// rebuilt.
	Kill();
	if (allocate)
		g_lights.Create(PoolSize);
	g_freeSlots.Reset(HardwareSlots, HardwareSlots);
	g_activeSlots.Reset(HardwareSlots, HardwareSlots);
	for (uint32_t i = 0; i < HardwareSlots; ++i)
	{
		g_slots[i] = {i, nullptr};
		g_freeSlots.PushBack(&g_slots[i]);
	}
}

void L_LightManager::Kill()
{
	// Comes first because it needs the active list and the pool to find the lights it switches
	// off.
	DeactivateAllLights();
	g_freeSlots.Clear();
	g_activeSlots.Clear();
	g_lights.ForEachUsed([](HLLIGHT, L_Light& light)
		{ light.Reset(); });
	g_lights.Free();
}

HLLIGHT L_LightManager::CreateLight(uint32_t lightType)
{
	L_Light* light = g_lights.FirstFree();
	if (light == nullptr)
		return nullptr;
	L_Rasterizer::WaitWhileDeviceLost();
	// The light is set up while still unclaimed; Use then claims it and returns its handle.
	light->Init(lightType);
	return g_lights.Use();
}

void L_LightManager::ReleaseLight(HLLIGHT handle)
{
	if (g_lights.ObjectOf(handle) == nullptr || !L_Rasterizer::IsReady())
		return;
	// Must precede Reset. Reset clears the active mark, after which DeactivateLight would return
	// early and leave the slot taken and the device light on.
	DeactivateLight(handle);
	g_lights.ObjectOf(handle)->Reset();
	g_lights.Unuse(handle);
}

bool L_LightManager::ActivateLight(HLLIGHT handle)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	L_Light* light = g_lights.ObjectOf(handle);
	if (device == nullptr || light == nullptr)
		return false;
	// A light that already has a slot is sent again instead of taking a second one. The result is
	// true even if the device refuses the update.
	if (light->active)
	{
		UpdateLight(handle);
		return true;
	}
	Slot* slot = LowestFreeSlot();
	if (slot == nullptr)
		return false;
	// Nothing is recorded until the device has accepted the light, so a failure leaves the slot
	// free and the light inactive.
	if (!SendAndEnable(device, slot->index, *light))
		return false;
	light->active = 1;
	slot->light = handle;
	MoveSlot(g_freeSlots, g_activeSlots, slot);
	return true;
}

void L_LightManager::ActivateEnabledLights()
{
	// The pool's walk cannot be broken off, so the flag makes the remaining lights pass untouched
	// after the first failure, such as running out of slots.
	bool stopped = false;
	g_lights.ForEachUsed([&](HLLIGHT handle, L_Light& light)
		{
		if (!stopped && light.enabled && !ActivateLight(handle))
			stopped = true; });
}

void L_LightManager::DeactivateLight(HLLIGHT handle)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	L_Light* light = g_lights.ObjectOf(handle);
	if (device == nullptr || light == nullptr || !light->active)
		return;
	Slot* slot = SlotOf(handle);
	if (slot == nullptr)
		return;
	// If the device refuses, the light stays marked active and keeps its slot, so the call can be
	// repeated.
	const HRESULT result = device->LightEnable(slot->index, false);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::LightManagerDeactivateLight_LightEnable, result);
		return;
	}
	light->active = 0;
	slot->light = nullptr;
	MoveSlot(g_activeSlots, g_freeSlots, slot);
}

void L_LightManager::DeactivateAllLights()
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return;
	// Takes the head each time because MoveSlot removes its node, and stepping on from a removed
	// node would be invalid. A refusal by the device ends the loop, and the remaining slots stay
	// active.
	while (g_activeSlots.GetHead() != nullptr)
	{
		Slot* slot = static_cast<Slot*>(g_activeSlots.GetHead()->value);
		// A slot whose handle no longer leads to a light is returned to the free list without a
		// device call.
		if (L_Light* light = g_lights.ObjectOf(slot->light))
		{
			const HRESULT result = device->LightEnable(slot->index, false);
			if (FAILED(result))
			{
				L_Rasterizer::ReportError(L_RasterizerError::LightManagerDeactivateAllLights_LightEnable, result);
				return;
			}
			light->active = 0;
		}
		slot->light = nullptr;
		MoveSlot(g_activeSlots, g_freeSlots, slot);
	}
}

void L_LightManager::UpdateLight(HLLIGHT handle)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	L_Light* light = g_lights.ObjectOf(handle);
	if (device == nullptr || light == nullptr || !light->active)
		return;
	Slot* slot = SlotOf(handle);
	if (slot == nullptr)
		return;
	L_Rasterizer::WaitWhileDeviceLost();
	// The light keeps its index, so just the values are sent and the enabled state is unchanged.
	D3DLIGHT9 sent{};
	light->ToD3DLight(sent);
	const HRESULT result = device->SetLight(slot->index, &sent);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::LightManagerUpdateLight_SetLight, result);
}

void L_LightManager::SuspendLights()
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return;
	// The lists and the active marks are untouched, so RestoreLights can bring each light back at
	// the same index.
	for (L_PointerListNode* node = g_activeSlots.GetHead(); node != nullptr; node = node->next)
	{
		const HRESULT result = device->LightEnable(static_cast<Slot*>(node->value)->index, false);
		if (FAILED(result))
		{
			L_Rasterizer::ReportError(L_RasterizerError::LightManagerDeactivateLight_LightEnable, result);
			return;
		}
	}
}

void L_LightManager::RestoreLights()
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return;
	for (L_PointerListNode* node = g_activeSlots.GetHead(); node != nullptr; node = node->next)
	{
		const Slot* slot = static_cast<Slot*>(node->value);
		const L_Light* light = g_lights.ObjectOf(slot->light);
		if (light == nullptr)
			continue;
		// Sends the values as well as the switch, so it also works after a device reset has wiped
		// the lights.
		if (!SendAndEnable(device, slot->index, *light))
			return;
	}
}

void L_LightManager::SetLightComparator(Comparator comparator)
{
	g_comparator = comparator;
}

void L_LightManager::SortLights(bool ascending)
{
	g_lights.SortUsed(CompareLights, ascending);
}

void L_LightManager::SortLightsBy(Comparator comparator, bool ascending)
{
	// The installed comparator is swapped out for this one sort and put back. A null comparator
	// sorts by the light's own operators.
	const Comparator installed = g_comparator;
	g_comparator = comparator;
	SortLights(ascending);
	g_comparator = installed;
}

L_Light* L_LightManager::GetLight(HLLIGHT handle)
{
	return g_lights.ObjectOf(handle);
}

int32_t L_LightManager::GetHardwareIndex(HLLIGHT handle)
{
	const Slot* slot = handle != nullptr ? SlotOf(handle) : nullptr;
	// An inactive light has no hardware index and gives -1.
	return slot != nullptr ? int32_t(slot->index) : -1;
}

uint32_t L_LightManager::GetUsedCount()
{
	return g_lights.UsedCount();
}

HLLIGHT L_LightManager::GetUsedLight(uint32_t position)
{
	HLLIGHT found = nullptr;
	uint32_t at = 0;
	// Counts through the pool's used lights from 0, so each call walks the whole set; a position
	// past the end gives null.
	g_lights.ForEachUsed([&](HLLIGHT handle, L_Light&)
		{
		if (at++ == position)
			found = handle; });
	return found;
}
