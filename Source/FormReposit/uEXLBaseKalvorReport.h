// TEXLBaseKalvorReport: the report base that puts the translated caption
// texts of the templates into the dictionary, in 28 numbered caption groups
// (fields "res" + name), and reads the main currency and the digits of the
// number formats from the database.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "EXLBaseMGComReport.h"

// A set of caption groups 0..27.
class TCaptionGroups {
 public:
  static constexpr int Count = 28;
  constexpr TCaptionGroups() = default;
  constexpr TCaptionGroups(std::initializer_list<int> groups) {
    for (int g : groups) FBits |= Bit(g);
  }
  constexpr bool Contains(int group) const { return (FBits & Bit(group)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TCaptionGroups operator+(TCaptionGroups o) const { return FromBits(FBits | o.FBits); }
  constexpr TCaptionGroups operator-(TCaptionGroups o) const { return FromBits(FBits & ~o.FBits); }
  constexpr bool operator==(const TCaptionGroups&) const = default;

 private:
  static constexpr uint32_t Bit(int group) { return group >= 0 && group < Count ? uint32_t{1} << group : 0; }
  static constexpr TCaptionGroups FromBits(uint32_t bits) {
    TCaptionGroups g;
    g.FBits = bits;
    return g;
  }
  uint32_t FBits = 0;
};

class TEXLBaseKalvorReport : public TEXLBaseMGComReportDM {
  ZK_CLASS(TEXLBaseKalvorReport, TEXLBaseMGComReportDM)

 public:
  using TEXLBaseMGComReportDM::TEXLBaseMGComReportDM;

  // Adds or updates (SetResFieldProc) or removes (DelResFieldProc) one caption field.
  using TResFieldProc = void (*)(TEXLBaseKalvorReport& Report, const std::string& Name, const std::string& Text);
  static void SetResFieldProc(TEXLBaseKalvorReport& Report, const std::string& Name, const std::string& Text);
  static void DelResFieldProc(TEXLBaseKalvorReport& Report, const std::string& Name, const std::string& Text);

  // Makes the caption fields exactly those of Groups: the groups left out
  // are removed, then every group of Groups is written again.
  void SetResGroups(TCaptionGroups Groups);
  // Runs Proc for every caption field of every group of Groups, group by
  // group and field by field; a field that depends on another group runs
  // only while that group is present.
  void ProcessResGroups(TCaptionGroups Groups, TResFieldProc Proc);
  // The text of one caption field as the groups give it (translated now).
  std::string CaptionText(const std::string& TextTemplate) const;

  void AfterCreate() override;
  void AddResFields() override;

  // The package variables DIGITS_AFTER_POINT_*; 2 when the read fails.
  int GetAmountDigits() { return GetDigits("DIGITS_AFTER_POINT_AMOUNT"); }
  int GetCurrencyDigits() { return GetDigits("DIGITS_AFTER_POINT_CURRENCY"); }
  int GetCostDigits() { return GetDigits("DIGITS_AFTER_POINT_COST"); }
  // "0,." and the kind's digits as zeros, at least one; "0,.00" for other kinds.
  std::string GetDisplayFormat(uint8_t Kind) const;
  // SetNumberFormat on Count cells (or ranges to Col2) from Row1 (Row2), Step rows apart.
  void SetRowsNumberFormat(int Count, int Step, int Row1, const std::string& Col1, uint8_t Kind, int Row2,
                           const std::string& Col2);
  // Col + FirstRow; Col + (FirstRow + 1) ... Count cells joined by ";".
  static std::string GetColumnCellsList(const std::string& Col, int FirstRow, int Count);

  TCaptionGroups ResGroups;

 protected:
  void FindResFieldSource(TEXLReportField& MaskField, TField*& SourceField) override;
  // The main currency from the package's GET_MAIN_MES, else from
  // PC_PARAM_PACK, else "руб".
  void GetMainCurrency(const std::string& PackageName);

 private:
  int GetDigits(const std::string& Variable);
};
