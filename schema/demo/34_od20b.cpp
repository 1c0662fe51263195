// Demo data of the agent act and agent report form 6: who signs for each
// outlet group's firm, and the issuer's country and its director in the
// genitive.
#include "DemoSupport.h"

namespace {

struct TPerson {
  const char* Short;     // the name on a signature line
  const char* Genitive;  // the name in the genitive
};

constexpr std::array<TPerson, 6> Heads{{{"Петров С. Н.", "Петрова Сергея Николаевича"},
                                        {"Волков А. И.", "Волкова Андрея Игоревича"},
                                        {"Соколов Д. П.", "Соколова Дмитрия Петровича"},
                                        {"Морозов О. А.", "Морозова Олега Александровича"},
                                        {"Лебедев И. С.", "Лебедева Игоря Сергеевича"},
                                        {"Новиков Е. Д.", "Новикова Евгения Дмитриевича"}}};
constexpr std::array<const char*, 5> Accountants{"Кузнецова А. П.", "Смирнова О. В.", "Васильева Е. Н.",
                                                 "Попова Т. М.", "Фёдорова Н. А."};

struct TPosition {
  const char* Nominative;
  const char* Genitive;
};

constexpr std::array<TPosition, 3> Positions{
    {{"Генеральный директор", "Генерального директора"}, {"Директор", "Директора"}, {"Управляющий", "Управляющего"}}};

// A man's full name in the genitive: every word of the demo's names takes
// "а" or turns its final "й"/"ь" into "я".
std::string Genitive(const std::string& name) {
  std::string out, word;
  auto flush = [&] {
    if (word.empty()) return;
    const std::string yot = "й", soft = "ь";
    if (word.ends_with(yot) || word.ends_with(soft))
      word = word.substr(0, word.size() - yot.size()) + "я";
    else
      word += "а";
    out += (out.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : name) {
    if (c == ' ')
      flush();
    else
      word += c;
  }
  flush();
  return out;
}

void AgentSignatoriesDemo(TDemoContext& d) {
  std::vector<int> groups;
  {
    auto rows = d.C.OpenQuery("SELECT ID_GROUP FROM POS_GROUP_INFO ORDER BY ID_GROUP", {});
    while (rows->Next()) groups.push_back(rows->Value(0).AsInteger());
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    const TPerson& head = Heads[(i + static_cast<size_t>(d.R.Int(0, 5))) % Heads.size()];
    const TPosition& position = Positions[i % Positions.size()];
    const std::string doc = i % 3 == 2 ? Fmt("доверенности № %d от %02d.%02d.2024", 10 + static_cast<int>(i),
                                             d.R.Int(1, 28), d.R.Int(1, 12))
                                       : std::string("Устава");
    // Every other group keeps its head's whole clause in the genitive; the
    // others leave it to be made of the position, the name and the document.
    const std::string clause = i % 2 == 0 ? std::string(position.Genitive) + " " + head.Genitive +
                                                ", действующего на основании " + doc + ","
                                          : std::string();
    d.C.ExecSQL("UPDATE POS_GROUP_INFO SET HEAD_MANAGER_FIO = :FIO, HEAD_MANAGER_POSITION = :POS, "
                "HEAD_MANAGER_FIO_RP = :FIO_RP, HEAD_MANAGER_DOC = :DOC, GENERAL_CONTROLLER_FIO = :BUH, "
                "GENERAL_CONTROLLER_POSITION = :BUH_POS WHERE ID_GROUP = :ID",
                {{"FIO", std::string(head.Short)},
                 {"POS", std::string(position.Nominative)},
                 {"FIO_RP", clause},
                 {"DOC", doc},
                 {"BUH", std::string(d.R.Pick(Accountants))},
                 {"BUH_POS", std::string("Главный бухгалтер")},
                 {"ID", groups[i]}});
  }
  // The issuers' director is the centre's (the employee whose post is
  // "Директор").
  const Variant director = d.C.Scalar("SELECT MIN(F_I_O) FROM EMPLOYE WHERE OPISANIE_DOLJNOSTI = 'Директор'", {});
  const std::string manager = director.IsNull() ? std::string() : Genitive(director.AsString());
  d.C.ExecSQL("UPDATE EMITENT SET COUNTRY = :COUNTRY, MGR_JOBTITLE_RP = :JOB, MANAGER_RP = :MANAGER",
              {{"COUNTRY", std::string("Россия")}, {"JOB", std::string("Директора")}, {"MANAGER", manager}});
}

}  // namespace

ZK_DEMO_STEP("34_od20b", AgentSignatoriesDemo);
