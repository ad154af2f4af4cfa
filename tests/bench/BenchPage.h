// The page the drawing benchmarks draw: 1024 x 768 with a picture background and 50
// objects (texts, shapes, pictures plain, keyed and blended, push and bitmap buttons)
// in a grid of 10 x 5 cells of 100 x 150 pixels.
#pragma once

#include <string>

#include "document/ObjectKind.h"
#include "docwriter/RecordWriter.h"

namespace benchpage {

inline constexpr int kWidth = 1024;
inline constexpr int kHeight = 768;

// w x h pixels of a pattern that differs by seed.
docwriter::PictureRecord Pattern(int w, int h, unsigned seed);

// The page, named `name`; seed varies its pictures.
docwriter::PageRecord FiftyObjectPage(const std::string& name, unsigned seed = 1);

}  // namespace benchpage
