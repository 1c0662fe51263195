// TWordReport: one word-processor instance with one document made from a
// template, driven through the calls the contract report makes. Every call
// but PrintDocument reports a failure as false.
#pragma once

#include <memory>
#include <string>

#include "WordApplication.h"

// Whether a word processor is at hand (ours always is).
bool IsWordInstalled();

class TWordReport {
 public:
  TWordReport() = default;
  // Leaves the word processor visible with its document, unless it quit.
  ~TWordReport();
  TWordReport(const TWordReport&) = delete;
  TWordReport& operator=(const TWordReport&) = delete;

  // False at once when this object already holds a document.
  bool OpenTemplate(const std::string& FileName);
  bool ReplaceText(const std::string& Find, const std::string& Replacement);
  bool SaveAs(const std::string& FileName);
  bool SetVisible(bool Visible);
  // Raises what the printing raises.
  void PrintDocument(int Copies, const std::string& PrinterName);
  bool Quit();

 private:
  std::unique_ptr<TWordApplication> FWord;
};
