// The DG_CONTROL handlers of one data-source instance: one handler per data
// argument type, each doing the work, setting the instance's condition code
// and answering a TWAIN return code. Which TWAIN states a triplet is taken
// in is a row of the dispatch table, checked before its handler runs.
// Together with the DG_IMAGE handlers they are the source's state machine.
#pragma once

#include <windows.h>

#include "twain.h"
#include "twain_states.h"

class CDataSourceInstance;

class CControlTriplets {
 public:
  explicit CControlTriplets(CDataSourceInstance* instance) : m_pInstance(instance) {}

  // Runs the handler of the triplet's row: TWCC_OPERATIONERROR for a DAT
  // without one, TWCC_SEQERROR outside the row's states. An
  // exception is logged "Exception caught." and answered TWRC_FAILURE with
  // the condition code as the handler left it.
  WORD Dispatch(pTW_IDENTITY origin, WORD dat, WORD msg, TW_MEMREF data);

  WORD GetXferCount() const { return m_wXferCount; }
  WORD GetOpenCount() const { return m_wOpenCount; }

 private:
  typedef WORD (CControlTriplets::*Handler)(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);

  WORD Capability(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD Event(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD Identity(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD Parent(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD PendingXfers(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD SetupMemXfer(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD SetupFileXfer(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD Status(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD UserInterface(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);
  WORD XferGroup(pTW_IDENTITY origin, WORD msg, TW_MEMREF data);

  WORD OpenDS(pTW_IDENTITY origin, TW_MEMREF data);
  WORD CloseDS();
  WORD EnableDS(pTW_USERINTERFACE ui);
  WORD DisableDS();
  WORD EndXfer(pTW_PENDINGXFERS pending);
  WORD ResetXfers(pTW_PENDINGXFERS pending);

  // Answers: the instance's condition code becomes `code`.
  WORD Fail(WORD code);
  WORD Succeed();

  // A running scan is stopped (failures ignored), and the job's progress
  // dialog is destroyed and cleared.
  void StopScanAndProgress();
  // Gives the job a new progress dialog titled "Scan..." at 0 percent and
  // starts the scan; FALSE when it did not start (an exception counts as
  // that: the binding has logged it).
  BOOL StartScanWithProgress(bool titled);

  // One row of the dispatch table: the triplet (triplets::kAnyMsg for every
  // message of the DAT without a row of its own), the states it is taken in
  // and the handler of its DAT.
  struct Row {
    WORD dat;
    WORD msg;
    TwainState firstState;
    TwainState lastState;
    Handler handler;
  };
  static const Row s_rows[];

  WORD m_wXferCount = 0;   // images ended by MSG_ENDXFER since the last reset
  WORD m_wOpenCount = 0;   // successful MSG_OPENDS minus successful MSG_CLOSEDS
  CDataSourceInstance* m_pInstance;
};
