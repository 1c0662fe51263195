// Pictures. Nothing is drawn, so a bitmap is known by the resource it was
// loaded from; code that loads, assigns and compares pictures sees that.
#pragma once

#include "Controls.h"

class TBitmap {
 public:
  TBitmap() = default;
  explicit TBitmap(int resourceId) : FResourceId(resourceId) {}
  int ResourceId() const { return FResourceId; }  // 0: empty
  bool Empty() const { return FResourceId == 0; }
  void Clear() { FResourceId = 0; }
  bool operator==(const TBitmap&) const = default;
  TColor TransparentColor = clBlack;

 private:
  int FResourceId = 0;
};

// An ordered list of images shown by index (tool buttons, actions).
class TCustomImageList : public TComponent {
  ZK_CLASS(TCustomImageList, TComponent)

 public:
  using TComponent::TComponent;
  int Count() const { return static_cast<int>(FImages.size()); }
  const TBitmap& Images(int index) const;
  int Add(const TBitmap& image) { return AddMasked(image, clBlack); }
  // Adds the image with its transparent colour; its index.
  int AddMasked(TBitmap image, TColor maskColor);
  void Clear() { FImages.clear(); }

 private:
  std::vector<TBitmap> FImages;
};

class TImageList : public TCustomImageList {
  ZK_CLASS(TImageList, TCustomImageList)

 public:
  using TCustomImageList::TCustomImageList;
};
