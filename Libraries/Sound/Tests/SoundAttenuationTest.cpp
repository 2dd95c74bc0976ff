/*
 * Checks the volume, pan and fade time that the attenuation derives from a sound's place and a
 * fixed listener orientation. Base volume 0.8 and base pan 0.3 go into each call, so expected
 * volumes are fractions of 0.8 and an untouched pan shows as 0.3. The instance state matters too,
 * as it decides whether crossing the earshot limit asks for a fade.
 */
#include "L_SoundAttenuation.h"

#include <gtest/gtest.h>

namespace
{
struct Result
{
	float volume, pan, fade;
};

Result Attenuate(const L_SoundInstance& instance, const L_Vector& listener)
{
	Result result{};
	// Facing +y with z up: +x is the right.
	SoundListenerAttenuation(instance, listener, L_Vector(0, 1, 0), L_Vector(0, 0, 1), 0.8f, &result.volume, 0.3f, &result.pan, &result.fade);
	return result;
}
}

TEST(SoundAttenuation, VolumeFallsBetweenTheDistancesAndPanFollowsTheSide)
{
	L_SoundInstance instance;
	instance.state = L_SoundInstance::STATE_PLAYING;
	instance.request.minimumDistance = 10.0f;
	instance.request.maximumDistance = 30.0f;
	struct Case
	{
		L_Vector sound;
		float volume, pan;
	};
	// Volume falls linearly from 10 to 30: at 20 half of 0.8 is left, at 25 a quarter. Pan is the
	// rightward part of the unit direction, hence 0.7071 on the diagonal.
	const Case cases[] = {
		{L_Vector(0, 5, 0), 0.8f, 0.0f}, // ahead, nearer than the minimum
		{L_Vector(20, 0, 0), 0.4f, 1.0f}, // right, half-way
		{L_Vector(-25, 0, 0), 0.2f, -1.0f}, // left
		{L_Vector(10, 10, 0), 0.8f * (1.0f - (14.142136f - 10.0f) / 20.0f), 0.70710677f},
		{L_Vector(0, -30, 0), 0.0f, 0.0f}, // behind, at the maximum: silent
	};
	for (const Case& c : cases)
	{
		instance.request.position = c.sound;
		const Result result = Attenuate(instance, L_Vector(0, 0, 0));
		EXPECT_NEAR(result.volume, c.volume, 1e-4) << c.sound.x << " " << c.sound.y;
		EXPECT_NEAR(result.pan, c.pan, 1e-4) << c.sound.x << " " << c.sound.y;
	}
	instance.request.position = L_Vector(0, 0, 0);
	EXPECT_FLOAT_EQ(Attenuate(instance, L_Vector(0, 0, 0)).pan, 0.3f) << "on the listener: pan unchanged";
}

TEST(SoundAttenuation, LineSoundsUseTheNearestSegmentAndEarshotChangesFade)
{
	const L_Vector river[] = {L_Vector(-100, 50, 0), L_Vector(0, 50, 0), L_Vector(0, 150, 0)};
	L_SoundInstance instance;
	instance.request.points = river;
	instance.request.pointCount = 3;
	instance.request.position = L_Vector(1000, 1000, 0); // ignored for a line
	instance.request.minimumDistance = 0.0f;
	instance.request.maximumDistance = 100.0f;
	instance.state = L_SoundInstance::STATE_PLAYING;
	// The nearest point is (0, 100, 0), 20 to the left, so the factor is 1 - 20 / 100 = 0.8.
	Result result = Attenuate(instance, L_Vector(20, 100, 0));
	EXPECT_NEAR(result.volume, 0.8f * 0.8f, 1e-4) << "20 from the second segment";
	EXPECT_NEAR(result.pan, -1.0f, 1e-4);
	EXPECT_EQ(result.fade, 0.0f);

	result = Attenuate(instance, L_Vector(200, 200, 0));
	EXPECT_EQ(result.volume, 0.0f);
	EXPECT_EQ(result.fade, SoundEarshotFadeTime) << "a playing sound leaving earshot";
	// Already silent and still out of range: nothing changes, so no fade is asked for.
	instance.state = L_SoundInstance::STATE_SILENT;
	EXPECT_EQ(Attenuate(instance, L_Vector(200, 200, 0)).fade, 0.0f);
	EXPECT_EQ(Attenuate(instance, L_Vector(0, 60, 0)).fade, SoundEarshotFadeTime) << "a silent sound coming back";

	instance.request.pointCount = 1;
	EXPECT_EQ(SoundNearestPoint(instance.request, L_Vector(0, 0, 0)), instance.request.position) << "one point: the position counts";
}
