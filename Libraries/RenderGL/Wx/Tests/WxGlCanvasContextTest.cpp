// What the editor's OpenGL context is asked for, without a display.
#include "WxGlCanvasContext.h"

#include <gtest/gtest.h>
#include <wx/glcanvas.h>

#include <vector>

namespace
{
std::vector<int> Values(const wxGLContextAttrs& attributes)
{
	const int* values = attributes.GetGLAttrs();
	return values != nullptr ? std::vector<int>(values, values + attributes.GetSize()) : std::vector<int>();
}
}

// The attributes object's window-system flags are whatever its memory held until they are set:
// a zero byte there asked the virtual display for an indirect context, which it refuses with
// BadValue. Whatever the object held, the request is direct, RGBA and 4.5 compatibility.
TEST(WxGlCanvasContext, TheRequestIsDirectRgbaAndCompatibilityWhateverTheAttributesHeld)
{
	wxGLContextAttrs expected;
	expected.CompatibilityProfile().OGLVersion(4, 5).EndList();

	wxGLContextAttrs attributes;
	attributes.x11Direct = false;
	attributes.renderTypeRGBA = false;
	attributes.CoreProfile().OGLVersion(3, 2).EndList();
	WxGlCanvasContext::RequestAttributes(attributes);
	EXPECT_TRUE(attributes.x11Direct);
	EXPECT_TRUE(attributes.renderTypeRGBA);
	EXPECT_EQ(Values(attributes), Values(expected));
}
