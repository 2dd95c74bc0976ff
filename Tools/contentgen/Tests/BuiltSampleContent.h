// The sample content built from the checked-in description into a fresh folder under /tmp, for
// the test suites that open it as the editor does.
#pragma once

#include "ContentBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// root receives the folder ("/tmp/<prefix>-XXXXXX" made unique); the suite removes it.
inline void BuildSampleContentFolder(const std::string& prefix, std::string& root)
{
	std::string pattern = "/tmp/" + prefix + "-XXXXXX";
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	root = pattern;
	ContentDescription description;
	std::string error;
	ASSERT_TRUE(ReadContentDescription(DefaultContentDescriptionFolder(), description, error)) << error;
	ASSERT_TRUE(BuildContent(description, root, error)) << error;
}
