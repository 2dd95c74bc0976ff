// The world editor's program: the command line read before any window, the engine started
// first and stopped last, and the toolkit's application in between.
#include "CWedApp.h"
#include "CWedDoc.h"
#include "EditorCommandLine.h"
#include "EditorProcess.h"
#include "EditorTools.h"
#include "L_UserFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
// A world named relative to where the editor was started is found there; any other name is the
// document's to find under the content's Levels folders. Whatever is there is taken, a folder or
// a pipe too, so that the refusal names what the user named.
std::string WorldPathFor(const std::string& world)
{
	if (world.empty())
		return world;
	std::error_code error;
	const std::filesystem::path path(world);
	if (path.is_relative() && std::filesystem::exists(path, error))
		return std::filesystem::absolute(path, error).string();
	return world;
}

// A failed check of the toolkit is a fault of the editor's, reported on stderr. The toolkit's
// own handler shows a box whose Stop ends the program without asking to save the world, and
// Debian's toolkit keeps its checks on.
void ReportToolkitAssertion(const wxString& file, int line, const wxString& function, const wxString& condition, const wxString& message)
{
	std::fprintf(stderr, "TovaraEditor: toolkit assertion at %s:%d in %s(): %s %s\n", file.utf8_str().data(), line,
		function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
	std::fflush(stderr);
}
}

int main(int argc, char** argv)
{
	EditorCommandLine line;
	if (!ParseEditorCommandLine(argc, argv, line))
		return 2;
	if (line.help)
	{
		std::fputs(EditorUsage().c_str(), stdout);
		return 0;
	}

	EditorOptions options;
	// The content is read from a folder, checked before anything starts: a name the program
	// could not carry would be read at another place, and anything else (a file, a pipe, nothing)
	// would leave the editor reading the folder it was started in. A --content that names no such
	// folder is a mistake on the command line; the build's own content missing is not.
	const std::string content = line.content.empty() ? std::string(TOVARA_DEFAULT_CONTENT) : line.content;
	L_String folder;
	std::string refusal;
	if (!UserReadableFolder(content.c_str(), folder, refusal))
	{
		std::fprintf(stderr, "TovaraEditor: %s%s\n", line.content.empty() ? "the build's sample content: " : "--content: ", refusal.c_str());
		return line.content.empty() ? 1 : 2;
	}
	std::error_code error;
	options.contentFolder = std::filesystem::absolute(content, error).string();
	options.world = WorldPathFor(line.world);
	options.toolCommand = line.toolCommand;
	options.quitAfter = line.quitAfter;
	options.screenshot = line.screenshot.empty() ? line.screenshot : std::filesystem::absolute(line.screenshot, error).string();
	options.saveAs = line.saveAs.empty() ? line.saveAs : std::filesystem::absolute(line.saveAs, error).string();
	// A save from the command line waits for the first drawn frame unless told to wait longer.
	if (!options.saveAs.empty() && options.quitAfter < 0)
		options.quitAfter = 1;

	wxSetAssertHandler(&ReportToolkitAssertion);
	StartEditorProcess();
	RegisterEditorTools();
	std::unique_ptr<CWedDoc> document;
	int status = 0;
	{
		CWedApp* app = new CWedApp(options, document);
		wxApp::SetInstance(app);
		int wxArgc = 1;
		char* wxArgv[] = {argv[0], nullptr};
		// The toolkit deletes the application when it cleans up; its status is read before.
		if (!wxEntryStart(wxArgc, wxArgv))
		{
			const char* display = std::getenv("DISPLAY");
			if (display == nullptr || *display == 0)
				std::fprintf(stderr, "TovaraEditor: no display to show the editor on (DISPLAY is not set)\n");
			else
				std::fprintf(stderr, "TovaraEditor: the display %s cannot be opened\n", display);
			StopEditorProcess(document);
			return 1;
		}
		if (app->CallOnInit())
		{
			app->OnRun();
			status = app->GetExitStatus();
		}
		else
			status = 1;
		app->OnExit();
		wxEntryCleanup();
	}
	StopEditorProcess(document);
	return status;
}
