/*
 * Gives bounds-checked access to an image list and appends to it, returning the new image's index,
 * 0 for the first.
 */
#include "Graphics.h"

#include "SysUtils.h"

const TBitmap& TCustomImageList::Images(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FImages[static_cast<size_t>(index)];
}

int TCustomImageList::AddMasked(TBitmap image, TColor maskColor) {
  image.TransparentColor = maskColor;
  FImages.push_back(image);
  return Count() - 1;
}
