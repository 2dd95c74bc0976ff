// Whether a test that needs the display (its X server, its window manager) may run. On a
// developer's machine without one it skips. In CI (the CI variable set to anything but empty,
// as CI services set it) the display is part of the machine, and a skip there would let a run
// that tried nothing on the display read green: the test fails instead, naming what did not
// start.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

inline bool InContinuousIntegration()
{
	const char* ci = std::getenv("CI");
	return ci != nullptr && *ci != 0;
}

// started, and a fatal failure of the running test when it is false in CI (fatal, so that a
// test whose set-up asked goes no further than a skip would); what names the part of the
// display that did not start.
inline bool DisplayPartStarted(bool started, const char* what)
{
	if (!started && InContinuousIntegration())
		[what]
		{ FAIL() << what << " did not start; in CI (CI is set) every display test must run"; }();
	return started;
}
