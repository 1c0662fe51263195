// The grid interface of the windows: IDBGrid (declared beside DialogKit's
// grid dialogs, which take it), the base class of the adapters that put it
// over a grid class, and a window's owning list of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GridInterface.h"

// The base of the grid adapters. It offers no IDBGrid itself: a window that
// found no adapter class for a grid gets one of these, which the adapter
// list refuses to hand out as an interface.
class TGridInterfaced : public TObject {
  ZK_CLASS(TGridInterfaced, TObject)

 public:
  explicit TGridInterfaced(TComponent* /*AGrid*/) {}
};

// A class of adapter as a value, the way a window chooses one for a grid:
// its class reference and its constructor over the grid.
class TGridInterfacedClass {
 public:
  template <class T>
  static TGridInterfacedClass Of() {
    return TGridInterfacedClass(T::StaticClass(), [](TComponent* grid) -> std::unique_ptr<TGridInterfaced> {
      return std::make_unique<T>(grid);
    });
  }

  TClass ClassType() const { return FClass; }
  std::unique_ptr<TGridInterfaced> Create(TComponent* AGrid) const { return FCreate(AGrid); }
  bool operator==(const TGridInterfacedClass& other) const { return FClass == other.FClass; }

 private:
  using TCreate = std::unique_ptr<TGridInterfaced> (*)(TComponent* AGrid);
  TGridInterfacedClass(TClass cls, TCreate create) : FClass(cls), FCreate(create) {}

  TClass FClass;
  TCreate FCreate;
};

// The adapters of one window's grids, in the order they were made. The list
// owns them; the IDBGrid pointers it gives out live as long as it does.
class TDBIntList : public TObject {
  ZK_CLASS(TDBIntList, TObject)

 public:
  TDBIntList() = default;
  // Frees the adapters last first, so that hooks two adapters put on one
  // grid come off in the order they went on.
  ~TDBIntList() override;
  TDBIntList(const TDBIntList&) = delete;
  TDBIntList& operator=(const TDBIntList&) = delete;

  int Add(std::unique_ptr<TGridInterfaced> Adapter);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError for an index outside the list, and Exception
  // "TDBIntList.GetItem(i): IDBGrid interface is not obtained" for an adapter
  // without the interface.
  IDBGrid* GetItem(int Index) const;
  // The first adapter whose grid has the window handle of Control; nullptr
  // for a null Control or when none matches.
  IDBGrid* FindByGrid(TWinControl* Control) const;

 private:
  std::vector<std::unique_ptr<TGridInterfaced>> FItems;
};
