// The camera-planes tool in a new world: the drag's rectangle whatever its direction, the plane a
// release makes (its name, its corners on the ground, the hint and the modified document), a
// release over the sky, a move after the release, and the camera panel's plane list.
#include "CCameraPlaneTool.h"
#include "CameraDocumentTest.h"
#include "CameraPanelModel.h"
#include "ViewCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class CameraPlaneToolTest : public CameraDocumentTest
{
protected:
	void SetUp() override
	{
		CameraDocumentTest::SetUp();
		m_terrain = &NewWorld(16);
		m_context = std::make_unique<ViewToolContext>(ViewToolContext{Document(), m_hints, m_camera, m_band});
		m_tool = std::make_unique<CCameraPlaneTool>(*m_context);
		Document().SetModifiedFlag(false);
	}

	// A press at from, a move to to and a release there, as the view's dispatch calls them.
	void Drag(L_Vector from, L_Vector to)
	{
		ToolInput input;
		input.hit = true;
		input.hitPoint = from;
		input.left = true;
		m_tool->Press(input);
		input.hitPoint = to;
		input.dx = 3;
		m_tool->Move(input);
		input.left = false;
		input.leftBefore = true;
		input.dx = 0;
		m_tool->Release(input);
		m_tool->EndDrag();
	}

	std::vector<std::string> PlaneNames()
	{
		std::vector<std::string> names;
		for (auto* node = Document().GetCameraPlanes().GetHead(); node != nullptr; node = node->next)
			names.push_back(node->element.name.GetNarrow());
		return names;
	}

	void AddPlane(const char* name)
	{
		CCameraPlane plane;
		plane.name.SetNarrow(name);
		Document().GetCameraPlanes().PushBack(plane);
	}

	L_Terrain* m_terrain = nullptr;
	ViewCamera m_camera{m_hints};
	ViewRubberBand m_band;
	std::unique_ptr<ViewToolContext> m_context; // the document exists from SetUp on
	std::unique_ptr<CCameraPlaneTool> m_tool;
};
}

TEST_F(CameraPlaneToolTest, DragsInEveryDirectionGiveOneNormalisedRectangle)
{
	const L_Vector a(3.0f, 4.0f, 0.0f), b(9.0f, 12.0f, 0.0f);
	const struct
	{
		const char* name;
		L_Vector from, to;
	} cases[] = {
		{"up and right", a, b},
		{"down and left", b, a},
		{"up and left", {9.0f, 4.0f, 0.0f}, {3.0f, 12.0f, 0.0f}},
		{"down and right", {3.0f, 12.0f, 0.0f}, {9.0f, 4.0f, 0.0f}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		Document().GetCameraPlanes().Clear();
		Drag(c.from, c.to);
		const CWedDoc::CameraPlaneDrag& drag = Document().GetCameraPlaneDrag();
		EXPECT_EQ(drag.active, 0);
		EXPECT_EQ((std::vector<float>{drag.x0, drag.y0, drag.x1, drag.y1}), (std::vector<float>{3.0f, 12.0f, 9.0f, 4.0f}));
		ASSERT_EQ(Document().GetCameraPlanes().GetCount(), 1u);
		const CCameraPlane& plane = Document().GetCameraPlanes().GetHead()->element;
		EXPECT_EQ(plane.corners[0].x, 3.0f);
		EXPECT_EQ(plane.corners[0].y, 12.0f);
		EXPECT_EQ(plane.corners[2].x, 9.0f);
		EXPECT_EQ(plane.corners[2].y, 4.0f);
	}
}

TEST_F(CameraPlaneToolTest, PlanesTakeTheSmallestFreeNumberAndTellTheViews)
{
	Drag({1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f});
	Drag({3.0f, 3.0f, 0.0f}, {4.0f, 4.0f, 0.0f});
	EXPECT_EQ(PlaneNames(), (std::vector<std::string>{"Camera Plane 0", "Camera Plane 1"}));
	EXPECT_TRUE(Document().IsModified());
	EXPECT_EQ(m_log.hints, (std::vector<std::pair<uint32_t, int32_t>>{{43u, 0}, {43u, 0}}));

	Document().GetCameraPlanes().RemoveNode(Document().GetCameraPlanes().GetHead());
	Drag({5.0f, 5.0f, 0.0f}, {6.0f, 6.0f, 0.0f});
	EXPECT_EQ(PlaneNames(), (std::vector<std::string>{"Camera Plane 1", "Camera Plane 0"}));

	// Names compare with their case: "camera plane 2" leaves 2 free.
	AddPlane("camera plane 2");
	Drag({5.0f, 5.0f, 0.0f}, {6.0f, 6.0f, 0.0f});
	EXPECT_EQ(PlaneNames().back(), "Camera Plane 2");
}

TEST_F(CameraPlaneToolTest, EachCornerPairStandsOnItsNearestVertexAcrossASlope)
{
	// Every vertex its own height: column c, row r at 100 r + c.
	const uint32_t columns = m_terrain->GetCellColumns() + 1;
	for (uint32_t r = 0; r < columns; ++r)
		for (uint32_t c = 0; c < columns; ++c)
			m_terrain->SetHeight(c, r, 100.0f * float(r) + float(c));
	const float spacing = m_terrain->GetSpacing();
	// From next to vertex (2, 7) to next to vertex (10, 3).
	Drag({2.2f * spacing, 7.3f * spacing, 0.0f}, {10.3f * spacing, 3.2f * spacing, 0.0f});
	const CCameraPlane& plane = Document().GetCameraPlanes().GetHead()->element;
	const float low = 702.0f + 0.1f, high = 310.0f + 0.1f; // (x0, y0) and (x1, y1)
	const float heights[4] = {low, high, high, low};
	for (int i = 0; i < 4; ++i)
		EXPECT_FLOAT_EQ(plane.corners[i].z, heights[i]) << i;
	EXPECT_EQ(plane.corners[1].x, plane.corners[2].x);
	EXPECT_EQ(plane.corners[0].y, plane.corners[1].y);
}

TEST_F(CameraPlaneToolTest, AClickMakesAZeroSizePlaneAndAMoveAfterTheReleaseDrawsNothing)
{
	Drag({5.0f, 6.0f, 0.0f}, {5.0f, 6.0f, 0.0f});
	const CCameraPlane& plane = Document().GetCameraPlanes().GetHead()->element;
	for (const L_Vector& corner : plane.corners)
		EXPECT_EQ((std::vector<float>{corner.x, corner.y}), (std::vector<float>{5.0f, 6.0f}));

	// The button is up: the rectangle follows, the flag stays clear and no plane comes.
	ToolInput input;
	input.hit = true;
	input.hitPoint = L_Vector(12.0f, 1.0f, 0.0f);
	input.dx = 4;
	m_tool->Move(input);
	m_tool->EndDrag();
	EXPECT_EQ(Document().GetCameraPlaneDrag().active, 0);
	EXPECT_EQ(Document().GetCameraPlaneDrag().x1, 12.0f);
	EXPECT_EQ(Document().GetCameraPlanes().GetCount(), 1u);
}

TEST_F(CameraPlaneToolTest, AReleaseOverTheSkyStillMakesThePlaneAndAPressDeselects)
{
	AddPlane("Camera Plane 0");
	Document().GetCameraPlanes().GetHead()->element.selected = 1;
	ToolInput input;
	input.hit = true;
	input.left = true;
	input.hitPoint = L_Vector(2.0f, 2.0f, 0.0f);
	m_tool->Press(input);
	EXPECT_EQ(Document().GetCameraPlanes().GetHead()->element.selected, 0);
	EXPECT_EQ(Document().GetCameraPlaneDrag().active, 1);
	m_tool->EndDrag(); // no Release: the cursor was off the ground
	EXPECT_EQ(PlaneNames(), (std::vector<std::string>{"Camera Plane 0", "Camera Plane 1"}));
	EXPECT_EQ(Document().GetCameraPlaneDrag().active, 0);
}

TEST_F(CameraPlaneToolTest, ThePanelSelectsAndDeletesPlanesByName)
{
	for (const char* name : {"Camera Plane 0", "Camera Plane 1", "Camera Plane 0", "Camera Plane 0", "Camera Plane 2"})
		AddPlane(name);
	CameraPanelModel panel(&Document(), &m_hints, nullptr);
	panel.InitialUpdate();
	ASSERT_EQ(panel.GetPlaneNames().size(), 5u);

	panel.SelectPlane(L_String("Camera Plane 0"));
	std::vector<int> selected;
	for (auto* node = Document().GetCameraPlanes().GetHead(); node != nullptr; node = node->next)
		selected.push_back(node->element.selected);
	EXPECT_EQ(selected, (std::vector<int>{1, 0, 1, 1, 0}));

	// Two selected entries of one name take the first two planes of that name.
	m_log.hints.clear();
	EXPECT_TRUE(panel.DeletePlanes({L_String("Camera Plane 0"), L_String("Camera Plane 0")}));
	EXPECT_EQ(PlaneNames(), (std::vector<std::string>{"Camera Plane 1", "Camera Plane 0", "Camera Plane 2"}));
	EXPECT_EQ(panel.GetPlaneNames().size(), 3u);
	EXPECT_TRUE(Document().IsModified());
	EXPECT_EQ(m_log.hints, (std::vector<std::pair<uint32_t, int32_t>>{{43u, 0}}));

	// No entry selected: nothing goes.
	Document().SetModifiedFlag(false);
	EXPECT_FALSE(panel.DeletePlanes({}));
	EXPECT_EQ(PlaneNames().size(), 3u);
	EXPECT_FALSE(Document().IsModified());

	// The list follows family 43, except code 39, and no other family.
	AddPlane("Camera Plane 3");
	EXPECT_FALSE(panel.OnUpdate(5, 0));
	EXPECT_FALSE(panel.OnUpdate(43, 39));
	EXPECT_EQ(panel.GetPlaneNames().size(), 3u);
	EXPECT_TRUE(panel.OnUpdate(43, 0));
	EXPECT_EQ(panel.GetPlaneNames().size(), 4u);
}
