/*
 * Gives the tool a table of panel operations and turns its calls into changes on the PanelModels
 * held in panels_. The callbacks carry no service object, so they find the current one through
 * currentServices and do nothing without it. Create comes first; describe, hint and viewRefresh
 * then act on the model its id leads to, until destroy removes it.
 */
#include "services/panel_service.h"

#include <algorithm>

#include "services/service_registry.h"

struct PanelCallbacks {
  static PanelService *service() {
    HostServices *services = currentServices();
    return services ? &services->panels : nullptr;
  }

  // The id is the model's own address. The vector holds pointers, so its growth moves no model and
  // ids stay valid. Null for a type other than LWXP_VIEW or a missing control list.
  static LWXPanelID create(int panelType, LWXPanelControl *controls) {
    PanelService *s = service();
    if (!s || panelType != LWXP_VIEW || !controls) return nullptr;
    auto model = std::make_unique<PanelModel>();
    model->id = reinterpret_cast<LWXPanelID>(model.get());
    model->panelType = panelType;
    addPanelControls(*model, controls);
    s->panels_.push_back(std::move(model));
    return s->panels_.back()->id;
  }

  static void destroy(LWXPanelID id) {
    if (PanelService *s = service()) s->destroy(id);
  }

  static void describe(LWXPanelID id, LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                       LWXPanelSetFunc *set) {
    PanelService *s = service();
    if (PanelModel *model = s ? s->model(id) : nullptr) describePanel(*model, data, get, set);
  }

  // The tool gets no answer from a hint call, so the reason for a failure is kept in hintErrors_;
  // the panel lives on with the roles applied before it.
  static void hint(LWXPanelID id, uint32_t, LWXPanelHint *hints) {
    PanelService *s = service();
    PanelModel *model = s ? s->model(id) : nullptr;
    if (!model) return;
    std::string error;
    if (!applyPanelHints(*model, hints, error)) s->hintErrors_.push_back(error);
  }

  static void viewRefresh(LWXPanelID id) {
    PanelService *s = service();
    if (PanelModel *model = s ? s->model(id) : nullptr) ++model->refreshCount;
  }
};

PanelService::PanelService() {
  table_.create = PanelCallbacks::create;
  table_.destroy = PanelCallbacks::destroy;
  table_.describe = PanelCallbacks::describe;
  table_.hint = PanelCallbacks::hint;
  table_.viewRefresh = PanelCallbacks::viewRefresh;
  table_.drawf = panelDrawFuncs();
}

PanelService::~PanelService() = default;

PanelModel *PanelService::model(LWXPanelID id) {
  for (const auto &panel : panels_) {
    if (panel->id == id) return panel.get();
  }
  return nullptr;
}

void PanelService::destroy(LWXPanelID id) {
  const auto found = std::find_if(panels_.begin(), panels_.end(),
                                  [&](const auto &panel) { return panel->id == id; });
  if (found == panels_.end()) return;
  // Taken out first, so that a notification that destroys panels itself
  // finds this one gone.
  std::unique_ptr<PanelModel> panel = std::move(*found);
  panels_.erase(found);
  if (panel->onDestroy) panel->onDestroy(panel->instance);
}

void PanelService::destroyAll() {
  while (!panels_.empty()) destroy(panels_.back()->id);
}
