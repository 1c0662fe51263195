// The clients' documents' part of the demo centre. A firm's card that served
// in the first quarter of 2024 is withdrawn an hour after its last servicing
// (within the year, after the quarter), and the last firm in work has no
// contract and no post address. No client, card or transaction is added.
#include "DemoSupport.h"

namespace {

void ClientDocumentsDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  const TDBParams quarter = {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                             {"E", Variant(TDateTime(EncodeDate(2024, 4, 1)))}};
  // The firm's card in work with servicings in the quarter, of the lowest number.
  const Variant card = C.Scalar("SELECT MIN(k.ID) FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT "
                                "WHERE c.WHO = 1 AND k.STATE = 0 AND k.DATA_IZYATIYA IS NULL AND EXISTS "
                                "(SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION = 1 "
                                "AND t.DATEOF >= :B AND t.DATEOF < :E)",
                                quarter);
  if (!card.IsNull()) {
    const TDateTime last = C.Scalar("SELECT MAX(DATEOF) FROM TRN WHERE ID_CARD = :K", {{"K", card}}).AsDateTime();
    C.ExecSQL("UPDATE CARD SET STATE = 2, DATA_IZYATIYA = :W WHERE ID = :K",
              {{"W", Variant(TDateTime(last.Value + 1.0 / 24))}, {"K", card}});
  }
  const Variant firm = C.Scalar("SELECT MAX(ID) FROM CLIENT WHERE WHO = 1 AND IN_WORK = 1");
  if (firm.IsNull()) return;
  C.ExecSQL("DELETE FROM CONTRACT WHERE ID_CLIENT = :C", {{"C", firm}});
  C.ExecSQL("UPDATE CLIENT SET DOGOVOR = NULL, ADRESS = NULL, REAL_ADDRESS = NULL WHERE ID = :C", {{"C", firm}});
  (void)X.R;
}

}  // namespace

ZK_DEMO_STEP("27_cd38_documents", ClientDocumentsDemo);
