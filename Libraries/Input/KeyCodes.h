// Keyboard key numbers as the input system counts them: the DirectInput key numbers (PC scan
// codes, with 0x80 added for the extended keys), kept with their own values, and their mapping
// from the key codes of the Linux input layer that the window system reports.
#pragma once

#include <cstdint>

enum : uint32_t
{
	DIK_ESCAPE = 0x01,
	DIK_1 = 0x02,
	DIK_0 = 0x0B,
	DIK_MINUS = 0x0C,
	DIK_EQUALS = 0x0D,
	DIK_BACK = 0x0E,
	DIK_TAB = 0x0F,
	DIK_Q = 0x10,
	DIK_P = 0x19,
	DIK_RETURN = 0x1C,
	DIK_LCONTROL = 0x1D,
	DIK_A = 0x1E,
	DIK_L = 0x26,
	DIK_LSHIFT = 0x2A,
	DIK_Z = 0x2C,
	DIK_M = 0x32,
	DIK_RSHIFT = 0x36,
	DIK_MULTIPLY = 0x37,
	DIK_LMENU = 0x38,
	DIK_SPACE = 0x39,
	DIK_CAPITAL = 0x3A,
	DIK_F1 = 0x3B,
	DIK_F10 = 0x44,
	DIK_NUMLOCK = 0x45,
	DIK_SCROLL = 0x46,
	DIK_NUMPAD7 = 0x47,
	DIK_DECIMAL = 0x53,
	DIK_OEM_102 = 0x56,
	DIK_F11 = 0x57,
	DIK_F12 = 0x58,
	DIK_F13 = 0x64,
	DIK_F14 = 0x65,
	DIK_F15 = 0x66,
	DIK_KANA = 0x70,
	DIK_ABNT_C1 = 0x73,
	DIK_CONVERT = 0x79,
	DIK_NOCONVERT = 0x7B,
	DIK_YEN = 0x7D,
	DIK_NUMPADEQUALS = 0x8D,
	DIK_PREVTRACK = 0x90,
	DIK_KANJI = 0x94,
	DIK_NEXTTRACK = 0x99,
	DIK_NUMPADENTER = 0x9C,
	DIK_RCONTROL = 0x9D,
	DIK_MUTE = 0xA0,
	DIK_CALCULATOR = 0xA1,
	DIK_PLAYPAUSE = 0xA2,
	DIK_MEDIASTOP = 0xA4,
	DIK_VOLUMEDOWN = 0xAE,
	DIK_VOLUMEUP = 0xB0,
	DIK_WEBHOME = 0xB2,
	DIK_NUMPADCOMMA = 0xB3,
	DIK_DIVIDE = 0xB5,
	DIK_SYSRQ = 0xB7,
	DIK_RMENU = 0xB8,
	DIK_PAUSE = 0xC5,
	DIK_HOME = 0xC7,
	DIK_UP = 0xC8,
	DIK_PRIOR = 0xC9,
	DIK_LEFT = 0xCB,
	DIK_RIGHT = 0xCD,
	DIK_END = 0xCF,
	DIK_DOWN = 0xD0,
	DIK_NEXT = 0xD1,
	DIK_INSERT = 0xD2,
	DIK_DELETE = 0xD3,
	DIK_LWIN = 0xDB,
	DIK_RWIN = 0xDC,
	DIK_APPS = 0xDD,
	DIK_POWER = 0xDE,
	DIK_SLEEP = 0xDF,
	DIK_WAKE = 0xE3,
	DIK_WEBSEARCH = 0xE5,
	DIK_WEBFAVORITES = 0xE6,
	DIK_WEBREFRESH = 0xE7,
	DIK_WEBSTOP = 0xE8,
	DIK_WEBFORWARD = 0xE9,
	DIK_WEBBACK = 0xEA,
	DIK_MYCOMPUTER = 0xEB,
	DIK_MAIL = 0xEC,
	DIK_MEDIASELECT = 0xED,
};

// The number of key numbers, and so the size of the keyboard's device state in bytes.
constexpr uint32_t KeyboardKeyCount = 256;

// The key number of a Linux input key code (KEY_*), 0 for a key the keyboard has no number for.
uint32_t DikFromLinuxKeyCode(uint32_t linuxKeyCode);

// The window system's hardware key codes (X11 and XKB, which GTK reports) are the Linux key
// codes plus 8; 0 for codes below that.
uint32_t LinuxKeyCodeFromXkbKeyCode(uint32_t xkbKeyCode);
