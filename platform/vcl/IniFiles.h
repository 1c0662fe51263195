// TIniFile: a settings file of "[Section]" headers and "Key=Value" lines.
//
// The object keeps nothing but the file name: every read consults the file
// and every write goes to it at once, so that several objects on one file
// (and several plug-ins of one host) always see each other's values. A write
// rewrites the file through a temporary file renamed into place, keeping every
// other line, comment and the order of the file as they were.
//
// Sections and keys are found ignoring letter case; a value is read with the
// blanks around it dropped and one pair of surrounding quotes (" or ')
// stripped. A missing file or key, and a value that does not convert, read as
// the default. A write that cannot be done raises EIniFileException naming
// the file; the file is then left as it was. Error texts never carry values.
#pragma once

#include <string>

#include "Classes.h"
#include "DateTime.h"
#include "System.h"

class TIniFile : public TObject {
  ZK_CLASS(TIniFile, TObject)

 public:
  explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& def) const;
  // Decimal, or hexadecimal after "0x" / "$".
  int ReadInteger(const std::string& section, const std::string& ident, int def) const;
  // An integer, not 0 meaning True (the form WriteBool writes).
  bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
  // "." as the decimal separator; the locale's separator is accepted too, for
  // files written where it was the rule.
  double ReadFloat(const std::string& section, const std::string& ident, double def) const;
  // Dates in the locale's short date form, as WriteDate / WriteDateTime write them.
  TDateTime ReadDate(const std::string& section, const std::string& ident, TDateTime def) const;
  TDateTime ReadDateTime(const std::string& section, const std::string& ident,
                         TDateTime def) const;

  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, int value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);  // 1 / 0
  void WriteFloat(const std::string& section, const std::string& ident, double value);
  void WriteDate(const std::string& section, const std::string& ident, TDateTime value);
  void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value);

  // The keys of a section, in file order.
  void ReadSection(const std::string& section, TStringList& strings) const;
  // The section names, in file order.
  void ReadSections(TStringList& strings) const;
  // "Key=Value" lines of a section, values as ReadString gives them.
  void ReadSectionValues(const std::string& section, TStringList& strings) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& ident) const;

  void DeleteKey(const std::string& section, const std::string& ident);
  // Removes the section with its keys (every section of that name).
  void EraseSection(const std::string& section);
  // Writes are never held back, so there is nothing left to flush.
  void UpdateFile() {}

 private:
  std::string FFileName;
};
