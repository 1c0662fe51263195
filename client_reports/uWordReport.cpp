/*
 * Keeps one word-processor instance behind an owned pointer that is set by a successful
 * OpenTemplate and emptied by Quit. The calls in between test that pointer first, so calling them
 * out of order returns false, or raises an exception in PrintDocument.
 */
#include "uWordReport.h"

#include "SysUtils.h"

bool IsWordInstalled() { return true; }

TWordReport::~TWordReport() {
  if (!FWord) return;
  try {
    SetVisible(true);
  } catch (...) {
  }
}

bool TWordReport::OpenTemplate(const std::string& FileName) {
  if (FWord) return false;
  if (!IsWordInstalled()) return false;
  try {
    auto word = std::make_unique<TWordApplication>();
    if (!word->AddDocument(FileName)) return false;
    // The instance is kept only once its document exists, so a failed template leaves this object
    // empty and OpenTemplate can be tried again.
    FWord = std::move(word);
    return true;
  } catch (...) {
    return false;
  }
}

bool TWordReport::ReplaceText(const std::string& Find, const std::string& Replacement) {
  if (!FWord) return false;
  try {
    FWord->ReplaceAll(Find, Replacement);
    return true;
  } catch (...) {
    return false;
  }
}

bool TWordReport::SaveAs(const std::string& FileName) {
  if (!FWord) return false;
  try {
    FWord->SaveAs(FileName);
    return true;
  } catch (...) {
    return false;
  }
}

bool TWordReport::SetVisible(bool Visible) {
  if (!FWord) return false;
  try {
    FWord->SetVisible(Visible);
    return true;
  } catch (...) {
    return false;
  }
}

void TWordReport::PrintDocument(int Copies, const std::string& PrinterName) {
  if (!FWord) throw Exception("The word processor has no document to print");
  FWord->PrintOut(Copies, PrinterName);
}

bool TWordReport::Quit() {
  if (!FWord) return false;
  FWord->Quit();
  FWord.reset();
  return true;
}
