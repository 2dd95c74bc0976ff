#include "L_Fatal.h"

#include "Interlocked.h"
#include "MessagePresenter.h"
#include "PlatformDebug.h"

#include <atomic>
#include <cstdlib>

namespace
{
struct L_FatalHandler
{
	FatalHandlerCallback callback;
	void* userData;
};

// One process-wide instance. The nesting counter starts at -1 as initialised data: the entry
// that raises it to 0 is the outermost one.
struct FatalSystem
{
	bool ready = false;
	InterlockedLong nesting{-1};
	std::atomic<bool> messageShown{false};
	char16_t* messageBuffer = nullptr;
	L_FatalHandler* slots = nullptr;
	// The active handlers and the free slots, each at most 64 long.
	L_FatalHandler** active = nullptr;
	int activeCount = 0;
	L_FatalHandler** freeSlots = nullptr;
	int freeCount = 0;
};

FatalSystem& System()
{
	static FatalSystem system;
	return system;
}
}

bool IsDebuggerAttached()
{
	return IsDebuggerPresent();
}

void InitFatalErrors()
{
	FatalSystem& system = System();
	if (system.ready)
		return;
	system.messageBuffer = new char16_t[FatalMessageCapacity];
	system.messageBuffer[0] = 0;
	system.slots = new L_FatalHandler[FatalHandlerSlots]{};
	system.active = new L_FatalHandler*[FatalHandlerSlots];
	system.freeSlots = new L_FatalHandler*[FatalHandlerSlots];
	system.activeCount = 0;
	for (int i = 0; i < FatalHandlerSlots; ++i)
		system.freeSlots[i] = &system.slots[i];
	system.freeCount = FatalHandlerSlots;
	system.ready = true;
}

void ShutdownFatalErrors()
{
	FatalSystem& system = System();
	if (!system.ready)
		return;
	system.ready = false;
	system.activeCount = 0;
	system.freeCount = 0;
	delete[] system.messageBuffer;
	delete[] system.slots;
	delete[] system.active;
	delete[] system.freeSlots;
	system.messageBuffer = nullptr;
	system.slots = nullptr;
	system.active = nullptr;
	system.freeSlots = nullptr;
}

bool IsFatalSystemReady()
{
	return System().ready;
}

bool AddFatalHandler(FatalHandlerCallback callback, void* userData)
{
	FatalSystem& system = System();
	if (!system.ready || system.freeCount == 0 || callback == nullptr)
		return false;
	L_FatalHandler* slot = system.freeSlots[--system.freeCount];
	slot->callback = callback;
	slot->userData = userData;
	system.active[system.activeCount++] = slot;
	return true;
}

void RunFatalHandlers()
{
	FatalSystem& system = System();
	if (!system.ready)
		return;
	if (InterlockedIncrement(system.nesting) <= 0)
	{
		// Taken slots are not returned: a handler runs at most once per process.
		while (system.activeCount > 0)
		{
			L_FatalHandler* handler = system.active[--system.activeCount];
			handler->callback(handler->userData);
		}
	}
	InterlockedDecrement(system.nesting);
}

void ShowFatalMessage(const char16_t* message)
{
	FatalSystem& system = System();
	InterlockedIncrement(system.nesting);
	// Only one message per process: a fatal raised while the handlers run has shown nothing
	// yet, so it is the one that reports; one raised while the box is up shows no second box.
	if (!system.messageShown.exchange(true))
	{
		char16_t fallback[FatalMessageCapacity];
		char16_t* buffer = system.messageBuffer != nullptr ? system.messageBuffer : fallback;
		int length = 0;
		if (message != nullptr)
			for (; length < FatalMessageCapacity - 1 && message[length] != 0; ++length)
				buffer[length] = message[length];
		buffer[length] = 0;
		PresentMessage(buffer, u"Quelmar Fatal", FatalMessageStyle);
	}
	else if (IsDebuggerAttached())
		DebugBreak();
	InterlockedDecrement(system.nesting);
}

void FatalError(const char16_t* message, const char*)
{
	RunFatalHandlers();
	ShowFatalMessage(message);
	if (IsDebuggerAttached())
	{
		DebugBreak();
		return;
	}
	std::exit(1);
}
