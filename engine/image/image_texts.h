// The image store's texts: diagnostic lines, progress captions and dump
// labels. Each has its string-table id; the engine's string table may carry
// the text, and the built-in copy answers when it does not (a program that
// links the store without the engine's resources, such as a test).
#pragma once

#include <string>

namespace imagetext {

enum : unsigned {
  PaletteSizeGetting = 2763,  // "--IMGMSG: Getting pallete with size "
  PaletteGot = 2764,
  BytesGetting = 2765,
  BytesGot = 2766,
  ImageGetting = 2767,
  ImageGot = 2768,
  ReducingColors = 2769,  // caption
  Processing = 2770,      // caption
  Appended = 2771,
  TryingToAppend = 2772,
  Allocated = 2773,
  InputInterleave = 2774,
  CreatingImage = 2775,
  ReleasingImage = 2776,
  ReleasingProgress = 2777,
  OpenedForRead = 2778,
  OpenedForWrite = 2779,
  Copying = 2728,  // caption
  CopyingToFile = 2729,
  CopiedImage = 2730,
  CopyingImage = 2731,
  TransformingWith = 2732,
  TransformingToMemory = 2733,
  Rotating90 = 2734,
  RotationDone = 2735,
  Rotating180 = 2736,
  Rotating270 = 2737,
  Mirroring = 2738,
  MirroringDone = 2739,
  Mirroring90 = 2740,
  Mirroring180 = 2741,
  Mirroring270 = 2742,
  Dithering = 2743,
  DitheringCaption = 2744,  // caption
  DitheringDone = 2745,
  ReadingData = 3288,   // caption
  Transforming = 3289,  // caption
  WritingData = 3290,   // caption
};

// The text of an id: the module's string table first, else the built-in
// copy; empty for an id the store does not know.
std::string Text(unsigned id);

// The built-in copy alone.
const char* BuiltIn(unsigned id);

}  // namespace imagetext
