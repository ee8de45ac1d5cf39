/*
 * Records user actions as flags that the host picks up by polling. Events, start and end write the
 * flags in the tool record, while toolTest and toolDirty only report them. The capture flag lives
 * in the module state instead, so copying defaults over the record does not touch it.
 */
#include "host/tool_callbacks.h"

#include "host/module_state.h"

namespace {

GrassSettings *toolRecordOf(void *instance) { return static_cast<GrassSettings *>(instance); }

// The state every handled event leaves: a build call asked for, its first
// call a capture pass, and the preview redrawn.
void askForFreshCapture(ModuleState &m, GrassSettings &record) {
  record.testCode = LWT_TEST_UPDATE;
  record.active = 1;
  record.redrawNeeded = 1;
  m.captureNeeded = true;
}

}  // namespace

int toolTest(void *instance) {
  // This overrides testCode without changing it.
  if (moduleState().buildRunning) return LWT_TEST_REJECT;
  const GrassSettings *record = toolRecordOf(instance);
  return record ? record->testCode : LWT_TEST_NOTHING;
}

void toolEvent(void *instance, int code) {
  ModuleState &m = moduleState();
  GrassSettings *record = toolRecordOf(instance);
  if (!record) return;
  switch (code) {
    case LWT_EVENT_DROP:
      record->active = 0;
      record->testCode = LWT_TEST_REJECT;
      m.captureNeeded = true;
      break;
    case LWT_EVENT_RESET:
      *record = m.defaultSettings;
      // The copy above also zeroed the tool state, so the flags must be set after it.
      askForFreshCapture(m, *record);
      break;
    case LWT_EVENT_ACTIVATE:
      askForFreshCapture(m, *record);
      break;
    default:
      break;
  }
}

int toolDirty(void *instance) {
  const GrassSettings *record = toolRecordOf(instance);
  // drawGrassPreview clears the flag once a draw completes, so a failed draw is asked for again at
  // the next poll.
  return record && record->redrawNeeded ? LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT : 0;
}

int toolStart(void *instance, LWToolEvent *) {
  if (GrassSettings *record = toolRecordOf(instance)) record->active = 1;
  return 1;
}

int toolCount(void *, LWToolEvent *) { return 0; }

int toolHandle(void *, LWToolEvent *, int, LWDVector) { return 0; }

const char *toolHelp(void *, LWToolEvent *) { return "Swardsmith2"; }

void toolEnd(void *instance, int) {
  // The second argument is not read: the tool stops the same way whatever its value.
  GrassSettings *record = toolRecordOf(instance);
  if (!record) return;
  record->testCode = LWT_TEST_NOTHING;
  record->active = 0;
}

void toolDone(void *) {
  ModuleState &m = moduleState();
  m.densityMaps.reset();
  m.densityMapNames.reset();
  m.previewList.release();
  m.bladeList.release();
  releaseCapture(m.capture);
}
