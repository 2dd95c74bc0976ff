#include "KeyCodes.h"

#include <linux/input-event-codes.h>

namespace
{
struct KeyPair
{
	uint32_t linuxCode;
	uint32_t dik;
};

// The Linux codes up to KEY_F12 are the PC scan codes themselves (KEY_ESC is 1, KEY_LEFTCTRL 0x1D,
// KEY_KPDOT 0x53). Past them the Linux numbering runs its own way, and the extended keys that
// share a scan code with a main-block key (right Ctrl and Alt, the arrows, keypad Enter) carry
// 0x80 in the key number.
constexpr KeyPair LaterKeys[] = {
	{KEY_RO, DIK_ABNT_C1},
	{KEY_HENKAN, DIK_CONVERT},
	{KEY_KATAKANAHIRAGANA, DIK_KANA},
	{KEY_MUHENKAN, DIK_NOCONVERT},
	{KEY_KPENTER, DIK_NUMPADENTER},
	{KEY_RIGHTCTRL, DIK_RCONTROL},
	{KEY_KPSLASH, DIK_DIVIDE},
	{KEY_SYSRQ, DIK_SYSRQ},
	{KEY_RIGHTALT, DIK_RMENU},
	{KEY_HOME, DIK_HOME},
	{KEY_UP, DIK_UP},
	{KEY_PAGEUP, DIK_PRIOR},
	{KEY_LEFT, DIK_LEFT},
	{KEY_RIGHT, DIK_RIGHT},
	{KEY_END, DIK_END},
	{KEY_DOWN, DIK_DOWN},
	{KEY_PAGEDOWN, DIK_NEXT},
	{KEY_INSERT, DIK_INSERT},
	{KEY_DELETE, DIK_DELETE},
	{KEY_MUTE, DIK_MUTE},
	{KEY_VOLUMEDOWN, DIK_VOLUMEDOWN},
	{KEY_VOLUMEUP, DIK_VOLUMEUP},
	{KEY_POWER, DIK_POWER},
	{KEY_KPEQUAL, DIK_NUMPADEQUALS},
	{KEY_PAUSE, DIK_PAUSE},
	{KEY_KPCOMMA, DIK_NUMPADCOMMA},
	{KEY_HANJA, DIK_KANJI},
	{KEY_YEN, DIK_YEN},
	{KEY_LEFTMETA, DIK_LWIN},
	{KEY_RIGHTMETA, DIK_RWIN},
	{KEY_COMPOSE, DIK_APPS},
	{KEY_STOP, DIK_WEBSTOP},
	{KEY_CALC, DIK_CALCULATOR},
	{KEY_SLEEP, DIK_SLEEP},
	{KEY_WAKEUP, DIK_WAKE},
	{KEY_MAIL, DIK_MAIL},
	{KEY_BOOKMARKS, DIK_WEBFAVORITES},
	{KEY_COMPUTER, DIK_MYCOMPUTER},
	{KEY_BACK, DIK_WEBBACK},
	{KEY_FORWARD, DIK_WEBFORWARD},
	{KEY_NEXTSONG, DIK_NEXTTRACK},
	{KEY_PLAYPAUSE, DIK_PLAYPAUSE},
	{KEY_PREVIOUSSONG, DIK_PREVTRACK},
	{KEY_STOPCD, DIK_MEDIASTOP},
	{KEY_HOMEPAGE, DIK_WEBHOME},
	{KEY_REFRESH, DIK_WEBREFRESH},
	{KEY_F13, DIK_F13},
	{KEY_F14, DIK_F14},
	{KEY_F15, DIK_F15},
	{KEY_SEARCH, DIK_WEBSEARCH},
	{KEY_MEDIA, DIK_MEDIASELECT}};
}

uint32_t DikFromLinuxKeyCode(uint32_t linuxKeyCode)
{
	// Two codes of the scan-code range have no key: 84 is unassigned in both numberings, and
	// KEY_ZENKAKUHANKAKU (85) has no key number.
	if (linuxKeyCode >= KEY_ESC && linuxKeyCode <= KEY_F12 && linuxKeyCode != 84 && linuxKeyCode != KEY_ZENKAKUHANKAKU)
		return linuxKeyCode;
	for (const KeyPair& pair : LaterKeys)
	{
		if (pair.linuxCode == linuxKeyCode)
			return pair.dik;
	}
	return 0;
}

uint32_t LinuxKeyCodeFromXkbKeyCode(uint32_t xkbKeyCode)
{
	return xkbKeyCode >= 8 ? xkbKeyCode - 8 : 0;
}
