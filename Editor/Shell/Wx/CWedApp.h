// The editor's application: the settings store, the recent files, the one document and its
// controller, the main frame, sound output, and the event filter that hands every key and
// mouse event to the engine's input before the windows see it. Start-up runs in two steps: the
// frame is made and shown, then, once its 3D view is on the screen, the view starts the engine
// and the command line's world opens.
#pragma once

#include "RecentFileList.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class CMainFrame;
class CWedDoc;
class DocumentController;
class FocusReturn;
class PcmMixer;
class Sdl2PcmSink;
class TickSource;
class TimerClock;
class WxColourChooser;
class WxProgressSink;
class WxSettingsStore;

struct EditorOptions
{
	std::string contentFolder; // the content tree
	std::string world; // a world file to open; empty: none
	int32_t toolCommand = 0; // the tool mode to start in; 0: the default
	int32_t quitAfter = -1; // timer-5 ticks after start-up before the editor closes; -1: never
	std::string screenshot; // PNG of the window's pixels, taken before a --quit-after close
	std::string saveAs; // the world saved here through Save As before a --quit-after close; empty: none
	std::string configPath; // the settings file; empty: the user's
	TickSource* tickSource = nullptr; // null: the frame's window timers
	bool sound = true; // false: no sound output is opened
	PcmMixer* mixer = nullptr; // sound mixed into a mixer the caller drains (the test rig's); null: the app's own output
	TimerClock* soundClock = nullptr; // with a mixer: the sound system's clock; its owner runs the streaming ticks

	// A run that ends by itself, with nobody to answer a box: its messages go to stderr only.
	bool IsScripted() const { return quitAfter >= 0 || !saveAs.empty(); }
};

class CWedApp final : public wxApp
{
public:
	// The document lives in document, which the program's stop destroys after the toolkit has
	// gone.
	CWedApp(const EditorOptions& options, std::unique_ptr<CWedDoc>& document);
	~CWedApp() override;

	bool OnInit() override;
	int OnExit() override;
	int FilterEvent(wxEvent& event) override;

	// Start-up and close as the program runs them; the test rig runs them again to restart.
	bool StartEditor();
	bool IsEditorReady() const { return m_ready; }
	// After the frame is gone: the settings written, sound and the document's shell let go.
	void StopEditor();

	CMainFrame* GetMainFrame() const { return m_frame; }
	DocumentController* GetController() const { return m_controller.get(); }
	WxSettingsStore* GetSettings() const { return m_store.get(); }
	RecentFileList& GetRecentFiles() { return m_recentFiles; }
	const EditorOptions& GetOptions() const { return m_options; }
	EditorOptions& GetOptions() { return m_options; }
	// 0, or 1 when a scripted run showed a message or could not write what it was asked to.
	int GetExitStatus() const { return m_exitStatus; }
	// File Save As with the path already chosen (a scripted run's --save-as): true when the
	// world was written there and the document took that name. A failure says why once, on
	// stderr (the world's open or the save itself may already have).
	bool SaveWorldAs(const std::string& path);
	// The window's pixels as a PNG file (a scripted run's --screenshot), written as a world is:
	// a name refused, or a file that cannot be written (a pipe, a folder), is said once.
	bool SaveScreenshot(const std::string& path);

private:
	void FinishStart();
	void OnActivateApp(wxActivateEvent& event);
	// The one road for the editor's becoming the active application or leaving it.
	void SetApplicationActive(bool active);
	bool IsApplicationActive() const;
	static bool HasActiveWindow(); // one of the program's top-level windows
	void OnPictureTick();
	void OnFrameDestroyed(wxWindowDestroyEvent& event);

	EditorOptions m_options;
	std::unique_ptr<CWedDoc>& m_document;
	std::unique_ptr<WxSettingsStore> m_store;
	RecentFileList m_recentFiles;
	std::unique_ptr<DocumentController> m_controller;
	std::unique_ptr<FocusReturn> m_focusReturn; // the frame's, while it stands
	std::unique_ptr<WxProgressSink> m_progress;
	std::unique_ptr<PcmMixer> m_mixer;
	std::unique_ptr<Sdl2PcmSink> m_sink;
	std::unique_ptr<WxColourChooser> m_colourChooser; // over the document's custom colours
	CMainFrame* m_frame = nullptr;
	wxTimer m_startRetry; // the second step of start-up again, until the view is on the screen
	bool m_ready = false;
	int32_t m_ticksAfterStart = 0;
	int m_exitStatus = 0;
	bool m_worldRefused = false; // the world of the options could not be opened, and said why
};
