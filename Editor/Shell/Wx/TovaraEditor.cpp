// The world editor's program: the command line read before any window, the engine started
// first and stopped last, and the toolkit's application in between.
#include "CWedApp.h"
#include "CWedDoc.h"
#include "EditorCommandLine.h"
#include "EditorProcess.h"
#include "EditorTools.h"
#include "L_UserFiles.h"

#include <cstdio>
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
	options.contentFolder = line.content.empty() ? std::string(TOVARA_DEFAULT_CONTENT) : line.content;
	std::error_code error;
	options.contentFolder = std::filesystem::absolute(options.contentFolder, error).string();
	// A content folder the program could not carry would be read at another place: refused, as
	// every name the user gives is, before anything is read.
	L_String content;
	std::string refusal;
	if (!UserProgramPath(options.contentFolder.c_str(), content, refusal))
	{
		std::fprintf(stderr, "TovaraEditor: %s\n", refusal.c_str());
		return 1;
	}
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
			std::fprintf(stderr, "TovaraEditor: no display to show the editor on (is DISPLAY set?)\n");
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
