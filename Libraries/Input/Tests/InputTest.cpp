/*
 * Drives the input system through its public calls, with invented window events and scripted
 * controllers in place of SDL's. The fixture starts the engine and installs a fake enumerator;
 * each test then calls Start, sends events through Update and pops the queues to check what was
 * recorded. The fake devices count themselves in the enumerator, which lets TearDown check that
 * all were released. The input system is static, so Kill and the enumerator reset in TearDown are
 * what keep one test from affecting the next.
 */
#include "ControllerEnumerator.h"
#include "KeyboardDevice.h"
#include "L_Input.h"
#include "L_Startup.h"
#include "PlatformEvent.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <cstdlib>
#include <vector>

namespace
{
// Controllers described by the test: each has its objects and the set-up steps that fail.
struct FakeController
{
	// A position in this list is the object number the input system passes to the device.
	std::vector<ControllerObjectType> objects;
	bool formatFails = false;
	bool levelFails = false;
	bool rangeFails = false;
	bool openFails = false;
};

class FakeControllerDevice : public ControllerDevice
{
public:
	// The count belongs to the enumerator and is held by reference, so the enumerator must outlive
	// its devices.
	FakeControllerDevice(const FakeController& description, int& live) : m_description(description), m_live(live)
	{
		++m_live;
	}
	~FakeControllerDevice() override { --m_live; }

	bool SetJoystickFormat() override { return !m_description.formatFails; }
	bool SetCooperativeLevel(void* window, uint32_t flags) override
	{
		// Noted even when the call is then refused, so a test can check what was asked for.
		cooperativeFlags = flags;
		return window != nullptr && !m_description.levelFails;
	}
	uint32_t GetObjectCount() const override { return uint32_t(m_description.objects.size()); }
	ControllerObjectType GetObjectType(uint32_t object) const override { return m_description.objects[object]; }
	bool SetAxisRange(uint32_t object, int32_t minimum, int32_t maximum) override
	{
		// Ranges are noted before the answer is decided, so refused ones are listed too.
		ranges.push_back({minimum, maximum});
		return m_description.objects[object] == ControllerObjectType::Axis && !m_description.rangeFails;
	}

	uint32_t cooperativeFlags = 0;
	std::vector<std::pair<int32_t, int32_t>> ranges;

private:
	// A copy, so the device does not depend on the enumerator's vector staying unchanged.
	FakeController m_description;
	int& m_live;
};

class FakeControllerEnumerator : public ControllerEnumerator
{
public:
	void EnumAttached(ReportFn report, void* context) override
	{
		for (uint32_t i = 0; i < controllers.size(); ++i)
		{
			// Counted before the callback runs, so the report that was answered with a stop is
			// included.
			++reported;
			if (!report(i, context) && !ignoresStop)
				return;
		}
	}
	ControllerDevice* CreateDevice(uint32_t instance) override
	{
		// Noted before the failure check, so the list holds attempts, including those for a
		// controller that cannot be opened.
		opened.push_back(instance);
		if (instance >= controllers.size() || controllers[instance].openFails)
			return nullptr;
		return new FakeControllerDevice(controllers[instance], live);
	}

	std::vector<FakeController> controllers;
	std::vector<uint32_t> opened;
	uint32_t reported = 0;
	int live = 0;
	bool ignoresStop = false; // reports every controller whatever the callback answers
};

using Type = ControllerObjectType;

// A stand-in for the main frame's window: the input system only checks that there is one.
int g_window;

class InputTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		// Must precede Init, which enumerates the controllers; otherwise the machine's real
		// joysticks would take part.
		L_Input::SetControllerEnumerator(&enumerator);
	}
	void TearDown() override
	{
		// Kill comes first because it deletes the devices that the live count below is about. It
		// does nothing if the test never started the system or already stopped it.
		L_Input::Kill();
		L_Input::SetControllerEnumerator(nullptr);
		EXPECT_EQ(enumerator.live, 0) << "every controller is released";
		EngineShutdown();
	}

	// A failed ASSERT leaves only this helper, not the test that called it, and needs the void
	// return type.
	void Start()
	{
		ASSERT_TRUE(L_Input::Init(&g_window, 50));
		ASSERT_TRUE(L_Input::IsAcquired());
	}

	static void Key(uint32_t linuxKeyCode, bool pressed) { L_Input::Update(L_InputEvent::Key(linuxKeyCode, pressed)); }

	FakeControllerEnumerator enumerator;
};
}

TEST_F(InputTest, InitNeedsTheWindowAndRunsOnce)
{
	uint32_t codePage = 0;
	EXPECT_FALSE(L_Input::GetCodePage(&codePage)) << "no keyboard yet";
	EXPECT_FALSE(L_Input::Init(nullptr, 50)) << "a foreground keyboard follows a window";
	EXPECT_FALSE(L_Input::IsStarted());
	// The failed Init had already made a keyboard when the window was refused; it must not stay
	// behind.
	EXPECT_EQ(L_Input::GetKeyboard(), nullptr);

	Start();
	EXPECT_TRUE(L_Input::IsStarted());
	EXPECT_FALSE(L_Input::Init(&g_window, 50)) << "already started";
	EXPECT_TRUE(L_Input::GetCodePage(&codePage));
	EXPECT_NE(codePage, 0u);

	L_Input::Update(L_InputEvent::Character('a'));
	L_Input::Update(L_InputEvent::MouseMove(1, 2));
	L_Input::Kill();
	EXPECT_FALSE(L_Input::IsStarted());
	EXPECT_FALSE(L_Input::IsAcquired());
	EXPECT_EQ(L_Input::Characters().GetCount(), 0u);
	EXPECT_EQ(L_Input::MouseMoves().GetCount(), 0u) << "a new run starts with empty queues";
	EXPECT_FALSE(L_Input::AcquireKeyboard(true)) << "no keyboard after Kill";

	// TearDown stops this second run.
	Start(); // the view may be made again
}

TEST_F(InputTest, WheelDeltasQueueWholeNotchesTowardZero)
{
	Start();
	// Held through all the wheel events, so each record should carry this one flag.
	Key(KEY_RIGHTSHIFT, true);
	const struct
	{
		// The cases lie on both sides of a whole notch, where rounding down would differ: -119
		// must give 0, not -1. The ends of the 16-bit range give 32767 / 120 = 273 and -273.
		int32_t delta, notches;
	} cases[] = {{-240, -2}, {60, 0}, {120, 1}, {-119, 0}, {-121, -1}, {360, 3}, {32767, 273}, {-32768, -273}};
	for (const auto& c : cases)
		EXPECT_TRUE(L_Input::Update(L_InputEvent::MouseWheel(c.delta, -5, 70000)));
	// Popping in the order of sending also checks that the queue is first in, first out. The y of
	// 70000 does not fit in 16 bits, so a narrowed coordinate would show.
	for (const auto& c : cases)
	{
		L_MouseWheelRecord record;
		ASSERT_TRUE(L_Input::MouseWheels().Pop(record));
		EXPECT_EQ(record.notches, c.notches) << c.delta;
		EXPECT_EQ(record.x, -5);
		EXPECT_EQ(record.y, 70000);
		EXPECT_EQ(record.modifiers, MODIFIER_RSHIFT);
	}
	EXPECT_EQ(L_Input::MouseWheels().GetCount(), 0u);
}

TEST_F(InputTest, ButtonsAndDoubleClicksAreRecordedWithPositionAndModifiers)
{
	Start();
	Key(KEY_LEFTCTRL, true);
	// Sends all nine pairs of button and action. The x depends on the button, so a record with a
	// mixed-up position is noticed.
	for (uint32_t button : {MOUSE_BUTTON_LEFT, MOUSE_BUTTON_MIDDLE, MOUSE_BUTTON_RIGHT})
	{
		for (uint32_t action : {MOUSE_ACTION_DOWN, MOUSE_ACTION_UP, MOUSE_ACTION_DOUBLE_CLICK})
			EXPECT_TRUE(L_Input::Update(L_InputEvent::MouseButton(button, action, int32_t(button) * 10, -1)));
	}
	for (uint32_t button = 0; button < 3; ++button)
	{
		// Down, up and double click in the order sent, written as plain numbers so that the
		// constants' values are checked as well.
		for (uint32_t action : {1u, 0u, 2u})
		{
			L_MouseButtonRecord record;
			ASSERT_TRUE(L_Input::MouseButtons().Pop(record));
			EXPECT_EQ(record.button, button);
			EXPECT_EQ(record.action, action);
			EXPECT_EQ(record.x, int32_t(button) * 10);
			EXPECT_EQ(record.y, -1);
			EXPECT_EQ(record.modifiers, MODIFIER_LCONTROL);
		}
	}
	L_Input::Update(L_InputEvent::MouseButton(3, MOUSE_ACTION_DOWN, 0, 0)); // no such button
	EXPECT_EQ(L_Input::MouseButtons().GetCount(), 0u);
}

TEST_F(InputTest, NothingIsQueuedWhileNotAcquired)
{
	Start();
	// One event of each recorded kind. The two characters share a queue, so the counts are summed
	// over all four queues and should come to five.
	const L_InputEvent recorded[] = {
		L_InputEvent::Character('x'),
		L_InputEvent::ImeCharacter('y'),
		L_InputEvent::MouseMove(3, 4),
		L_InputEvent::MouseButton(MOUSE_BUTTON_LEFT, MOUSE_ACTION_DOWN, 3, 4),
		L_InputEvent::MouseWheel(120, 3, 4),
	};
	const auto counts = []
	{
		return L_Input::Characters().GetCount() + L_Input::MouseMoves().GetCount() +
			L_Input::MouseButtons().GetCount() + L_Input::MouseWheels().GetCount();
	};

	EXPECT_FALSE(L_Input::Update(L_InputEvent::Activate(false)));
	EXPECT_FALSE(L_Input::IsAcquired());
	for (const L_InputEvent& event : recorded)
		EXPECT_TRUE(L_Input::Update(event)) << "the recorded kinds are handled even when dropped";
	EXPECT_EQ(counts(), 0u);

	L_Input::Update(L_InputEvent::Activate(true));
	EXPECT_TRUE(L_Input::IsAcquired());
	// The same events as before; only the acquisition differs, so it alone explains the five
	// records.
	for (const L_InputEvent& event : recorded)
		L_Input::Update(event);
	EXPECT_EQ(counts(), 5u);

	// The window is activated again while already active: recording goes on.
	L_Input::Update(L_InputEvent::Activate(true));
	EXPECT_TRUE(L_Input::IsAcquired());
	L_Input::Update(L_InputEvent::MouseMove(5, 6));
	EXPECT_EQ(counts(), 6u);

	EXPECT_FALSE(L_Input::Update(L_InputEvent::Key(KEY_A, true))) << "keys go on to the window";
	// A default event has the kind Other, which Update leaves to the window.
	EXPECT_FALSE(L_Input::Update(L_InputEvent{}));
}

TEST_F(InputTest, ModifierFlagsFollowTheRawKeysLeftAndRightApart)
{
	Start();
	const struct
	{
		uint32_t key, flag;
	} modifiers[] = {
		{KEY_LEFTCTRL, MODIFIER_LCONTROL}, {KEY_RIGHTCTRL, MODIFIER_RCONTROL}, {KEY_LEFTSHIFT, MODIFIER_LSHIFT},
		{KEY_RIGHTSHIFT, MODIFIER_RSHIFT}, {KEY_LEFTALT, MODIFIER_LALT}, {KEY_RIGHTALT, MODIFIER_RALT}};
	uint32_t held = 0;
	// The keys go down one at a time and stay down, so each step checks that the new flag joins
	// the earlier ones without disturbing them.
	for (const auto& m : modifiers)
	{
		Key(m.key, true);
		held |= m.flag;
		EXPECT_EQ(L_Input::GetModifiers(), held) << m.key;
	}
	// Queued while all six keys are held and popped after their release. The record must keep the
	// flags of its own moment: 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x20 = 0x3F.
	L_Input::Update(L_InputEvent::MouseMove(1, 1));
	for (const auto& m : modifiers)
	{
		Key(m.key, false);
		held &= ~m.flag;
		EXPECT_EQ(L_Input::GetModifiers(), held) << m.key;
	}
	L_MouseMoveRecord move;
	ASSERT_TRUE(L_Input::MouseMoves().Pop(move));
	EXPECT_EQ(move.modifiers, 0x3Fu);

	Key(KEY_A, true);
	Key(KEY_LEFTMETA, true);
	EXPECT_EQ(L_Input::GetModifiers(), 0u) << "other keys are not modifiers";

	// Keys held when the window goes to the background are released elsewhere, so they are
	// forgotten; the next activation starts with none held.
	Key(KEY_LEFTSHIFT, true);
	L_Input::Update(L_InputEvent::Activate(false));
	EXPECT_EQ(L_Input::GetModifiers(), 0u);
	Key(KEY_RIGHTALT, true); // arrives while inactive: not seen
	// Acquiring reads the key table again, so a key the device had kept from before or during the
	// inactive time would show up as a flag here.
	L_Input::Update(L_InputEvent::Activate(true));
	EXPECT_EQ(L_Input::GetModifiers(), 0u);
	EXPECT_FALSE(L_Input::GetKeyboard()->IsKeyDown(DIK_LSHIFT));
}

TEST_F(InputTest, CharactersAreQueuedAsUtf16Units)
{
	// Set before Init, which reads the locale once and keeps its code page. It is unset straight
	// after, so later tests do not run with a Japanese keyboard.
	setenv("LC_ALL", "ja_JP.UTF-8", 1);
	Start();
	unsetenv("LC_ALL");
	uint32_t codePage = 0;
	ASSERT_TRUE(L_Input::GetCodePage(&codePage));
	EXPECT_EQ(codePage, 932u);

	L_Input::Update(L_InputEvent::Character(u'é'));
	L_Input::Update(L_InputEvent::Character(0x1F600)); // outside the basic plane: two units
	L_Input::Update(L_InputEvent::Character(0x110000)); // no such character
	L_Input::Update(L_InputEvent::ImeCharacter(0xE9)); // single bytes pass unchanged
	L_Input::Update(L_InputEvent::ImeCharacter(0x82A0)); // HIRAGANA LETTER A in code page 932
	L_Input::Update(L_InputEvent::ImeCharacter(0x8200)); // not a character of the code page

	// Six events give five units: one for é, two for 0x1F600, one for the single byte and one for
	// the double-byte character. The two invalid codes add nothing, not even a replacement
	// character.
	const char16_t expected[] = {u'é', 0xD83D, 0xDE00, 0xE9, 0x3042};
	for (char16_t unit : expected)
	{
		char16_t queued = 0;
		ASSERT_TRUE(L_Input::Characters().Pop(queued));
		EXPECT_EQ(queued, unit);
	}
	EXPECT_EQ(L_Input::Characters().GetCount(), 0u);
}

TEST_F(InputTest, QueuesStayBoundedAfterAMillionMouseMoves)
{
	Start();
	constexpr int32_t Moves = 1000000;
	for (int32_t i = 0; i < Moves; ++i)
	{
		// Each move carries its own number in x and, negated, in y, so a popped record tells which
		// move it was.
		L_Input::Update(L_InputEvent::MouseMove(i, -i));
		L_Input::Update(L_InputEvent::Character(char16_t('a' + i % 26)));
	}
	InputQueue<L_MouseMoveRecord>& moves = L_Input::MouseMoves();
	EXPECT_EQ(moves.GetCount(), L_Input::QueueCapacity);
	// 1000000 - 1024 = 998976 records had to make room for newer ones.
	EXPECT_EQ(moves.GetDropped(), uint32_t(Moves) - L_Input::QueueCapacity);
	EXPECT_EQ(L_Input::Characters().GetCount(), L_Input::QueueCapacity);
	// 1024 / 128 = 8 blocks, however many records have passed through.
	EXPECT_EQ(moves.GetBlocksAllocated(), L_Input::QueueCapacity / 128) << "a full queue reuses its nodes";

	// The newest records are the ones kept, oldest first.
	L_MouseMoveRecord record;
	ASSERT_TRUE(moves.Pop(record));
	// The oldest survivor is number 998976, equal to the number dropped because the moves count
	// from 0.
	EXPECT_EQ(record.x, Moves - int32_t(L_Input::QueueCapacity));
	// Stops with one record left, so the newest can be checked by itself.
	while (moves.GetCount() > 1)
		moves.Pop(record);
	ASSERT_TRUE(moves.Pop(record));
	EXPECT_EQ(record.x, Moves - 1);
	EXPECT_EQ(record.y, -(Moves - 1));
}

TEST_F(InputTest, TheKeyboardBuffersChangesAndSignalsItsEvent)
{
	Start();
	bool existed = false;
	// Opening the same name gives access to the event the keyboard signals. The test holds it
	// separately and closes it itself at the end.
	PlatformEvent* event = PlatformEvent::Create("QUELMAR_KEYBOARD", false, false, &existed);
	EXPECT_TRUE(existed) << "the keyboard's notification event is open under its name";
	EXPECT_FALSE(event->Wait(0));

	Key(KEY_A, true);
	EXPECT_TRUE(event->Wait(0));
	EXPECT_FALSE(event->Wait(0)) << "the event resets itself";
	// A repeat changes nothing in the key table, so it neither signals nor adds a record; the read
	// below finds only the press and the release.
	Key(KEY_A, true); // the window system repeats a held key
	EXPECT_FALSE(event->Wait(0));
	Key(KEY_A, false);
	Key(KEY_UNKNOWN, true); // no key number: nothing

	KeyboardDevice& keyboard = *L_Input::GetKeyboard();
	KeyboardRecord records[8];
	// Starts as true, so the check below proves that GetDeviceData writes it.
	bool overflowed = true;
	ASSERT_EQ(keyboard.GetDeviceData(records, 8, &overflowed), 2u);
	EXPECT_FALSE(overflowed);
	EXPECT_EQ(records[0].key, DIK_A);
	EXPECT_EQ(records[0].data, 0x80u);
	EXPECT_EQ(records[1].data, 0u);
	EXPECT_EQ(records[1].sequence, records[0].sequence + 1);

	// A full buffer keeps its oldest changes and reports the loss once.
	for (int i = 0; i < 30; ++i)
	{
		// Thirty presses and releases make 60 changes for a buffer that Start made 50 long.
		Key(KEY_B, true);
		Key(KEY_B, false);
	}
	ASSERT_EQ(keyboard.GetDeviceData(records, 8, &overflowed), 8u);
	EXPECT_TRUE(overflowed);
	EXPECT_EQ(records[0].key, 0x30u); // B
	// Records are still waiting, but the loss was reported by the read before, so the flag is now
	// clear.
	EXPECT_EQ(keyboard.GetDeviceData(records, 8, &overflowed), 8u);
	EXPECT_FALSE(overflowed);
	L_Input::Kill();
	PlatformEvent::Close(event);
}

TEST_F(InputTest, AFifthControllerIsNotCreated)
{
	// Two axes and three buttons are counted; the last object is of another type and adds to
	// neither count.
	const FakeController pad{{Type::Axis, Type::Axis, Type::Button, Type::Button, Type::Button, Type::Other}};
	enumerator.controllers.assign(5, pad);
	Start();
	EXPECT_EQ(L_Input::GetControllerCount(), 4u);
	// The callback answers the fourth report with a stop, so the fifth pad is neither reported nor
	// opened.
	EXPECT_EQ(enumerator.opened, (std::vector<uint32_t>{0, 1, 2, 3}));
	EXPECT_EQ(enumerator.reported, 4u) << "the enumeration stops at the fourth";
	EXPECT_EQ(enumerator.live, 4);
	for (uint32_t i = 0; i < 4; ++i)
	{
		const L_Controller* controller = L_Input::GetController(i);
		ASSERT_NE(controller, nullptr);
		EXPECT_EQ(controller->axisCount, 2u);
		EXPECT_EQ(controller->buttonCount, 3u);
		// The cast holds because every device in this test comes from the fake enumerator.
		const auto& device = static_cast<const FakeControllerDevice&>(*controller->device);
		EXPECT_EQ(device.cooperativeFlags, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
		// One entry for each axis: no range was set on the buttons or on the last object.
		EXPECT_EQ(device.ranges, (std::vector<std::pair<int32_t, int32_t>>{{0, 255}, {0, 255}}));
	}
	EXPECT_EQ(L_Input::GetController(4), nullptr);
}

// The enumerator is an interface others implement; one that does not stop when told to must
// still leave four controllers, not write a fifth past the table.
TEST_F(InputTest, AnEnumeratorThatDoesNotStopStillGetsFourControllers)
{
	enumerator.controllers.assign(7, FakeController{{Type::Button}});
	enumerator.ignoresStop = true;
	Start();
	// All seven are reported, but the callback turns away the last three before it asks for a
	// device, so only four appear as opened.
	EXPECT_EQ(enumerator.reported, 7u);
	EXPECT_EQ(enumerator.opened, (std::vector<uint32_t>{0, 1, 2, 3}));
	EXPECT_EQ(L_Input::GetControllerCount(), 4u);
	EXPECT_EQ(enumerator.live, 4);
}

TEST_F(InputTest, ControllersThatFailSetUpAreDropped)
{
	// After the objects, the flags stand in the order format, level, range, open.
	enumerator.controllers = {
		{{Type::Axis, Type::Key}, false, false, true}, // axis ranges refused: no axes, still a controller
		{{Type::Axis}, true}, // data format refused
		{{Type::Button}, false, true}, // cooperative level refused
		{{Type::Button}, false, false, false, true}, // cannot be opened
		{{Type::Axis, Type::Axis, Type::Axis, Type::Button}},
		{{Type::Button}},
	};
	Start();
	// Four devices were made (the unopenable one does not count, the sixth is never asked
	// for); two survived set-up and close up at the front.
	EXPECT_EQ(enumerator.opened, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
	// Instances 0, 1, 2 and 4 fill the four slots. 1 and 2 then fail set-up, so 0 stays first and
	// 4 moves up to second.
	ASSERT_EQ(L_Input::GetControllerCount(), 2u);
	EXPECT_EQ(enumerator.live, 2);
	// The refused range costs the axis its place in the count, while the key counts as a button.
	EXPECT_EQ(L_Input::GetController(0)->axisCount, 0u);
	EXPECT_EQ(L_Input::GetController(0)->buttonCount, 1u);
	// Three axes identify this as instance 4, moved forward together with its own counts.
	EXPECT_EQ(L_Input::GetController(1)->axisCount, 3u);
	EXPECT_EQ(L_Input::GetController(1)->buttonCount, 1u);
}
