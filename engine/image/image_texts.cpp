#include "image_texts.h"

#include "afx/module.h"

namespace imagetext {

namespace {

struct Entry {
  unsigned id;
  const char* text;
};

const Entry kTexts[] = {
    {PaletteSizeGetting, "--IMGMSG: Getting pallete with size "},
    {PaletteGot, "--IMGMSG: Got pallete."},
    {BytesGetting, "--IMGMSG: Getting "},
    {BytesGot, "--IMGMSG: Got bytes."},
    {ImageGetting, "--IMGMSG: Getting image."},
    {ImageGot, "--IMGMSG: Got image."},
    {ReducingColors, "Reducing colors..."},
    {Processing, "Processing..."},
    {Appended, "--IMGMSG: Appended "},
    {TryingToAppend, "--IMGMSG: Trying to append "},
    {Allocated, "--IMGMSG: Allocated "},
    {InputInterleave, "Input color interleave: "},
    {CreatingImage, "--IMGMSG: Creating a new image."},
    {ReleasingImage, "--IMGMSG: Releasing image:"},
    {ReleasingProgress, "--IMGMSG: Releasing progress object:"},
    {OpenedForRead, "--IMGMSG: Opened image for read."},
    {OpenedForWrite, "--IMGMSG: Opened image for write."},
    {Copying, "Copying..."},
    {CopyingToFile, "--IMGMSG: Copying image to file "},
    {CopiedImage, "--IMGMSG: Copied image."},
    {CopyingImage, "--IMGMSG: Copying image."},
    {TransformingWith, "--IMGMSG: Transforming with "},
    {TransformingToMemory, "--IMGMSG: Transforming to memory with "},
    {Rotating90, "--IMGMSG: Rotating 90."},
    {RotationDone, "--IMGMSG: Rotation done."},
    {Rotating180, "--IMGMSG: Rotating 180."},
    {Rotating270, "--IMGMSG: Rotating 270."},
    {Mirroring, "--IMGMSG: Mirroring."},
    {MirroringDone, "--IMGMSG: Mirroring done."},
    {Mirroring90, "--IMGMSG: Mirroring 90."},
    {Mirroring180, "--IMGMSG: Mirroring 180."},
    {Mirroring270, "--IMGMSG: Mirroring 270."},
    {Dithering, "--IMGMSG: Dithering."},
    {DitheringCaption, "Dithering..."},
    {DitheringDone, "--IMGMSG: Dithering done."},
    {ReadingData, "Reading Data..."},
    {Transforming, "Transforming..."},
    {WritingData, "Writing Data..."},
};

}  // namespace

const char* BuiltIn(unsigned id) {
  for (const Entry& e : kTexts)
    if (e.id == id) return e.text;
  return "";
}

std::string Text(unsigned id) {
  std::string text = afx::LoadString(id);
  if (text.empty()) text = BuiltIn(id);
  return text;
}

}  // namespace imagetext
