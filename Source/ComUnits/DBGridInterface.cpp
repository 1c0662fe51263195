/*
 * Keeps the adapters of a window's grids in one owning list and hands them out as IDBGrid by index
 * or by window handle, testing for the interface at each request rather than on Add.
 */
#include "DBGridInterface.h"

#include "SysUtils.h"

TDBIntList::~TDBIntList() {
  while (!FItems.empty()) FItems.pop_back();
}

int TDBIntList::Add(std::unique_ptr<TGridInterfaced> Adapter) {
  FItems.push_back(std::move(Adapter));
  return Count() - 1;
}

IDBGrid* TDBIntList::GetItem(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  auto* grid = dynamic_cast<IDBGrid*>(FItems[Index].get());
  if (!grid)
    throw Exception("TDBIntList.GetItem(" + IntToStr(Index) + "): IDBGrid interface is not obtained");
  return grid;
}

IDBGrid* TDBIntList::FindByGrid(TWinControl* Control) const {
  if (!Control) return nullptr;
  // Grids are matched by window handle, not by object pointer; adapters without the interface or
  // without a grid are passed over.
  const HWND handle = Control->Handle();
  for (const auto& item : FItems) {
    auto* grid = dynamic_cast<IDBGrid*>(item.get());
    if (grid && grid->GetGrid() && grid->GetGrid()->Handle() == handle) return grid;
  }
  return nullptr;
}
