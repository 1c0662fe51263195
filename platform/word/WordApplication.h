// The word processor as the report modules drive it: one application holds
// one document made from a template, replaces texts in it, saves it, shows
// it and prints it. Documents are Office Open XML word-processing files;
// showing and printing go through the viewer and print commands of the
// spreadsheet component (EXLReportSettings), with the document as $1.
#pragma once

#include <map>
#include <string>

class TWordApplication {
 public:
  // Documents.Add: a new document from the template file; false when the
  // file cannot be read as a word-processing document.
  bool AddDocument(const std::string& TemplateFile);
  bool HasDocument() const { return !FParts.empty(); }
  // Find and replace every occurrence of the text in the document's body,
  // headers and footers, also where a text is split over several runs. The
  // replacement is text, never markup. Returns the number replaced.
  int ReplaceAll(const std::string& Find, const std::string& Replacement);
  // Writes the document to the file through a temporary file in its folder,
  // renamed into place. Raises Exception on failure.
  void SaveAs(const std::string& FileName);
  // Shown through the viewer command once, from a copy in the temporary folder.
  void SetVisible(bool Visible);
  bool Visible() const { return FVisible; }
  // Printed through the print command (waited for); raises on failure.
  void PrintOut(int Copies, const std::string& Printer);
  void Quit();

 private:
  std::string TempCopy();

  std::map<std::string, std::string> FParts;  // entry name -> contents
  bool FVisible = false;
};
