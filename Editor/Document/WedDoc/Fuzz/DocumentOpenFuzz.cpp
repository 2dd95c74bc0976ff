// Opens arbitrary bytes as a world file in the editor's document, as File Open does: the
// document controller, the world's load and the document's builds of its items from the world's
// records, on the sample content with the document's tables and model list, a headless
// rasterizer and the engine's managers as the view starts them. A hostile file may fail to
// open, never crash; a failed open leaves a fresh document as always.
//
// Each input is opened, then an empty file, whose failed open throws the world away again, so
// every input starts from the same document and gives back what it took. The document works in
// the content's folder, as the editor does, and the fuzzer in its own between inputs (its corpus
// and artifacts are named relative to it); at exit everything is shut down in the editor's order,
// so that what the engine's managers hold is given back before the leak check.
#include "CWedDoc.h"
#include "DocumentController.h"
#include "DocumentPrompts.h"
#include "EffectPools.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_ClothSystem.h"
#include "L_LakeManager.h"
#include "L_MaterialManager.h"
#include "L_Path.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "L_Startup.h"
#include "L_TerrainManager.h"
#include "MessagePresenter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
void Quiet(const char16_t*, const char16_t*, uint32_t) {}

// The designer keeps no changes and builds no new level.
class DeclinePrompts : public DocumentPrompts
{
public:
	Answer AskYesNoCancel(const L_String&) override { return AnswerNo; }
	bool AskSavePath(const L_String&, L_String&) override { return false; }
};

struct OpenedEditor
{
	std::filesystem::path fuzzerFolder;
	std::filesystem::path documentFolder;
	std::string folder = "/tmp/tovara-document-fuzz-" + std::to_string(getpid());
	std::string input = folder + "/Input.wor";
	std::string empty = folder + "/Empty.wor";
	CWedDoc* document = nullptr;
	DeclinePrompts prompts; // and no views to tell
	DocumentController* controller = nullptr;

	~OpenedEditor()
	{
		std::remove(input.c_str());
		std::remove(empty.c_str());
		rmdir(folder.c_str());
	}
};

// Runs in the document's folder and goes back to the fuzzer's.
struct InDocumentFolder
{
	explicit InDocumentFolder(const OpenedEditor& editor) : back(editor.fuzzerFolder)
	{
		std::filesystem::current_path(editor.documentFolder, ignored);
	}
	~InDocumentFolder() { std::filesystem::current_path(back, ignored); }
	std::filesystem::path back;
	std::error_code ignored;
};

void ShutDown();

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	const bool written = std::fwrite(data, 1, size, file) == size;
	return std::fclose(file) == 0 && written;
}

// The editor as the shell starts it: the document (its archives and tables from the content),
// then the view's part: the rasterizer, the effect pools, the cloth system, the terrain and lake
// managers on the document's terrain-set archive, and the model list.
OpenedEditor& Editor()
{
	static OpenedEditor editor;
	if (editor.controller != nullptr)
		return editor;
	std::error_code error;
	editor.fuzzerFolder = std::filesystem::current_path(error);
	EngineStartup();
	SetMessagePresenter(Quiet);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	settings.windowed = true;
	static int window = 0;
	if (!L_Rasterizer::Init(settings, &window))
		std::abort();
	L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
	L_MaterialManager::Init();
	if (!InitEffectPools())
		std::abort();
	CWedDocSetup setup;
	setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
	editor.document = new CWedDoc(setup);
	editor.documentFolder = std::filesystem::current_path(error);
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
	archives[L_TerrainManager::ArchiveCount - 1] =
		L_ArchiveRegistry::Instance().GetArchive(editor.document->GetArchiveNode(ContentTerrainSets));
	if (!L_TerrainManager::Init(archives) || !L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr) ||
		!editor.document->LoadModelList())
		std::abort();
	editor.controller = new DocumentController(*editor.document, editor.prompts, nullptr);
	const uint8_t nothing = 0;
	if (!editor.controller->Start() || (mkdir(editor.folder.c_str(), 0700) != 0 && errno != EEXIST) ||
		!WriteFile(editor.empty, &nothing, 0))
		std::abort();
	std::filesystem::current_path(editor.fuzzerFolder, error);
	std::atexit(ShutDown);
	return editor;
}

void ShutDown()
{
	OpenedEditor& editor = Editor();
	delete editor.controller;
	delete editor.document; // gives its terrain, lakes and models back before the managers go
	editor.controller = nullptr;
	editor.document = nullptr;
	L_LakeManager::Kill();
	L_TerrainManager::Kill();
	FreeEffectPools();
	L_MaterialManager::Kill();
	GetResourceDatabase().Clear();
	L_ArchiveRegistry::Instance().Clear();
	L_ClothSystem::Shutdown();
	L_Rasterizer::Kill();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	OpenedEditor& editor = Editor();
	if (!WriteFile(editor.input, data, size))
		std::abort();
	const InDocumentFolder inside(editor);
	L_String input, empty;
	ProgramPath(editor.input.c_str(), input);
	ProgramPath(editor.empty.c_str(), empty);
	editor.controller->OpenDocument(input);
	// Back to no world: an open that fails after the document was changed starts a fresh one.
	if (editor.controller->OpenDocument(empty) || editor.document->IsWorldLoaded())
		std::abort();
	return 0;
}
