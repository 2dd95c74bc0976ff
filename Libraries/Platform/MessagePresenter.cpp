/*
 * Hands messages to an exchangeable presenter function, or to stderr when none is installed. The
 * presenter is held in an atomic pointer, so it can be swapped while messages are being shown. The
 * stderr route converts the text piece by piece in a fixed buffer.
 */
#include "MessagePresenter.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<MessagePresenterFn> g_presenter{nullptr};

// Writes UTF-16 text to stderr as UTF-8 through a stack buffer: the fatal path presents
// "Out of memory." when the heap has nothing left, so this must not allocate. Unpaired
// surrogates become U+FFFD.
void WriteUtf8(const char16_t* text)
{
	if (text == nullptr)
		return;
	char buffer[256];
	size_t used = 0;
	for (const char16_t* p = text; *p != 0; ++p)
	{
		uint32_t code = *p;
		// Reading p[1] stays inside the text: at the last character it is the terminating zero,
		// which is no low surrogate.
		if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
		{
			// For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
			code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00);
			++p;
		}
		else if (code >= 0xD800 && code <= 0xDFFF)
			code = 0xFFFD;
		// A code point takes at most 4 bytes, so flushing here keeps sequences whole.
		if (used + 4 > sizeof(buffer))
		{
			std::fwrite(buffer, 1, used, stderr);
			used = 0;
		}
		if (code < 0x80)
			buffer[used++] = char(code);
		else if (code < 0x800)
		{
			buffer[used++] = char(0xC0 | (code >> 6));
			buffer[used++] = char(0x80 | (code & 0x3F));
		}
		else if (code < 0x10000)
		{
			buffer[used++] = char(0xE0 | (code >> 12));
			buffer[used++] = char(0x80 | ((code >> 6) & 0x3F));
			buffer[used++] = char(0x80 | (code & 0x3F));
		}
		else
		{
			buffer[used++] = char(0xF0 | (code >> 18));
			buffer[used++] = char(0x80 | ((code >> 12) & 0x3F));
			buffer[used++] = char(0x80 | ((code >> 6) & 0x3F));
			buffer[used++] = char(0x80 | (code & 0x3F));
		}
	}
	std::fwrite(buffer, 1, used, stderr);
}
}

void PresentMessageOnStderr(const char16_t* text, const char16_t* caption, uint32_t)
{
	WriteUtf8(caption);
	std::fputs(": ", stderr);
	WriteUtf8(text);
	std::fputc('\n', stderr);
	std::fflush(stderr);
}

void PresentMessage(const char16_t* text, const char16_t* caption, uint32_t style)
{
	// Loaded once, so the null test and the call use the same pointer.
	MessagePresenterFn presenter = g_presenter.load();
	(presenter != nullptr ? presenter : PresentMessageOnStderr)(text, caption, style);
}

MessagePresenterFn SetMessagePresenter(MessagePresenterFn presenter)
{
	return g_presenter.exchange(presenter);
}
