// Clients whose texts are what old terminals and careless input leave in a
// database: markup characters, control characters, texts longer than a
// cell holds and Windows-1251 bytes. Only in a demo asked for with
// HostileTexts (zk_demo_db --hostile-texts), so that every other demo keeps
// its data; every document made from it must still be valid.
#include <string>
#include <vector>

#include "DemoSupport.h"
#include "SysUtils.h"

namespace {

std::string LongText() {
  std::string text;
  while (Utf8Length(text) < HostileLongTextLength) text += "Очень длинный адрес клиента, строение 1; ";
  return Utf8Copy(text, 0, HostileLongTextLength);
}

void HostileTextsDemo(TDemoContext& context) {
  if (!context.Options.HostileTexts) return;
  IDBConnection& C = context.C;
  const std::string markup = "<b>Рога & Копыта</b> \"ООО\" 'Ромашка' ]]> <!-- x --> &amp; &#1;";
  const std::string control = std::string("Иванов\x01Иван\vПетрович\x1b[31m\r\nстрока\tконец\x7f");
  const std::string cp1251 = "\xcf\xe5\xf2\xf0\xee\xe2 \xff\xfe\xc3(";  // "Петров" in Windows-1251, then stray bytes
  const std::string longText = LongText();
  auto update = C.Prepare(
      "UPDATE CLIENT SET NAME = :NAME, NAME_FOR_REPORT = :NAME_FOR_REPORT, ADRESS = :ADRESS, "
      "REAL_ADDRESS = :REAL_ADDRESS, CONTACT_FACE = :CONTACT_FACE, PASPORT = :PASPORT WHERE ID = :ID");
  for (int who : {0, 1}) {
    std::vector<int> ids;
    auto rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE WHO = :WHO ORDER BY ID", {{"WHO", Variant(who)}});
    while (rows->Next() && ids.size() < 4) ids.push_back(rows->Value(0).AsInteger());
    for (size_t k = 0; k < ids.size(); ++k) {
      const std::string& text = k == 0 ? markup : k == 1 ? control : k == 2 ? longText : cp1251;
      // The name stays short where the file names of the documents are made of it.
      const std::string name = k == 2 ? "Клиент с длинными реквизитами " + std::to_string(ids[k]) : text;
      update->Bind({{"NAME", Variant(name)},
                    {"NAME_FOR_REPORT", Variant(text)},
                    {"ADRESS", Variant(text)},
                    {"REAL_ADDRESS", Variant(text)},
                    {"CONTACT_FACE", Variant(text)},
                    {"PASPORT", Variant(text)},
                    {"ID", Variant(ids[k])}});
      update->Execute();
    }
  }
}

}  // namespace

ZK_DEMO_STEP("99_hostile_texts", HostileTextsDemo);
