// The History window's images, drawn by the program: one 30-pixel square per history category
// 0 to 11 (the category is the image's index), on a magenta mask.
#pragma once

#include <memory>

class wxImageList;

// Twelve images, with room for eighteen.
std::unique_ptr<wxImageList> MakeHistoryImages();
